#include "host/CommandLine.h"

namespace tsxhost {

const wchar_t* const Usage =
    L"usage: tsxhost.exe [--plugin FILE.tsx] [--select NAME] [--time-redraws N] [--] "
    L"[SCENE.json | SECTIONS.obj]";

namespace {

constexpr long MinFrames = 1, MaxFrames = 100000;

// Digits only: no sign, no spaces, so that "7 ", " 7" and "+7" are all refused alike. A leading minus
// is read too, so that "-7" is out of range rather than not a number. Gives false for anything else.
bool WholeNumber(const std::wstring& text, long& number) {
  const bool negative = !text.empty() && text[0] == L'-';
  if (text.size() == size_t(negative ? 1 : 0)) {
    return false;
  }
  long value = 0;
  for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') {
      return false;
    }
    // Past the range the exact value no longer matters: it stays just past it.
    value = value > MaxFrames ? value : value * 10 + (text[i] - L'0');
  }
  number = negative ? -value : value;
  return true;
}

} // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::wstring>& arguments, std::wstring& error) {
  CommandLine line;
  bool haveScene = false, havePlugin = false, haveFrames = false, optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    // One rule for every option: it is given at most once, and its value is the next word, whatever it
    // begins with ("--select -Ring" selects the node "-Ring"; "--time-redraws -7" is out of range).
    const auto value = [&](bool& given, const wchar_t* what) -> const std::wstring* {
      if (given) {
        error = argument + L" is given twice";
        return nullptr;
      }
      if (i + 1 >= arguments.size()) {
        error = argument + L" needs " + what;
        return nullptr;
      }
      if (arguments[i + 1].empty()) {
        error = argument + L" needs " + what + L", not an empty word";
        return nullptr;
      }
      given = true;
      return &arguments[++i];
    };
    bool haveSelect = line.select.has_value();
    if (optionsEnded || argument.empty() || argument[0] != L'-' || argument == L"-") {
      // A scene: after "--" any word is one, "-odd.json" too; "-" alone is a file of that name.
      if (argument.empty()) {
        error = L"an empty scene file name";
        return std::nullopt;
      }
      if (haveScene) {
        error = L"more than one scene: " + line.scene + L" and " + WindowsPath(argument);
        return std::nullopt;
      }
      haveScene = true;
      line.scene = WindowsPath(argument);
    } else if (argument == L"--") {
      optionsEnded = true;
    } else if (argument == L"--plugin") {
      const std::wstring* file = value(havePlugin, L"a plug-in file");
      if (file == nullptr) {
        return std::nullopt;
      }
      line.plugin = WindowsPath(*file);
    } else if (argument == L"--select") {
      const std::wstring* name = value(haveSelect, L"the name of a node");
      if (name == nullptr) {
        return std::nullopt;
      }
      line.select = *name;
    } else if (argument == L"--time-redraws") {
      const std::wstring* count = value(haveFrames, L"a number of frames");
      if (count == nullptr) {
        return std::nullopt;
      }
      long frames = 0;
      if (!WholeNumber(*count, frames)) {
        error = L"--time-redraws takes a whole number of frames, not \"" + *count + L"\"";
        return std::nullopt;
      }
      if (frames < MinFrames || frames > MaxFrames) {
        error = L"--time-redraws " + *count + L" is out of range: the number of frames is from 1 to 100000";
        return std::nullopt;
      }
      line.timeRedraws = int(frames);
    } else {
      error = L"unknown option " + argument;
      return std::nullopt;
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
