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

namespace {

// `text` with control characters and bytes that are not UTF-8 (and backslashes, with `escapeBackslash`)
// written as \xNN, up to `characters` characters; what is left of `text` stays in it.
std::string Escaped(std::string_view& text, size_t characters, bool escapeBackslash) {
  std::string shown;
  size_t count = 0;
  while (!text.empty() && count < characters) {
    const size_t length = SequenceLength(text);
    const auto first = static_cast<unsigned char>(text[0]);
    if (length == 0 || first < 0x20 || first == 0x7F || (escapeBackslash && first == '\\')) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", first);
      shown += escaped;
      text.remove_prefix(1);
    } else {
      shown.append(text.substr(0, length));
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
