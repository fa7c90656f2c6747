#include "scenefile/JsonText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "scenefile/SceneFile.h"

namespace scenefile {

float NearestFloat(std::string_view decimal) {
  float value = 0;
  const char* first = decimal.data();
  const char* last = first + decimal.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc::result_out_of_range) {
    return value;
  }
  // Out of range either way; which way, the magnitude in double tells (or, beyond even that, the exponent).
  const bool negative = !decimal.empty() && decimal.front() == '-';
  double magnitude = 0;
  const auto [doubleEnd, doubleError] = std::from_chars(first, last, magnitude);
  bool tooLarge;
  if (doubleError == std::errc{}) {
    tooLarge = magnitude > 1 || magnitude < -1;
  } else {
    const size_t exponent = decimal.find_first_of("eE");
    tooLarge =
        exponent == std::string_view::npos || exponent + 1 >= decimal.size() || decimal[exponent + 1] != '-';
  }
  const float result = tooLarge ? std::numeric_limits<float>::infinity() : 0.0f;
  return negative ? -result : result;
}

namespace {

struct Place {
  size_t line, column;
};

// Line and column (from 1) of the character at `offset`.
Place PlaceOf(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
  const size_t lastBreak = before.rfind('\n');
  const size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
  return Place{line, offset - lineStart + 1};
}

// The keys of the objects being read, so that a key written twice in one object is refused. An object's
// first few keys are compared one by one; from then on they are also kept sorted, so that even an object
// of millions of keys costs a few comparisons per key (sorted rather than hashed: no choice of keys can
// make it slow).
class OpenObjectKeys {
public:
  OpenObjectKeys() = default;
  OpenObjectKeys(const OpenObjectKeys&) = delete; // the sorted sets point back at this
  OpenObjectKeys& operator=(const OpenObjectKeys&) = delete;

  void Open() { objects_.push_back(Object{keys_.size(), nullptr}); }
  void Close() {
    const size_t first = objects_.back().firstKey;
    if (first < keys_.size()) {
      text_.resize(keys_[first].offset);
      keys_.resize(first);
    }
    objects_.pop_back();
  }
  // Adds `key` to the innermost open object; false if that object has it already.
  bool Add(std::string_view key) {
    Object& object = objects_.back();
    const size_t index = keys_.size();
    keys_.push_back(Span{text_.size(), key.size()});
    text_.append(key);
    if (object.sorted) {
      return object.sorted->insert(index).second;
    }
    for (size_t earlier = object.firstKey; earlier < index; ++earlier) {
      if (Key(earlier) == key) {
        return false;
      }
    }
    if (index + 1 - object.firstKey == fewKeys) {
      object.sorted = std::make_unique<KeySet>(KeyOrder{this});
      for (size_t k = object.firstKey; k <= index; ++k) {
        object.sorted->insert(k);
      }
    }
    return true;
  }

private:
  static constexpr size_t fewKeys = 16;

  struct Span {
    size_t offset, size;
  };
  std::string_view Key(size_t index) const {
    return std::string_view(text_).substr(keys_[index].offset, keys_[index].size);
  }
  struct KeyOrder {
    const OpenObjectKeys* keys;
    bool operator()(size_t a, size_t b) const { return keys->Key(a) < keys->Key(b); }
  };
  using KeySet = std::set<size_t, KeyOrder>; // indices into keys_
  struct Object {
    size_t firstKey;                // its keys are keys_[firstKey ..]
    std::unique_ptr<KeySet> sorted; // once it has fewKeys keys
  };

  std::string text_;            // the keys of the open objects, one after another
  std::vector<Span> keys_;      // each in text_, the outermost object's first
  std::vector<Object> objects_; // innermost last
};

// Passes the reader's events on to the document, with each number made a typed value the way scene files
// need it and each key checked against the others of its object. When it stops the reader, it says why,
// and where from the stream's position.
class DocumentFeed {
public:
  DocumentFeed(JsonDocument& document, const rapidjson::MemoryStream& stream)
      : document_(document), stream_(stream) {}

  bool Null() { return document_.Null(); }
  bool Bool(bool value) { return document_.Bool(value); }
  // Numbers come as their digits (RawNumber); these are here for the reader's other paths.
  bool Int(int value) { return document_.Int(value); }
  bool Uint(unsigned value) { return document_.Uint(value); }
  bool Int64(int64_t value) { return document_.Int64(value); }
  bool Uint64(uint64_t value) { return document_.Uint64(value); }
  bool Double(double value) { return document_.Double(value); }
  bool RawNumber(const char* digits, rapidjson::SizeType length, bool) {
    const std::string_view number(digits, length);
    const char* const last = digits + length;
    if (std::none_of(digits, last, [](char c) { return c == '.' || c == 'e' || c == 'E'; })) {
      // An integer; beyond 64 bits it is taken as a float like any other number.
      if (number.front() == '-') {
        int64_t value = 0;
        if (std::from_chars(digits, last, value).ec == std::errc{}) {
          return document_.Int64(value);
        }
      } else {
        uint64_t value = 0;
        if (std::from_chars(digits, last, value).ec == std::errc{}) {
          return document_.Uint64(value);
        }
      }
    }
    const float value = NearestFloat(number);
    if (std::isinf(value)) {
      // Beyond the float range. Beyond the double range is refused, as the parser itself refuses most
      // such numbers (1e400) before they come here.
      double wide = 0;
      if (std::from_chars(digits, last, wide).ec == std::errc::result_out_of_range) {
        // The parser has just read the number's last digit.
        return Refuse(stream_.Tell() - length, "number overflow parsing '" + Excerpt(number) + "'");
      }
    }
    return document_.Double(value);
  }
  bool String(const char* text, rapidjson::SizeType length, bool copy) {
    return document_.String(text, length, copy);
  }
  bool StartObject() {
    keys_.Open();
    return document_.StartObject();
  }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) {
    if (!keys_.Add(std::string_view(text, length))) {
      // The parser has just read the key's closing quote.
      return Refuse(stream_.Tell() - 1,
                    "key \"" + Excerpt(std::string_view(text, length)) + "\" appears twice in one object");
    }
    return document_.Key(text, length, copy);
  }
  bool EndObject(rapidjson::SizeType members) {
    keys_.Close();
    return document_.EndObject(members);
  }
  bool StartArray() { return document_.StartArray(); }
  bool EndArray(rapidjson::SizeType elements) { return document_.EndArray(elements); }

