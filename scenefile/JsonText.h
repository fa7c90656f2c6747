// JsonText.h - JSON text to a document, with numbers read the way scene files need them. Internal to
// the file formats.
#ifndef VELDAMO_SCENEFILE_JSONTEXT_H
#define VELDAMO_SCENEFILE_JSONTEXT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "scenefile/SceneFile.h"

namespace scenefile {

// Malformed JSON text, or an object with a key twice; line and column (from 1) of the offending character.
class JsonTextError : public std::runtime_error {
public:
  JsonTextError(size_t line, size_t column, const std::string& problem)
      : std::runtime_error(problem), line(line), column(column) {}
  size_t line, column;
};

// A document whose every block comes from JsonAllocator.
using JsonDocument = rapidjson::GenericDocument<rapidjson::UTF8<>,
                                                rapidjson::MemoryPoolAllocator<JsonAllocator>, JsonAllocator>;
using JsonValue = JsonDocument::ValueType;

// The float nearest to a decimal number in JSON syntax, taken straight from the digits (a detour through
// double could round twice). Beyond the float range: infinity, below it: zero, with the sign written.
float NearestFloat(std::string_view decimal);

// Parses `text` (a UTF-8 byte-order mark at its start is skipped). An integer that fits 64 bits stays an
// integer (Int64 or Uint64); every other number is a Double holding NearestFloat of its digits, and one
// beyond the double range is refused. Strings must be valid UTF-8, and no object may have a key twice.
// Iterative throughout, so nesting of any depth is fine. Throws JsonTextError, and std::bad_alloc when
// the document does not fit in memory.
JsonDocument ParseJsonText(std::string_view text);

// --- What the scene file writes that plain JSON cannot ---

// A name is bytes; JSON text is UTF-8. A byte that is not part of a well-formed UTF-8 sequence is written
// as the escape of a lone low surrogate, \udcXX for the byte 0xXX (0x80 to 0xFF), as Python's
// "surrogateescape" does, and every other character as JSON writes it ("\"", "\\", \u00XX for the
// control characters). AppendJsonString writes the quoted string.
void AppendJsonString(std::string& text, std::string_view bytes);
// The bytes of a string as the parser gave it: each of those escapes, which the parser gives as the
// surrogate's three bytes (ED B2 80 to ED B3 BF), back to its byte. A UTF-8 text never holds these
// three bytes, so nothing else changes; other lone low surrogates keep the parser's three bytes.
std::string BytesOfJsonString(std::string_view parsed);

// A NaN coordinate keeps its sign and payload: "nan" is 0x7FC00000 (the NaN that arithmetic makes),
// "-nan" 0xFFC00000, and any other NaN is "nan:0x" and its 32 bits in 8 hex digits, such as
// "nan:0x7FA00001". AppendNanText writes the form, without quotes, of the NaN with bits `bits`.
void AppendNanText(std::string& text, uint32_t bits);
// The bits of the NaN `text` writes in one of these forms; none for any other text.
std::optional<uint32_t> NanBitsOfText(std::string_view text);

} // namespace scenefile

#endif
