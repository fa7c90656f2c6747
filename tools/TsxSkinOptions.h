// TsxSkinOptions.h - the command line of tsxskin.
#ifndef VELDAMO_TSXSKIN_OPTIONS_H
#define VELDAMO_TSXSKIN_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "tools/SkinPicture.h"
#include "tools/SkinRun.h"

namespace tsxskin {

struct CommandLine {
  std::string scenePath;
  RunOptions run;
  std::optional<std::string> objPath;
  std::optional<std::string> reportPath;
  std::optional<std::string> pngPath;
  PictureOptions picture; // size and view of the PNG
  bool audit = false;     // the readable audit on standard output
  std::optional<std::string> auditJsonPath;
  bool timings = false; // print how long reading, skinning and writing took
  bool help = false;    // print the usage and do nothing else
};

inline constexpr const char* Usage =
    "usage: tsxskin SCENE.json|SECTIONS.obj [--apply-axes-rotation] [--obj OUT.obj] [--report OUT.json]\n"
    "               [--png OUT.png] [--png-size WxH] [--view AZIMUTH,ELEVATION]\n"
    "               [--audit] [--audit-json OUT.json] [--fail-alloc N] [--fail-cylinder] [--timings]\n";

// Parses the arguments after the program name; on a mistake gives nothing and sets `error`. With
// --help (or -h) anywhere, gives a line that asks for the usage alone, whatever else is written.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

} // namespace tsxskin

#endif
