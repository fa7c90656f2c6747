// CommandLine.h - tsxhost.exe [--plugin FILE.tsx] [--select NAME] [--time-redraws N] [--]
//                              [SCENE.json | SECTIONS.obj]
#ifndef VELDAMO_HOST_COMMANDLINE_H
#define VELDAMO_HOST_COMMANDLINE_H

#include <optional>
#include <string>
#include <vector>

namespace tsxhost {

struct CommandLine {
  std::wstring plugin; // "" = QD71203.tsx beside the program
  std::wstring scene;  // "" = an empty scene
  std::optional<std::wstring> select;
  int timeRedraws = 0; // > 0: draw that many frames while orbiting, print their mean times and quit
};

extern const wchar_t* const Usage;

// The arguments after the program's name. Gives nothing, with the reason in `error`, for a wrong line.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::wstring>& arguments, std::wstring& error);

// A path as the build and the shell write it (/home/...) in the form Windows opens (Z:\home\...: under
// Wine the root of the file system is drive Z:); any other path as it is.
std::wstring WindowsPath(std::wstring path);

} // namespace tsxhost

#endif
