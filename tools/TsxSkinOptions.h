// TsxSkinOptions.h - the command line of tsxskin.
#ifndef VELDAMO_TSXSKIN_OPTIONS_H
#define VELDAMO_TSXSKIN_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "SkinRun.h"

namespace tsxskin {

struct CommandLine {
  std::string scenePath;
  RunOptions run;
  std::optional<std::string> objPath;
  std::optional<std::string> reportPath;
};

inline constexpr const char* Usage =
    "usage: tsxskin SCENE.json [--apply-axes-rotation] [--obj OUT.obj] [--report OUT.json]\n"
    "                          [--fail-alloc N] [--fail-cylinder]\n";

// Parses the arguments after the program name; on a mistake gives nothing and sets `error`.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

} // namespace tsxskin

#endif
