// Input text made safe to show: replaced where an output must be UTF-8, escaped and cut in messages.
#include <gtest/gtest.h>

#include <string>

#include "scenefile/SceneFile.h"

namespace {

const std::string Replacement = "\xEF\xBF\xBD"; // U+FFFD

TEST(SafeText, ValidUtf8ReplacesEachBadByteAndKeepsTheRest) {
  struct Row {
    const char* what;
    std::string in, out;
  };
  // Replacement goes byte by byte, not once per broken sequence: the two bytes of the cut sequence
  // give two U+FFFD, the three of the surrogate ED B0 80 give three. The literal is split after
  // \xFF where a B follows, because a hex escape takes in every hex digit after it.
  const Row rows[] = {
      {"plain", "Ring 1", "Ring 1"},
      {"Japanese", "\xE6\x96\xAD\xE9\x9D\xA2", "\xE6\x96\xAD\xE9\x9D\xA2"},
      {"a NUL byte is UTF-8", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"stray byte",
       "A\xFF"
       "B",
       "A" + Replacement + "B"},
      {"cut sequence", "\xE3\x81", Replacement + Replacement},
      {"overlong", "\xC1\xBF", Replacement + Replacement},
      {"surrogate", "\xED\xB0\x80", Replacement + Replacement + Replacement},
      {"lone continuation", "\x80", Replacement},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(scenefile::ValidUtf8(row.in), row.out);
    // A row whose output equals its input holds valid text, so the same table also gives the
    // answer IsValidUtf8 must return.
    EXPECT_EQ(scenefile::IsValidUtf8(row.in), row.in == row.out);
  }
}

TEST(SafeText, ValidUtf8CutsAfterTheCharactersAsked) {
  // The limit counts characters, not bytes, so a limit of 1 keeps all three bytes of the first
  // Japanese character. Text of exactly the limit gets no dots, and a replaced byte counts as one
  // character.
  EXPECT_EQ(scenefile::ValidUtf8("abcdef", 3), "abc...");
  EXPECT_EQ(scenefile::ValidUtf8("abc", 3), "abc");
  EXPECT_EQ(scenefile::ValidUtf8("\xE6\x96\xAD\xE9\x9D\xA2", 1), "\xE6\x96\xAD...");
  EXPECT_EQ(scenefile::ValidUtf8("\xFF\xFF\xFF", 2), Replacement + Replacement + "...");
}

TEST(SafeText, ExcerptEscapesWhatCouldCutOrMislead) {
  struct Row {
    const char* what;
    std::string in, out;
  };
  // A backslash is escaped too, so \x41 written in the input cannot pass for an escape made by
  // Excerpt. The cut comes after 40 characters, while the number in parentheses is the length of
  // the whole input in bytes: 39 + 3 + 3 = 45.
  const Row rows[] = {
      {"plain", "frobnicate", "frobnicate"},
      {"NUL",
       std::string("1\0"
                   "2",
                   3),
       "1\\x002"},
      {"control characters", "a\nb\x1B[2J\x7F", "a\\x0Ab\\x1B[2J\\x7F"},
      {"backslash", "a\\x41", "a\\x5Cx41"},
      {"bad byte", "A\xFF", "A\\xFF"},
      {"Japanese kept", "\xE6\x96\xAD", "\xE6\x96\xAD"},
      {"long", std::string(100, 'w'), std::string(40, 'w') + "... (100 bytes)"},
      {"long, cut between characters", std::string(39, 'w') + "\xE6\x96\xAD\xE6\x96\xAD",
       std::string(39, 'w') + "\xE6\x96\xAD... (45 bytes)"},
      {"exactly 40", std::string(40, 'w'), std::string(40, 'w')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(scenefile::Excerpt(row.in), row.out);
  }
}

TEST(SafeText, FileNamesShowAsWrittenWithOnlyBadBytesEscaped) {
  struct Row {
    const char* what;
    std::string in, out;
  };
  // Unlike Excerpt, FileNameText leaves backslashes alone and does not cut at 40 characters, so
  // 300 bytes come back whole.
  const Row rows[] = {
      {"a Windows path keeps its backslashes", "Z:\\tmp\\scene.json", "Z:\\tmp\\scene.json"},
      {"Japanese and an emoji kept", "/tmp/\xE8\x8A\xB1-\xF0\x9F\x99\x82.json",
       "/tmp/\xE8\x8A\xB1-\xF0\x9F\x99\x82.json"},
      {"control characters escaped", "a\nb\x7F", "a\\x0Ab\\x7F"},
      {"NUL escaped", std::string("a\0b", 3), "a\\x00b"},
      {"bad byte escaped", "scene\xFF.json", "scene\\xFF.json"},
      {"long, not cut", std::string(300, 'w'), std::string(300, 'w')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(scenefile::FileNameText(row.in), row.out);
  }
}

} // namespace

namespace {

TEST(SafeText, ShownNamesEscapeWhatActsOnTheTerminalOrTheDirection) {
  struct Row {
    const char* what;
    std::string in, out;
  };
  const Row rows[] = {
      {"plain", "Ring 1", "Ring 1"},
      {"escape sequence, bell, NUL", std::string("a\x1B[2J\x07\0b", 8), "a\\x1B[2J\\x07\\x00b"},
      {"C1 control sequence introducer",
       "a\xC2\x9B"
       "2J",
       "a\\u009B2J"},
      {"right-to-left override",
       "abc\xE2\x80\xAE"
       "def",
       "abc\\u202Edef"},
      {"isolate", "\xE2\x81\xA6x", "\\u2066x"},
      {"Arabic kept", "\xD8\xA8", "\xD8\xA8"},
      {"bad byte replaced", "A\xFF", "A" + Replacement},
      {"cut", "abcdef", "abcdef"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(scenefile::ShownName(row.in), row.out);
  }
  // Three characters fit before the override, so the dots alone show that something followed and
  // no escape is written.
  EXPECT_EQ(scenefile::ShownName("abc\xE2\x80\xAE"
                                 "def",
                                 3),
            "abc...");
  EXPECT_EQ(scenefile::Excerpt("a\xC2\x9B"
                               "b\xE2\x80\xAE"),
            "a\\u009Bb\\u202E");
}

} // namespace
