// JsonOut.h - JSON text for the reports and the audit, written with RapidJSON: two-space indents, keys
// in the order they are written, numbers with the shortest digits that read back to the same value.
#ifndef VELDAMO_JSON_OUT_H
#define VELDAMO_JSON_OUT_H

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "scenefile/SceneFile.h"
#include "tsxapi/TsxApi.h"

namespace tsxskin {

class JsonOut {
public:
  JsonOut() : writer_(buffer_) { writer_.SetIndent(' ', 2); }

  void StartObject() { writer_.StartObject(); }
  void EndObject() { writer_.EndObject(); }
  void StartArray() { writer_.StartArray(); }
  void EndArray() { writer_.EndArray(); }
  JsonOut& Key(std::string_view key) {
    writer_.Key(key.data(), rapidjson::SizeType(key.size()));
    return *this;
  }

  void Null() { writer_.Null(); }
  void Bool(bool value) { writer_.Bool(value); }
  void Int(int64_t value) { writer_.Int64(value); }
  void Uint(uint64_t value) { writer_.Uint64(value); }
  // A double; JSON has no NaN or infinity, so those are written as null.
  void Double(double value) {
    if (std::isfinite(value))
      writer_.Double(value);
    else
      writer_.Null();
  }
  // A text. JSON text is UTF-8: a byte that does not begin a well-formed UTF-8 sequence (a file or
  // section name may hold any bytes) is written as U+FFFD, so the output always reads back.
  void String(std::string_view text) {
    if (scenefile::IsValidUtf8(text)) {
      writer_.String(text.data(), rapidjson::SizeType(text.size()));
      return;
    }
    const std::string mended = scenefile::ValidUtf8(text);
    writer_.String(mended.data(), rapidjson::SizeType(mended.size()));
  }
  void OptionalString(const std::optional<std::string>& text) { text ? String(*text) : Null(); }
  void OptionalInt(const std::optional<int>& value) { value ? Int(*value) : Null(); }

  // A float: the number with the shortest digits that read back to the same float (with ".0" after
  // a whole number, so that it reads back as a fraction), or the strings "nan", "inf", "-inf" as in
  // scene files.
  void Float(float value) {
    if (std::isnan(value))
      return String("nan");
    if (std::isinf(value))
      return String(value > 0 ? "inf" : "-inf");
    char text[32];
    char* end = std::to_chars(text, text + sizeof text - 2, value).ptr;
    if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
      *end++ = '.';
      *end++ = '0';
    }
    writer_.RawValue(text, size_t(end - text), rapidjson::kNumberType);
  }
  void Vector(const Vector3f& v) {
    StartArray();
    Float(v.x);
    Float(v.y);
    Float(v.z);
    EndArray();
  }

  template <class T> void IntArray(const std::vector<T>& values) {
    StartArray();
    for (const T& value : values)
      Int(int64_t(value));
    EndArray();
  }
  void StringArray(const std::vector<std::string>& texts) {
    StartArray();
    for (const std::string& text : texts)
      String(text);
    EndArray();
  }

  // The text written so far: one complete value once its last End has been written.
  std::string_view Text() const { return {buffer_.GetString(), buffer_.GetSize()}; }

private:
  // A text that does not fit in memory throws std::bad_alloc.
  using Buffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, scenefile::JsonAllocator>;
  Buffer buffer_;
  rapidjson::PrettyWriter<Buffer, rapidjson::UTF8<>, rapidjson::UTF8<>, scenefile::JsonAllocator> writer_;
};

} // namespace tsxskin

#endif
