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
    if (IsUtf8(text)) {
      writer_.String(text.data(), rapidjson::SizeType(text.size()));
      return;
    }
    const std::string mended = MendUtf8(text);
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
  // The length of the well-formed UTF-8 sequence at the start of `text` (RFC 3629: no overlong form,
  // no surrogate, nothing beyond U+10FFFF), 0 when there is none.
  static size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
      return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
      length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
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
  static bool IsUtf8(std::string_view text) {
    for (size_t length = 0; !text.empty(); text.remove_prefix(length))
      if ((length = Utf8SequenceLength(text)) == 0)
        return false;
    return true;
  }
  static std::string MendUtf8(std::string_view text) {
    std::string mended;
    while (!text.empty()) {
      const size_t length = Utf8SequenceLength(text);
      mended.append(length ? text.substr(0, length) : std::string_view("\xEF\xBF\xBD"));
      text.remove_prefix(length ? length : 1);
    }
    return mended;
  }

  rapidjson::StringBuffer buffer_;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer_;
};

} // namespace tsxskin

#endif
