// TextExcerpt.h - input text as a message quotes it: short, and with no byte that could cut the
// message or move the terminal's cursor.
#ifndef VELDAMO_REFHOST_TEXTEXCERPT_H
#define VELDAMO_REFHOST_TEXTEXCERPT_H

#include <cstdio>
#include <string>
#include <string_view>

namespace refhost {

// At most `longest` bytes of `text` (not cutting a UTF-8 sequence), then "... (N bytes)" if there is
// more; control bytes and DEL written as \xHH.
inline std::string TextExcerpt(std::string_view text, size_t longest = 60) {
  size_t shown = text.size();
  if (shown > longest) {
    shown = longest;
    while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80)
      --shown;
  }
  std::string excerpt;
  for (const char c : text.substr(0, shown)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      excerpt += escaped;
    } else {
      excerpt += c;
    }
  }
  if (shown < text.size())
    excerpt += "... (" + std::to_string(text.size()) + " bytes)";
  return excerpt;
}

} // namespace refhost

#endif
