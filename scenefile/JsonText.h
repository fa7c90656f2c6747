// JsonText.h - JSON text to a document, with numbers read the way scene files need them. Internal to
// the file formats.
#ifndef VELDAMO_SCENEFILE_JSONTEXT_H
#define VELDAMO_SCENEFILE_JSONTEXT_H

#include <cstddef>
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

} // namespace scenefile

#endif
