#include "host/CommandLine.h"

#include <cwchar>

namespace tsxhost {

const wchar_t* const Usage =
    L"usage: tsxhost.exe [--plugin FILE.tsx] [SCENE.json | SECTIONS.obj] [--select NAME] [--time-redraws N]";

std::optional<CommandLine> ParseCommandLine(const std::vector<std::wstring>& arguments, std::wstring& error) {
  CommandLine line;
  bool haveScene = false, havePlugin = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    // An option's value is the next word, unless that is an option itself: "--plugin --select A" lacks
    // its file rather than loading a plug-in called "--select".
    const auto value = [&](const wchar_t* what) -> const std::wstring* {
      if (i + 1 >= arguments.size() || arguments[i + 1].empty() || arguments[i + 1][0] == L'-') {
        error = argument + L" needs " + what;
        return nullptr;
      }
      return &arguments[++i];
    };
    if (argument == L"--plugin") {
      if (havePlugin) {
        error = L"--plugin is given twice";
        return std::nullopt;
      }
      const std::wstring* file = value(L"a plug-in file");
      if (file == nullptr) {
        return std::nullopt;
      }
      havePlugin = true;
      line.plugin = WindowsPath(*file);
    } else if (argument == L"--select") {
      if (line.select) {
        error = L"--select is given twice";
        return std::nullopt;
      }
      const std::wstring* name = value(L"the name of a node");
      if (name == nullptr) {
        return std::nullopt;
      }
      line.select = *name;
    } else if (argument == L"--time-redraws") {
      const std::wstring* count = value(L"a number of frames");
      if (count == nullptr) {
        return std::nullopt;
      }
      wchar_t* end = nullptr;
      const long frames = std::wcstol(count->c_str(), &end, 10);
      if (*end != L'\0' || frames < 1 || frames > 100000) {
        error = L"--time-redraws needs a number of frames from 1 to 100000, not \"" + *count + L"\"";
        return std::nullopt;
      }
      line.timeRedraws = int(frames);
    } else if (argument.size() > 1 && argument[0] == L'-') {
      error = L"unknown option " + argument;
      return std::nullopt;
    } else if (argument.empty()) {
      error = L"an empty scene file name";
      return std::nullopt;
    } else {
      if (haveScene) {
        error = L"more than one scene: " + line.scene + L" and " + WindowsPath(argument);
        return std::nullopt;
      }
      haveScene = true;
      line.scene = WindowsPath(argument);
    }
  }
  return line;
}

std::wstring WindowsPath(std::wstring path) {
  if (!path.empty() && path[0] == L'/') {
    path = L"Z:" + path;
    for (wchar_t& c : path) {
      if (c == L'/') {
        c = L'\\';
      }
    }
  }
  return path;
}

} // namespace tsxhost
