#include "JsonText.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace refhost {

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

// Walks the text for the parser, one character at a time, and remembers how far it has gone. The parser
// takes characters straight from it, without the virtual calls of a stream, which in a scene file of
// tens of megabytes is most of the reading.
class TextCursor {
public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TextCursor(const char* position, const char** furthest) : position_(position), furthest_(furthest) {}
  reference operator*() const { return *position_; }
  TextCursor& operator++() {
    *furthest_ = ++position_;
    return *this;
  }
  TextCursor operator++(int) {
    TextCursor before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TextCursor& other) const { return position_ == other.position_; }

private:
  const char* position_;
  const char** furthest_;
};

// The text and how much of it the parser has read.
class TextBuffer {
public:
  explicit TextBuffer(std::string_view text) : text_(text), furthest_(text.data()) {}
  TextCursor begin() { return TextCursor(text_.data(), &furthest_); }
  TextCursor end() { return TextCursor(text_.data() + text_.size(), &furthest_); }
  size_t Consumed() const { return static_cast<size_t>(furthest_ - text_.data()); }

private:
  std::string_view text_;
  const char* furthest_;
};

struct Place {
  size_t line, column;
};

// Line and column (from 1) of the character at `offset`.
Place PlaceOf(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  size_t line = 1;
  for (char c : before) {
    line += c == '\n' ? 1 : 0;
  }
  const size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  return Place{line, offset - lineStart + 1};
}

// nlohmann's message without its own prefix and place: "syntax error while parsing value - ...".
std::string Description(const std::string& message) {
  const size_t column = message.find("column ");
  if (const size_t colon = column == std::string::npos ? column : message.find(": ", column);
      colon != std::string::npos) {
    return message.substr(colon + 2);
  }
  const size_t prefixEnd = message.rfind("] ", message.find(' '));
  return prefixEnd == std::string::npos ? message : message.substr(prefixEnd + 2);
}

// Builds the document from parser events; nlohmann's own builder would lose the digits of floats and
// let a repeated key overwrite the first.
class DocumentBuilder {
public:
  DocumentBuilder(std::string_view text, const TextBuffer& buffer) : text_(text), buffer_(buffer) {}

  bool null() { return Add(nullptr); }
  bool boolean(bool value) { return Add(value); }
  bool number_integer(nlohmann::json::number_integer_t value) { return Add(value); }
  bool number_unsigned(nlohmann::json::number_unsigned_t value) { return Add(value); }
  bool number_float(nlohmann::json::number_float_t, const std::string& digits) {
    return Add(static_cast<double>(NearestFloat(digits)));
  }
  bool string(std::string& value) { return Add(std::move(value)); }
  bool binary(nlohmann::json::binary_t&) { return false; } // JSON text has none
  bool start_object(size_t) { return Open(nlohmann::json::object()); }
  bool end_object() { return Close(); }
  bool start_array(size_t) { return Open(nlohmann::json::array()); }
  bool end_array() { return Close(); }
  bool key(std::string& name) {
    if (open_.back()->contains(name)) {
      // The parser has just read the key's closing quote.
      const size_t offset = buffer_.Consumed() == 0 ? 0 : buffer_.Consumed() - 1;
      const Place place = PlaceOf(text_, offset);
      error_ = JsonTextError(place.line, place.column, "key \"" + name + "\" appears twice in one object");
      failed_ = true;
      return false;
    }
    key_ = std::move(name);
    return true;
  }
  bool parse_error(size_t position, const std::string&, const nlohmann::json::exception& exception) {
    // `position` counts the characters read, the offending one included.
    const Place place = PlaceOf(text_, position == 0 ? 0 : position - 1);
    error_ = JsonTextError(place.line, place.column, Description(exception.what()));
    failed_ = true;
    return false;
  }

  nlohmann::json Take() {
    if (failed_) {
      throw error_;
    }
    return std::move(root_);
  }

private:
  nlohmann::json* Insert(nlohmann::json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    nlohmann::json& container = *open_.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
      return &container.back();
    }
    nlohmann::json& slot = container[key_];
    slot = std::move(value);
    return &slot;
  }
  bool Add(nlohmann::json value) {
    Insert(std::move(value));
    return true;
  }
  // A container stays where it was put while it is open: nothing is added to its parent meanwhile.
  bool Open(nlohmann::json container) {
    open_.push_back(Insert(std::move(container)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  std::string_view text_;
  const TextBuffer& buffer_;
  nlohmann::json root_;
  std::vector<nlohmann::json*> open_;
  std::string key_;
  bool failed_ = false;
  JsonTextError error_{0, 0, ""};
};

} // namespace

nlohmann::json ParseJsonText(std::string_view text) {
  TextBuffer buffer(text);
  DocumentBuilder builder(text, buffer);
  nlohmann::json::sax_parse(buffer.begin(), buffer.end(), &builder);
  return builder.Take();
}

} // namespace refhost
