// SafeText.h - text from outside input made safe to show: in outputs that must be UTF-8, and in messages.
#ifndef VELDAMO_REFHOST_SAFETEXT_H
#define VELDAMO_REFHOST_SAFETEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace refhost {

// True when `text` is well-formed UTF-8 throughout.
bool IsValidUtf8(std::string_view text);

// `text` with each byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD; text that is
// already UTF-8 comes back unchanged. For every output that promises UTF-8 (JSON, OBJ names, labels).
// A text of more than `characters` characters (a bad byte counts as one) is cut there and ends in "...".
std::string ValidUtf8(std::string_view text, size_t characters = std::string_view::npos);

// A short piece of `text` for a message: control characters, backslashes and bytes that are not UTF-8 are
// written as \xNN (so a NUL byte cannot cut the message short), and a text longer than `characters`
// characters is cut, saying how long it was.
std::string Excerpt(std::string_view text, size_t characters = 40);

} // namespace refhost

#endif
