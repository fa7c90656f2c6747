// TsxSkinOptions.cpp - parsing tsxskin's arguments, from one table of options.
#include "tools/TsxSkinOptions.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>

#include "scenefile/SceneFile.h"

namespace tsxskin {

namespace {

// "W" + separator + "H" as two numbers; false unless the whole text is exactly that.
template <typename Number>
bool ParsePair(const std::string& text, char separator, Number& first, Number& second) {
  const char* end = text.data() + text.size();
  const auto [middle, status1] = std::from_chars(text.data(), end, first);
  if (status1 != std::errc() || middle == end || *middle != separator)
    return false;
  const auto [last, status2] = std::from_chars(middle + 1, end, second);
  return status2 == std::errc() && last == end;
}

bool TakeSize(CommandLine& line, const std::string& text, std::string& error) {
  int w = 0, h = 0;
  if (!ParsePair(text, 'x', w, h) || w < 160 || h < 120 || w > 4096 || h > 4096) {
    error = "--png-size takes WIDTHxHEIGHT from 160x120 to 4096x4096, not '" + scenefile::Excerpt(text) + "'";
    return false;
  }
  line.picture.width = w;
  line.picture.height = h;
  return true;
}

bool TakeView(CommandLine& line, const std::string& text, std::string& error) {
  double azimuth = 0, elevation = 0;
  if (!ParsePair(text, ',', azimuth, elevation) || !std::isfinite(azimuth) || !(std::abs(elevation) <= 89)) {
    error = "--view takes AZIMUTH,ELEVATION in degrees, the elevation from -89 to 89, not '" +
            scenefile::Excerpt(text) + "'";
    return false;
  }
  line.picture.azimuthDegrees = azimuth;
  line.picture.elevationDegrees = elevation;
  return true;
}

bool TakeFailAlloc(CommandLine& line, const std::string& text, std::string& error) {
  uint64_t n = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (status != std::errc() || end != text.data() + text.size() || n == 0) {
    error = "--fail-alloc takes a whole number from 1 on, not '" + scenefile::Excerpt(text) + "'";
    return false;
  }
  line.run.failAllocation = n;
  return true;
}

using OutputPath = std::optional<std::string> CommandLine::*;
using Flag = bool CommandLine::*;
using Taker = bool (*)(CommandLine&, const std::string&, std::string&);

// One option: a flag (`flag`), an output path (`output`, named `what` in messages) or a value read by
// `take`. `value` names the value in the usage, nullptr for a flag.
struct Option {
  const char* name;
  const char* value;
  const char* meaning;
  Flag flag = nullptr;
  OutputPath output = nullptr;
  const char* what = nullptr;
  Taker take = nullptr;
};

bool TakeApplyAxesRotation(CommandLine& line, const std::string&, std::string&) {
  line.run.applyAxesRotation = true;
  return true;
}

bool TakeFailCylinder(CommandLine& line, const std::string&, std::string&) {
  line.run.failCylinder = true;
  return true;
}

// In the order of the usage.
const Option Options[] = {
    {"--apply-axes-rotation", nullptr, "tick \"Apply Rotation of Axes\" for the command", nullptr, nullptr,
     nullptr, &TakeApplyAxesRotation},
    {"--obj", "OUT.obj", "write the skin as OBJ; when no skin is made, an earlier file there is removed",
     nullptr, &CommandLine::objPath, "OBJ"},
    {"--report", "OUT.json", "write the command's outcome as JSON", nullptr, &CommandLine::reportPath,
     "report"},
    {"--png", "OUT.png", "draw the skin (or the sections, when none is made) as PNG", nullptr,
     &CommandLine::pngPath, "PNG"},
    {"--png-size", "WxH", "the picture's size, 160x120 to 4096x4096 (default 480x360)", nullptr, nullptr,
     nullptr, &TakeSize},
    {"--view", "AZIMUTH,ELEVATION",
     "the eye in degrees, about Z from +X and above the XY plane, -89 to 89 (default 60,25)", nullptr,
     nullptr, nullptr, &TakeView},
    {"--audit", nullptr, "print what the command will do, before it runs", &CommandLine::audit},
    {"--audit-json", "OUT.json", "write the audit as JSON", nullptr, &CommandLine::auditJsonPath, "audit"},
    {"--fail-alloc", "N", "make the host's N-th allocation fail, N from 1 on", nullptr, nullptr, nullptr,
     &TakeFailAlloc},
    {"--fail-cylinder", nullptr, "make the host refuse the cylinder", nullptr, nullptr, nullptr,
     &TakeFailCylinder},
    {"--timings", nullptr, "print how long reading, the command and writing took", &CommandLine::timings},
    {"--help", nullptr, "print this and do nothing else (also -h)", &CommandLine::help},
};

const Option* Find(const std::string& name) {
  for (const Option& option : Options)
    if (name == option.name || (name == "-h" && option.flag == &CommandLine::help))
      return &option;
  return nullptr;
}

// A value that would be taken for an option: "-" then a letter or a second "-". A negative number
// ("-30,10") is a value.
bool LooksLikeOption(const std::string& text) {
  return text.size() > 1 && text[0] == '-' &&
         (text[1] == '-' || std::isalpha(static_cast<unsigned char>(text[1])));
}

std::string BuildUsage() {
  std::string usage = "usage: tsxskin SCENE.json|SECTIONS.obj";
  size_t column = usage.size();
  for (const Option& option : Options) {
    if (option.flag == &CommandLine::help)
      continue;
    const std::string item =
        std::string(" [") + option.name + (option.value ? std::string(" ") + option.value : "") + "]";
    if (column + item.size() > 104) {
      usage += "\n              ";
      column = 14;
    }
    usage += item;
    column += item.size();
  }
  usage += "\n       tsxskin [OPTION]... -- -SCENE.json   (a scene whose name begins with -)\n"
           "       tsxskin --help\n\n";
  for (const Option& option : Options) {
    std::string left =
        std::string("  ") + option.name + (option.value ? std::string(" ") + option.value : "");
    left.resize(std::max<size_t>(left.size() + 1, 30), ' ');
    usage += left + option.meaning + "\n";
  }
  usage += "\nEach option at most once; no output may be the scene file or another output.\n"
           "Exit status: 0 skin made, 1 an error was reported, 2 conversion failure, 64 wrong usage,\n"
           "65 unreadable scene or OBJ file, 70 an internal fault (out of memory included), 73 an output\n"
           "could not be written.\n"
           "The guide: docs/tsxskin.md in the source tree.\n";
  return usage;
}

} // namespace

const std::string& Usage() {
  static const std::string usage = BuildUsage();
  return usage;
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine line;
  // --help wins wherever it stands as an option, but not as another option's value.
  for (size_t i = 0; i < args.size() && args[i] != "--"; ++i)
    if (const Option* option = Find(args[i])) {
      if (option->flag == &CommandLine::help) {
        line.help = true;
        return line;
      }
      if (option->value && i + 1 < args.size() && !LooksLikeOption(args[i + 1]))
        ++i;
    }

  bool haveScene = false, optionsEnded = false;
  std::set<const Option*> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const Option* option = optionsEnded ? nullptr : Find(arg);
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!option && !optionsEnded && arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + scenefile::Excerpt(arg);
      return std::nullopt;
    }
    if (!option) {
      if (haveScene) {
        error = "only one scene file, not also " + scenefile::Excerpt(arg, 200);
        return std::nullopt;
      }
      line.scenePath = arg;
      haveScene = true;
      continue;
    }
    if (!given.insert(option).second) {
      error = std::string(option->name) + " is given twice";
      return std::nullopt;
    }
    std::string value;
    if (option->value) {
      if (i + 1 >= args.size() || LooksLikeOption(args[i + 1])) {
        error = std::string(option->name) + " needs " + option->value +
                (i + 1 < args.size() ? ", not the option " + scenefile::Excerpt(args[i + 1]) : "");
        return std::nullopt;
      }
      value = args[++i];
    }
    if (option->output) {
      if (value.empty()) {
        error = std::string(option->name) + " needs " + option->value + ", not an empty name";
        return std::nullopt;
      }
      line.*option->output = value;
    } else if (option->flag) {
      line.*option->flag = true;
    } else if (!option->take(line, value, error)) {
      return std::nullopt;
    }
  }
  if (!haveScene) {
    error = "no scene or OBJ file given";
    return std::nullopt;
  }
  return line;
}

