// TsxSkinOptions.cpp - parsing tsxskin's arguments.
#include "TsxSkinOptions.h"

#include <charconv>

namespace tsxskin {

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine line;
  bool haveScene = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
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
    } else if (arg == "--fail-alloc") {
      const std::string* text = value("--fail-alloc");
      if (!text)
        return std::nullopt;
      uint64_t n = 0;
      const auto [end, status] = std::from_chars(text->data(), text->data() + text->size(), n);
      if (status != std::errc() || end != text->data() + text->size() || n == 0) {
        error = "--fail-alloc takes a whole number from 1 on, not '" + *text + "'";
        return std::nullopt;
      }
      line.run.failAllocation = n;
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + arg;
      return std::nullopt;
    } else if (haveScene) {
      error = "only one scene file, not also " + arg;
      return std::nullopt;
    } else {
      line.scenePath = arg;
      haveScene = true;
    }
  }
  if (!haveScene) {
    error = "no scene file given";
    return std::nullopt;
  }
  return line;
}

} // namespace tsxskin
