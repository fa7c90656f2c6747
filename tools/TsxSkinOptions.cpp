// TsxSkinOptions.cpp - parsing tsxskin's arguments.
#include "tools/TsxSkinOptions.h"

#include <charconv>
#include <cmath>

#include "scenefile/SceneFile.h"

namespace tsxskin {

namespace {

// "W" + separator + "H" as two numbers; false unless the whole text is exactly that.
template <typename Number>
bool ParsePair(const std::string& text, char separator, Number& first, Number& second) {
  // std::from_chars skips no white space and takes no leading '+', so " 800x600" fails at once.
  // When the result is false, `first` may already have been overwritten, so callers use neither
  // number then.
  const char* end = text.data() + text.size();
  const auto [middle, status1] = std::from_chars(text.data(), end, first);
  // The end test comes before the dereference: for "800" parsing stops at the end, where there is
  // no character to compare.
  if (status1 != std::errc() || middle == end || *middle != separator)
    return false;
  const auto [last, status2] = std::from_chars(middle + 1, end, second);
  // In "800x600px" the second number stops at 'p', short of the end, so the text is refused. An
  // empty second half, as in "800x", already fails in from_chars.
  return status2 == std::errc() && last == end;
}

} // namespace

// Stops at the first mistake: `error` is set before each empty return and left alone on success.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine line;
  // Help needs its own pass, since the main loop would return at an earlier mistake: `--bogus -h`
  // still gives the usage.
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h") {
      line.help = true;
      return line;
    }
  bool haveScene = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the argument after the option and moves `i` onto it, so that the loop does not read
    // the value again as an option or scene. The pointer refers into `args`; it is null, with
    // `error` set, when the option comes last.
    auto value = [&](const char* option) -> const std::string* {
      if (i + 1 >= args.size()) {
        error = std::string(option) + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    if (arg == "--apply-axes-rotation") {
      line.run.applyAxesRotation = true;
    } else if (arg == "--fail-cylinder") {
      line.run.failCylinder = true;
    } else if (arg == "--timings") {
      line.timings = true;
    } else if (arg == "--obj") {
      const std::string* path = value("--obj");
      if (!path)
        return std::nullopt;
      line.objPath = *path;
    } else if (arg == "--report") {
      const std::string* path = value("--report");
      if (!path)
        return std::nullopt;
      line.reportPath = *path;
    } else if (arg == "--png") {
      const std::string* path = value("--png");
      if (!path)
        return std::nullopt;
      line.pngPath = *path;
    } else if (arg == "--png-size") {
      const std::string* text = value("--png-size");
      if (!text)
        return std::nullopt;
      int w = 0, h = 0;
      // A number too large for int already fails inside ParsePair, so the range tests see only
      // values that were really parsed.
      if (!ParsePair(*text, 'x', w, h) || w < 160 || h < 120 || w > 4096 || h > 4096) {
        error =
            "--png-size takes WIDTHxHEIGHT from 160x120 to 4096x4096, not '" + scenefile::Excerpt(*text) + "'";
        return std::nullopt;
      }
      line.picture.width = w;
      line.picture.height = h;
    } else if (arg == "--view") {
      const std::string* text = value("--view");
      if (!text)
        return std::nullopt;
      double azimuth = 0, elevation = 0;
      // from_chars also reads "inf" and "nan" as doubles. The azimuth is therefore tested for
      // being finite, and the elevation test is written negated because a NaN fails every
      // comparison.
      if (!ParsePair(*text, ',', azimuth, elevation) || !std::isfinite(azimuth) ||
          !(std::abs(elevation) <= 89)) {
        error = "--view takes AZIMUTH,ELEVATION in degrees, the elevation from -89 to 89, not '" +
                scenefile::Excerpt(*text) + "'";
        return std::nullopt;
      }
      line.picture.azimuthDegrees = azimuth;
      line.picture.elevationDegrees = elevation;
    } else if (arg == "--audit") {
      line.audit = true;
    } else if (arg == "--audit-json") {
      const std::string* path = value("--audit-json");
      if (!path)
        return std::nullopt;
      line.auditJsonPath = *path;
    } else if (arg == "--fail-alloc") {
      const std::string* text = value("--fail-alloc");
      if (!text)
        return std::nullopt;
      uint64_t n = 0;
      const auto [end, status] = std::from_chars(text->data(), text->data() + text->size(), n);
      // An unsigned parse takes no minus sign, so "-1" is an error here rather than a huge count;
      // "5x" fails the end test.
      if (status != std::errc() || end != text->data() + text->size() || n == 0) {
        error = "--fail-alloc takes a whole number from 1 on, not '" + scenefile::Excerpt(*text) + "'";
        return std::nullopt;
      }
      // A lone "-" is too short to count as an option and goes on to the scene branches.
      line.run.failAllocation = n;
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + scenefile::Excerpt(arg);
      return std::nullopt;
    } else if (haveScene) {
      error = "only one scene file, not also " + scenefile::Excerpt(arg, 200);
      return std::nullopt;
    } else {
      line.scenePath = arg;
      haveScene = true;
    }
  }
  if (!haveScene) {
    error = "no scene or OBJ file given";
    return std::nullopt;
  }
  return line;
}

} // namespace tsxskin
