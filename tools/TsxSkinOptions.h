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

// The synopsis, every option with its meaning and range, the exit statuses and where the guide is.
const std::string& Usage();

// Parses the arguments after the program name; on a mistake gives nothing and sets `error`. Every
// option is given at most once, and an option's value may not itself look like an option (so that
// `--obj --audit` cannot write the skin into a file named "--audit"); `--` ends the options, for a scene
// whose name begins with "-". With --help (or -h) as an option anywhere, gives a line that asks for the
// usage alone, whatever else is written.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

// The output paths of `line` that would destroy the input or each other: an output that is the scene
// file (the same file, or the same path while neither exists), or two outputs on one path. Gives "" when
// there is none, else what is wrong.
std::string OutputClash(const CommandLine& line);

// Each output path of `line` with the word that names it in messages ("OBJ", "report", ...).
std::vector<std::pair<std::string, std::string>> OutputPaths(const CommandLine& line);

} // namespace tsxskin

#endif
