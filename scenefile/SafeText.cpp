// SafeText.cpp - UTF-8 checked byte by byte, bad bytes replaced or escaped.
#include "scenefile/SceneFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace scenefile {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` (no overlong forms, no surrogates,
// nothing beyond U+10FFFF), or 0 when it does not start with one.
size_t SequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80)
    return 1;
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF; // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high)
    return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF)
      return 0;
  return length;
}

// The code point of the well-formed sequence of `length` bytes at the start of `text`.
uint32_t CodePoint(std::string_view text, size_t length) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  if (length == 1)
    return byte(0);
  uint32_t point = byte(0) & (0x7F >> length);
  for (size_t i = 1; i < length; ++i)
    point = point << 6 | (byte(i) & 0x3F);
  return point;
}

// Characters that act on a terminal or on the text around them without showing: the C1 controls (U+009B
// opens an escape sequence on many terminals) and the marks, embeddings, overrides and isolates that turn
// the direction of what follows.
bool ActsUnseen(uint32_t point) {
  return (point >= 0x80 && point <= 0x9F) || point == 0x061C || point == 0x200E || point == 0x200F ||
         (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

// Writes the character of `length` bytes at the start of `text` to `shown`, escaped when it could cut,
// move or turn what is printed (and a backslash, with `escapeBackslash`, so that an escape cannot be
// forged); gives false when it was escaped.
bool AppendShown(std::string& shown, std::string_view text, size_t length, bool escapeBackslash = true) {
  const auto first = static_cast<unsigned char>(text[0]);
  char escaped[16];
  if (length == 1 && (first < 0x20 || first == 0x7F || (escapeBackslash && first == '\\'))) {
    std::snprintf(escaped, sizeof escaped, "\\x%02X", first);
  } else if (length > 1 && ActsUnseen(CodePoint(text, length))) {
    std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(CodePoint(text, length)));
  } else {
    shown.append(text.substr(0, length));
    return true;
  }
  shown += escaped;
  return false;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
  for (size_t length = 0; !text.empty(); text.remove_prefix(length))
    if ((length = SequenceLength(text)) == 0)
      return false;
  return true;
}

std::string ValidUtf8(std::string_view text, size_t characters) {
  std::string valid;
  valid.reserve(std::min(text.size(), characters));
  for (size_t count = 0; !text.empty(); ++count) {
    if (count == characters) {
      valid += "...";
      break;
    }
    const size_t length = SequenceLength(text);
    if (length == 0) {
      valid += "\xEF\xBF\xBD";
      text.remove_prefix(1);
    } else {
      valid.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return valid;
}

std::string ShownName(std::string_view text, size_t characters) {
  std::string shown;
  shown.reserve(std::min(text.size(), characters));
  for (size_t count = 0; !text.empty(); ++count) {
    if (count == characters) {
      shown += "...";
      break;
    }
    const size_t length = SequenceLength(text);
    if (length == 0) {
      shown += "\xEF\xBF\xBD";
      text.remove_prefix(1);
    } else {
      AppendShown(shown, text, length);
      text.remove_prefix(length);
    }
  }
  return shown;
}

namespace {

// `text` with control characters, characters that act unseen and bytes that are not UTF-8 escaped (and
// backslashes, with `escapeBackslash`), up to `characters` characters; what is left of `text` stays in it.
std::string Escaped(std::string_view& text, size_t characters, bool escapeBackslash) {
  std::string shown;
  size_t count = 0;
  while (!text.empty() && count < characters) {
    const size_t length = SequenceLength(text);
    if (length == 0) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[0]));
      shown += escaped;
      text.remove_prefix(1);
    } else {
      AppendShown(shown, text, length, escapeBackslash);
      text.remove_prefix(length);
    }
    ++count;
  }
  return shown;
}

} // namespace

std::string Excerpt(std::string_view text, size_t characters) {
  const size_t total = text.size();
  std::string shown = Escaped(text, characters, true);
  if (!text.empty())
    shown += "... (" + std::to_string(total) + " bytes)";
  return shown;
}

std::string FileNameText(std::string_view path) {
  return Escaped(path, std::string_view::npos, false);
}

} // namespace scenefile
