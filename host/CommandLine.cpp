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
    const auto value = [&]() -> const std::wstring* {
      if (i + 1 >= arguments.size()) {
        error = argument + L" needs a value";
        return nullptr;
      }
      return &arguments[++i];
    };
    if (argument == L"--plugin") {
      const std::wstring* file = value();
      if (file == nullptr) {
        return std::nullopt;
      }
      if (havePlugin) {
        error = L"--plugin is given twice";
        return std::nullopt;
      }
      havePlugin = true;
      line.plugin = WindowsPath(*file);
    } else if (argument == L"--select") {
      const std::wstring* name = value();
      if (name == nullptr) {
        return std::nullopt;
      }
      line.select = *name;
    } else if (argument == L"--time-redraws") {
      const std::wstring* count = value();
      if (count == nullptr) {
        return std::nullopt;
      }
      wchar_t* end = nullptr;
      const long frames = std::wcstol(count->c_str(), &end, 10);
      if (count->empty() || *end != L'\0' || frames < 1 || frames > 100000) {
        error = L"--time-redraws needs a number of frames from 1 to 100000, not \"" + *count + L"\"";
        return std::nullopt;
      }
      line.timeRedraws = int(frames);
    } else if (argument.size() > 1 && argument[0] == L'-' && argument[1] == L'-') {
      error = L"unknown option " + argument;
      return std::nullopt;
    } else {
      if (haveScene) {
        error = L"more than one scene: " + line.scene + L" and " + argument;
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
