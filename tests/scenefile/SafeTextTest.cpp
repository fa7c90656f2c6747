// Input text made safe to show: replaced where an output must be UTF-8, escaped and cut in messages.
#include <gtest/gtest.h>

#include <string>

#include "scenefile/SceneFile.h"

namespace {

// One bad byte becomes these three, so the result can be longer than the input: two bad bytes give
// six.
const std::string Replacement = "\xEF\xBF\xBD"; // U+FFFD

// Bytes are replaced one by one, not one mark per broken sequence. When a sequence fails, its lead
// is replaced and reading goes on at the next byte: E6 96 followed by "A" gives two marks and
// keeps the "A".
TEST(SafeText, ValidUtf8ReplacesEachBadByteAndKeepsTheRest) {
  struct Row {
    const char* what;
    std::string in, out;
  };
  // Literals are split where a hex escape is followed by a character that is itself a hex digit,
  // since the escape would swallow it: \xFF and "B" have to stand apart. Strings holding a NUL are
  // built with an explicit length, as a plain literal would end there.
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
      // The edges of the ranges: the lowest and highest lead of each length, the second byte's bounds.
      {"two bytes at C2 and DF", "\xC2\x80\xDF\xBF", "\xC2\x80\xDF\xBF"},
      {"E0 lead at its lowest second byte", "\xE0\xA0\x80", "\xE0\xA0\x80"},
      {"E0 lead overlong", "\xE0\x9F\xBF", Replacement + Replacement + Replacement},
      {"ED lead at the last before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"EF lead at U+FFFF", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
      {"F0 lead at U+10000", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
      {"F0 lead overlong, 80 to 8F", "\xF0\x80\x80\x80\xF0\x8F\xBF\xBF",
       std::string() + Replacement + Replacement + Replacement + Replacement + Replacement + Replacement +
           Replacement + Replacement},
      {"F4 lead at U+10FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"F4 lead beyond U+10FFFF", "\xF4\x90\x80\x80", Replacement + Replacement + Replacement + Replacement},
      {"F5 lead", "\xF5\x80\x80\x80", Replacement + Replacement + Replacement + Replacement},
      // Every continuation byte is checked, not only the second.
      {"three bytes, the third no continuation",
       "\xE6\x96"
       "A",
       Replacement + Replacement + "A"},
      {"three bytes, the third past BF", "\xE6\x96\xC0", Replacement + Replacement + Replacement},
      {"four bytes, the third no continuation",
       "\xF0\x9F"
       "A"
       "\x80",
       Replacement + Replacement + "A" + Replacement},
      {"four bytes, the fourth no continuation",
       "\xF0\x9F\x98"
       "A",
       Replacement + Replacement + Replacement + "A"},
      {"cut four bytes", "\xF0\x9F\x98", Replacement + Replacement + Replacement},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(scenefile::ValidUtf8(row.in), row.out);
    // Text counts as valid exactly when the replacement leaves it unchanged, so each row checks
    // both functions.
    EXPECT_EQ(scenefile::IsValidUtf8(row.in), row.in == row.out);
  }
}

// The limit counts characters, and the dots appear just when something was left out: "abc" with a
// limit of 3 stays as it is.
TEST(SafeText, ValidUtf8CutsAfterTheCharactersAsked) {
  EXPECT_EQ(scenefile::ValidUtf8("abcdef", 3), "abc...");
  EXPECT_EQ(scenefile::ValidUtf8("abc", 3), "abc");
  // One character here is three bytes, and the cut does not split it.
  EXPECT_EQ(scenefile::ValidUtf8("\xE6\x96\xAD\xE9\x9D\xA2", 1), "\xE6\x96\xAD...");
  // A replaced byte counts as one character, so a limit of 2 keeps two marks of the three.
  EXPECT_EQ(scenefile::ValidUtf8("\xFF\xFF\xFF", 2), Replacement + Replacement + "...");
}

TEST(SafeText, ExcerptEscapesWhatCouldCutOrMislead) {
  struct Row {
    const char* what;
    std::string in, out;
  };
  // The backslash is escaped too, so that text already containing \x41 cannot be taken for an
  // escaped byte. In the row of 45 bytes, 39 letters and one three-byte character make 40
  // characters; the cut falls after them, and the number in brackets is the size of the whole
  // input, 39 + 3 + 3.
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

// Differs from Excerpt in two ways: a backslash stays single, so a path reads as it was written,
// and nothing is cut, so 300 characters stay 300.
TEST(SafeText, FileNamesShowAsWrittenWithOnlyBadBytesEscaped) {
  struct Row {
    const char* what;
    std::string in, out;
  };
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
      // The edges of the ranges escaped: the first and last C1 control, the last isolate, and their
      // neighbours kept.
      {"first C1 control", "\xC2\x80", "\\u0080"},
      {"last C1 control", "\xC2\x9F", "\\u009F"},
      {"after the C1 controls", "\xC2\xA0", "\xC2\xA0"},
      {"last isolate", "\xE2\x81\xA9x", "\\u2069x"},
      {"after the isolates", "\xE2\x81\xAA", "\xE2\x81\xAA"},
      {"before the embeddings", "\xE2\x80\xA9", "\xE2\x80\xA9"},
      {"first embedding", "\xE2\x80\xAA", "\\u202A"},
      {"Arabic letter mark", "\xD8\x9C", "\\u061C"},
      {"Arabic kept", "\xD8\xA8", "\xD8\xA8"},
      {"bad byte replaced", "A\xFF", "A" + Replacement},
      {"cut", "abcdef", "abcdef"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(scenefile::ShownName(row.in), row.out);
  }
  // The limit of 3 is reached before the override character, so neither it nor its escape appears.
  EXPECT_EQ(scenefile::ShownName("abc\xE2\x80\xAE"
                                 "def",
                                 3),
            "abc...");
  EXPECT_EQ(scenefile::Excerpt("a\xC2\x9B"
                               "b\xE2\x80\xAE"),
            "a\\u009Bb\\u202E");
}

} // namespace