  size_t RefusedAt() const { return refusedAt_; }
  const std::string& Refusal() const { return refusal_; }

private:
  bool Refuse(size_t offset, std::string problem) {
    refusedAt_ = offset;
    refusal_ = std::move(problem);
    return false;
  }

  JsonDocument& document_;
  const rapidjson::MemoryStream& stream_;
  OpenObjectKeys keys_;
  size_t refusedAt_ = 0;
  std::string refusal_;
};

// The feed reads the stream's position while the parser works on it, so the parser must not work on a
// copy of the stream.
static_assert(!rapidjson::StreamTraits<rapidjson::MemoryStream>::copyOptimization);

// The number that starts at `offset`, as written.
std::string_view NumberAt(std::string_view text, size_t offset) {
  const size_t end = text.find_first_not_of("+-.0123456789eE", offset);
  return text.substr(offset, end == std::string_view::npos ? std::string_view::npos : end - offset);
}

// The character at `offset` as a message shows it.
std::string Shown(std::string_view text, size_t offset) {
  if (offset >= text.size()) {
    return "end of input";
  }
  const auto byte = static_cast<unsigned char>(text[offset]);
  if (byte > ' ' && byte < 0x7f) {
    return std::string("'") + text[offset] + "'";
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "byte 0x%02X", byte);
  return hex;
}

// What is wrong with the text at `offset`, where the parser stopped with `code`.
std::string SyntaxProblem(rapidjson::ParseErrorCode code, std::string_view text, size_t offset) {
  const char* expected = nullptr;
  switch (code) {
  case rapidjson::kParseErrorNone:
  case rapidjson::kParseErrorTermination: // the feed's own refusals, told apart by the caller
  case rapidjson::kParseErrorUnspecificSyntaxError:
    expected = "syntax error";
    break;
  case rapidjson::kParseErrorDocumentEmpty:
    expected = "expected a value";
    break;
  case rapidjson::kParseErrorDocumentRootNotSingular:
    expected = "expected nothing after the top-level value";
    break;
  case rapidjson::kParseErrorValueInvalid:
    expected = "invalid value";
    break;
  case rapidjson::kParseErrorObjectMissName:
    expected = "expected a key in double quotes";
    break;
  case rapidjson::kParseErrorObjectMissColon:
    expected = "expected ':' after the key";
    break;
  case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
    expected = "expected ',' or '}' after an object member";
    break;
  case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
    expected = "expected ',' or ']' after an array element";
    break;
  case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
    expected = "invalid \\u escape in a string";
    break;
  case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
    expected = "invalid surrogate pair of \\u escapes in a string";
    break;
  case rapidjson::kParseErrorStringEscapeInvalid:
    // Also an unescaped control character, which the parser reports where it stands.
    expected = offset < text.size() && text[offset] != '\\' ? "unescaped control character in a string"
                                                            : "invalid escape in a string";
    break;
  case rapidjson::kParseErrorStringMissQuotationMark:
    expected = "string without its closing quote";
    break;
  case rapidjson::kParseErrorStringInvalidEncoding:
    expected = "invalid UTF-8 in a string";
    break;
  case rapidjson::kParseErrorNumberTooBig:
    return "number overflow parsing '" + Excerpt(NumberAt(text, offset)) + "'";
  case rapidjson::kParseErrorNumberMissFraction:
    expected = "expected digits after the decimal point";
    break;
  case rapidjson::kParseErrorNumberMissExponent:
    expected = "expected digits in the exponent";
    break;
  }
  return std::string(expected) + ": unexpected " + Shown(text, offset);
}

} // namespace

JsonDocument ParseJsonText(std::string_view text) {
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(byteOrderMark)) {
    // Places are counted from after it, as an editor shows them.
    text.remove_prefix(byteOrderMark.size());
  }
  // Iterative: nesting of any depth is fine. Numbers as their digits: floats are taken from the digits,
  // never through a double first.
  constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
                             rapidjson::kParseValidateEncodingFlag;
  rapidjson::MemoryStream stream(text.data(), text.size());
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, JsonAllocator> reader;
  JsonDocument document;
  DocumentFeed feed(document, stream);
  rapidjson::ParseResult result;
  auto parse = [&](JsonDocument&) {
    result = reader.Parse<flags>(stream, feed);
    // The parser takes a zero byte for the end of the text; after the top-level value it must be.
    if (!result.IsError() && stream.Tell() != text.size()) {
      result.Set(rapidjson::kParseErrorDocumentRootNotSingular, stream.Tell());
    }
    return !result.IsError();
  };
  document.Populate(parse);
  if (result.IsError()) {
    const bool refused = result.Code() == rapidjson::kParseErrorTermination;
    const size_t offset = refused ? feed.RefusedAt() : result.Offset();
    const Place place = PlaceOf(text, offset);
    throw JsonTextError(place.line, place.column,
                        refused ? feed.Refusal() : SyntaxProblem(result.Code(), text, offset));
  }
  return document;
}

} // namespace scenefile
