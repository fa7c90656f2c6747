// The JSON text of tsxskin's report and audit: numbers that read back to the same value, texts that
// are always UTF-8.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "tools/JsonOut.h"

namespace {

// A fresh JsonOut for each value leaves its text holding that value alone, with no separator or
// indentation from an earlier one.
std::string FloatText(float value) {
  tsxskin::JsonOut out;
  out.Float(value);
  return std::string(out.Text());
}

std::string DoubleText(double value) {
  tsxskin::JsonOut out;
  out.Double(value);
  return std::string(out.Text());
}

std::string StringText(std::string_view text) {
  tsxskin::JsonOut out;
  out.String(text);
  return std::string(out.Text());
}

} // namespace

// Each row checks the exact text, and for finite values also that the text parses back to the same
// float. The smallest denormal is about 1.4e-45, yet "1e-45" is enough because no other float lies
// nearer to it; the largest float needs eight digits.
TEST(JsonOut, FloatsGetTheShortestDigitsThatReadBackAndNamesWhenNotFinite) {
  struct Row {
    float value;
    const char* text;
  };
  const Row rows[] = {
      {0.1f, "0.1"},
      {1.0f, "1.0"}, // a whole number still reads back as a fraction
      {-0.0f, "-0.0"},
      {3.613205f, "3.613205"},
      {1e-5f, "1e-05"},
      {3e38f, "3e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {NAN, "\"nan\""},
      {INFINITY, "\"inf\""},
      {-INFINITY, "\"-inf\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::string text = FloatText(row.value);
    EXPECT_EQ(text, row.text);
    // Non-finite values are written as quoted names, which strtof can't parse, and NaN wouldn't
    // equal itself anyway. Since -0.0 == 0.0, the sign of zero is checked by the text comparison
    // alone.
    if (std::isfinite(row.value)) {
      EXPECT_EQ(std::strtof(text.c_str(), nullptr), row.value); // stof refuses denormals
    }
  }
}

// Only the value read back is compared for finite doubles, so this test leaves the spelling of the
// digits open.
TEST(JsonOut, DoublesReadBackExactlyAndNonFiniteOnesAreNull) {
  for (double value : {0.1, 1.1021287086186575, -2.5e-300, 1e300, 8.097579603300005})
    EXPECT_EQ(std::strtod(DoubleText(value).c_str(), nullptr), value) << DoubleText(value);
  // Doubles differ from floats here: a non-finite one becomes a bare null, not a quoted name.
  EXPECT_EQ(DoubleText(NAN), "null");
  EXPECT_EQ(DoubleText(-INFINITY), "null");
}

TEST(JsonOut, TextsAreEscapedAndBytesThatAreNotUtf8BecomeTheReplacementCharacter) {
  struct Row {
    const char* name;
    std::string in, out;
  };
  // Each byte of a malformed sequence gets its own replacement character, EF BF BD: the two bytes
  // of the cut sequence give two, the three of the surrogate three. The stray byte's literals are
  // split because \xFF followed directly by 1 would be read as one longer hex escape.
  const Row rows[] = {
      {"plain", "Ring 1", "\"Ring 1\""},
      {"quote, backslash, newline", "a\"b\\c\nd", "\"a\\\"b\\\\c\\nd\""},
      {"Japanese", "は整数ではありません", "\"は整数ではありません\""},
      {"four-byte sequence", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"stray byte",
       "Ring\xFF"
       "1",
       "\"Ring\xEF\xBF\xBD"
       "1\""},
      {"cut sequence at the end", "ab\xE3\x81", "\"ab\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"overlong form", "\xC0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(StringText(row.in), row.out);
  }
}

TEST(JsonOut, ObjectsAndArraysAreIndentedByTwoWithKeysInWrittenOrder) {
  tsxskin::JsonOut out;
  out.StartObject();
  // "b" is written before "a" so that sorted keys would fail the comparison below.
  out.Key("b").Int(-1);
  out.Key("a").StartArray();
  out.Uint(2);
  out.Null();
  out.EndArray();
  // An empty array closes on its own line as [], with no line break inside.
  out.Key("empty").StringArray({});
  // The components follow the float rule, so 1 comes out as 1.0, while the integers above stay
  // without a fraction.
  out.Key("v").Vector({1, 0.5f, -2});
  out.EndObject();
  EXPECT_EQ(out.Text(), "{\n  \"b\": -1,\n  \"a\": [\n    2,\n    null\n  ],\n  \"empty\": [],\n  \"v\": [\n"
                        "    1.0,\n    0.5,\n    -2.0\n  ]\n}");
}
