// tsxhost's command line: plain C++ without Win32, so it runs in the native suite.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/CommandLine.h"

namespace {

using tsxhost::CommandLine;
using tsxhost::ParseCommandLine;

// The arguments as one line of UTF-8 for the trace, each word in brackets.
std::string Described(const std::vector<std::wstring>& arguments) {
  // Brackets keep empty words and edge spaces visible in the trace: an empty word shows as [] and
  // "7 " as [7 ], while no arguments at all give an empty line.
  std::string line;
  for (const std::wstring& word : arguments) {
    line += '[';
    for (const wchar_t c : word) {
      // The unsigned copy makes the range tests and shifts below independent of wchar_t's size and
      // sign, which differ between platforms.
      const auto code = static_cast<uint32_t>(c);
      if (code < 0x80) {
        line += char(code);
      } else if (code < 0x800) {
        line += char(0xC0 | (code >> 6));
        line += char(0x80 | (code & 0x3F));
      } else {
        // Three bytes carry 4, 6 and 6 bits of the code. For リ, 0x30EA, that is 0xE0 | 3, 0x80 |
        // 0x03 and 0x80 | 0x2A, so E3 83 AA.
        line += char(0xE0 | ((code >> 12) & 0x0F));
        line += char(0x80 | ((code >> 6) & 0x3F));
        line += char(0x80 | (code & 0x3F));
      }
    }
    line += ']';
  }
  return line;
}

// One accepted line and all that it must parse to. The arguments start at the first real word,
// without the program's name. An empty plugin or scene means that the line named none.
struct GoodLine {
  std::vector<std::wstring> arguments;
  std::wstring plugin, scene;
  std::optional<std::wstring> select;
  // 0 means that the option was absent. No line can ask for it, as the refused lines below include
  // "--time-redraws 0".
  int timeRedraws;
};

// Words may come in any order. A path that begins with a slash must come out on drive Z: with
// backslashes, while relative names and paths with a drive letter stay as they were.
TEST(HostCommandLine, ReadsEveryGoodLine) {
  const GoodLine lines[] = {
      {{}, L"", L"", std::nullopt, 0},
      {{L"vase.json"}, L"", L"vase.json", std::nullopt, 0},
      {{L"/home/a/vase.json"}, L"", L"Z:\\home\\a\\vase.json", std::nullopt, 0},
      {{L"C:\\scenes\\bottle.obj"}, L"", L"C:\\scenes\\bottle.obj", std::nullopt, 0},
      {{L"--plugin", L"/opt/x/Other.tsx", L"vase.json"},
       L"Z:\\opt\\x\\Other.tsx",
       L"vase.json",
       std::nullopt,
       0},
      {{L"vase.json", L"--plugin", L"Other.tsx"}, L"Other.tsx", L"vase.json", std::nullopt, 0},
      {{L"vase.json", L"--select", L"Vase"}, L"", L"vase.json", L"Vase", 0},
      {{L"--select", L"Ring 3", L"vase.json"}, L"", L"vase.json", L"Ring 3", 0},
      {{L"--select", L"リング"}, L"", L"", L"リング", 0},
      {{L"big.json", L"--time-redraws", L"20"}, L"", L"big.json", std::nullopt, 20},
      {{L"--time-redraws", L"1"}, L"", L"", std::nullopt, 1},
      {{L"--time-redraws", L"100000"}, L"", L"", std::nullopt, 100000},
      {{L"-"}, L"", L"-", std::nullopt, 0}, // a file of that name, not an option
      // An option's value is the next word, whatever it begins with.
      {{L"--select", L"-Ring"}, L"", L"", L"-Ring", 0},
      {{L"--select", L"--"}, L"", L"", L"--", 0},
      {{L"--plugin", L"--select", L"Vase"}, L"--select", L"Vase", std::nullopt, 0},
      // After "--" every word is a scene, one that begins with a dash too.
      {{L"--select", L"A", L"--", L"-odd.json"}, L"", L"-odd.json", L"A", 0},
      {{L"--", L"--plugin"}, L"", L"--plugin", std::nullopt, 0},
  };
  for (const GoodLine& good : lines) {
    SCOPED_TRACE(Described(good.arguments));
    // Fresh for each row, so that a message from one row cannot reach the check of the next.
    std::wstring error;
    const std::optional<CommandLine> line = ParseCommandLine(good.arguments, error);
    // Must be an ASSERT: the checks below dereference the optional, which is undefined when it is
    // empty. A failure here ends the test, so later rows do not run.
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(error, L"");
    EXPECT_EQ(line->plugin, good.plugin);
    EXPECT_EQ(line->scene, good.scene);
    // Compares the optionals themselves, so an absent --select differs from one with any value.
    EXPECT_EQ(line->select, good.select);
    EXPECT_EQ(line->timeRedraws, good.timeRedraws);
  }
}

// A refused line with the whole message expected for it, including the offending word as the
// parser reports it: a scene path appears in its converted Z: form.
struct BadLine {
  std::vector<std::wstring> arguments;
  std::wstring message;
};

// The rows also pin which complaint wins. A minus sign with digits is a number out of range, but a
// lone "-" or a leading "+" is no number. Twenty nines exceed 64 bits and must still be called out
// of range, with the digits repeated as typed.
TEST(HostCommandLine, RefusesEveryBadLineSayingWhy) {
  const BadLine lines[] = {
      {{L"--plugins", L"x.tsx"}, L"unknown option --plugins"},
      {{L"vase.json", L"--help"}, L"unknown option --help"},
      {{L"-s", L"Vase"}, L"unknown option -s"},
      {{L"--plugin"}, L"--plugin needs a plug-in file"},
      {{L"--plugin", L""}, L"--plugin needs a plug-in file, not an empty word"},
      {{L"--select", L""}, L"--select needs the name of a node, not an empty word"},
      {{L"vase.json", L"twisted.json"}, L"more than one scene: vase.json and twisted.json"},
      {{L"/s/vase.json", L"/s/bottle.obj"}, L"more than one scene: Z:\\s\\vase.json and Z:\\s\\bottle.obj"},
      {{L"--", L"a.json", L"b.json"}, L"more than one scene: a.json and b.json"},
      {{L"vase.json", L"--select"}, L"--select needs the name of a node"},
      {{L""}, L"an empty scene file name"},
      {{L"--", L""}, L"an empty scene file name"},
      {{L"--time-redraws"}, L"--time-redraws needs a number of frames"},
      // Every option, given twice, is refused alike.
      {{L"--plugin", L"a.tsx", L"--plugin", L"b.tsx"}, L"--plugin is given twice"},
      {{L"--select", L"A", L"--select", L"B"}, L"--select is given twice"},
      {{L"--time-redraws", L"5", L"--time-redraws", L"5"}, L"--time-redraws is given twice"},
      // A number is digits only; one outside 1 to 100000 is out of range, whatever its sign.
      {{L"--time-redraws", L"-7"},
       L"--time-redraws -7 is out of range: the number of frames is from 1 to 100000"},
      {{L"--time-redraws", L"0"},
       L"--time-redraws 0 is out of range: the number of frames is from 1 to 100000"},
      {{L"--time-redraws", L"100001"},
       L"--time-redraws 100001 is out of range: the number of frames is from 1 to 100000"},
      {{L"--time-redraws", L"99999999999999999999"},
       L"--time-redraws 99999999999999999999 is out of range: the number of frames is from 1 to 100000"},
      {{L"--time-redraws", L"7 "}, L"--time-redraws takes a whole number of frames, not \"7 \""},
      {{L"--time-redraws", L" 7"}, L"--time-redraws takes a whole number of frames, not \" 7\""},
      {{L"--time-redraws", L"+7"}, L"--time-redraws takes a whole number of frames, not \"+7\""},
      {{L"--time-redraws", L"-"}, L"--time-redraws takes a whole number of frames, not \"-\""},
      {{L"--time-redraws", L"12x"}, L"--time-redraws takes a whole number of frames, not \"12x\""},
  };
  for (const BadLine& bad : lines) {
    SCOPED_TRACE(Described(bad.arguments));
    std::wstring error;
    // An EXPECT is enough, since nothing here reads the result: a line wrongly accepted is
    // reported and the remaining rows still run.
    EXPECT_FALSE(ParseCommandLine(bad.arguments, error).has_value());
    // The exact text matters: a row refused for some other reason than its own would pass the
    // check above.
    EXPECT_EQ(error, bad.message);
  }
}

} // namespace