std::vector<std::pair<std::string, std::string>> OutputPaths(const CommandLine& line) {
  std::vector<std::pair<std::string, std::string>> paths;
  for (const Option& option : Options)
    if (option.output && line.*option.output)
      paths.push_back({option.what, *(line.*option.output)});
  return paths;
}

namespace {

namespace fs = std::filesystem;

// Two paths name one file: the same file when both exist (through links too), else the same path once
// made absolute and resolved as far as it exists.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code failed;
  if (fs::exists(a, failed) && fs::exists(b, failed))
    return fs::equivalent(a, b, failed) && !failed;
  const fs::path first = fs::weakly_canonical(fs::absolute(a, failed), failed);
  const fs::path second = fs::weakly_canonical(fs::absolute(b, failed), failed);
  return first == second;
}

} // namespace

std::string OutputClash(const CommandLine& line) {
  const auto outputs = OutputPaths(line);
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (SameFile(outputs[i].second, line.scenePath))
      return "the " + outputs[i].first + " output " + scenefile::Excerpt(outputs[i].second, 200) +
             " is the scene file itself";
    for (size_t j = 0; j < i; ++j)
      if (SameFile(outputs[i].second, outputs[j].second))
        return "the " + outputs[j].first + " and the " + outputs[i].first + " outputs are one file, " +
               scenefile::Excerpt(outputs[i].second, 200);
  }
  return "";
}

} // namespace tsxskin
