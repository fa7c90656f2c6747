// JsonTestSupport.h - reading tsxskin's JSON output in tests, with RapidJSON: a small read-only value
// that keeps its document alive, indexes by key or position, and compares with plain C++ values.
// A missing key, a position past the end or a value of another kind reads as null, so that a wrong
// output fails an expectation instead of stopping the test program.
#ifndef VELDAMO_JSON_TEST_SUPPORT_H
#define VELDAMO_JSON_TEST_SUPPORT_H

#include <concepts>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace jsontest {

class Json {
public:
  Json() : Json(std::make_shared<rapidjson::Document>()) {}

  // The value of JSON text; null when the text is no JSON.
  static Json parse(const std::string& text) {
    auto document = std::make_shared<rapidjson::Document>();
    if (document->Parse(text.c_str(), text.size()).HasParseError())
      document->SetNull();
    return Json(document);
  }

  Json operator[](const char* key) const {
    if (!value_->IsObject())
      return Null();
    const auto member = value_->FindMember(key);
    return member == value_->MemberEnd() ? Null() : Json(document_, &member->value);
  }
  Json operator[](size_t index) const {
    return value_->IsArray() && index < value_->Size()
               ? Json(document_, &(*value_)[rapidjson::SizeType(index)])
               : Null();
  }
  Json operator[](int index) const { return (*this)[size_t(index)]; }

  bool is_null() const { return value_->IsNull(); }
  bool is_object() const { return value_->IsObject(); }
  size_t size() const {
    return value_->IsArray() ? value_->Size() : value_->IsObject() ? value_->MemberCount() : 0;
  }
  bool empty() const { return size() == 0; }

  template <class T> T get() const {
    if constexpr (std::is_same_v<T, std::string>)
      return value_->IsString() ? std::string(value_->GetString(), value_->GetStringLength()) : std::string();
    else if constexpr (std::is_same_v<T, bool>)
      return value_->IsBool() && value_->GetBool();
    else if constexpr (std::is_floating_point_v<T>)
      return value_->IsNumber() ? T(value_->GetDouble()) : T(0);
    else if constexpr (std::is_signed_v<T>)
      return value_->IsInt64() ? T(value_->GetInt64()) : T(0);
    else
      return value_->IsUint64() ? T(value_->GetUint64()) : T(0);
  }
  operator std::string() const { return get<std::string>(); }

  // The elements of an array (none for any other value), for range-for.
  class Iterator {
  public:
    Iterator(const Json& array, size_t index) : array_(array), index_(index) {}
    Json operator*() const { return array_[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return index_ != other.index_; }

  private:
    const Json& array_;
    size_t index_;
  };
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, value_->IsArray() ? size() : 0}; }

  friend bool operator==(const Json& a, const Json& b) { return *a.value_ == *b.value_; }
  friend bool operator==(const Json& a, bool b) { return a.value_->IsBool() && a.value_->GetBool() == b; }
  template <std::integral T>
  requires(!std::is_same_v<T, bool>) friend bool operator==(const Json& a, T b) {
    if constexpr (std::is_signed_v<T>)
      return a.value_->IsInt64() && a.value_->GetInt64() == int64_t(b);
    else
      return a.value_->IsUint64() && a.value_->GetUint64() == uint64_t(b);
  }
  friend bool operator==(const Json& a, std::string_view b) {
    return a.value_->IsString() && std::string_view(a.value_->GetString(), a.value_->GetStringLength()) == b;
  }
  friend bool operator==(const Json& a, const char* b) { return a == std::string_view(b); }
  friend bool operator==(const Json& a, const std::string& b) { return a == std::string_view(b); }

  friend std::ostream& operator<<(std::ostream& out, const Json& json) {
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    json.value_->Accept(writer);
    return out << text.GetString();
  }
  // For GoogleTest's messages: the value as JSON text, not as a range of its elements.
  friend void PrintTo(const Json& json, std::ostream* out) { *out << json; }

private:
  explicit Json(std::shared_ptr<rapidjson::Document> document)
      : document_(std::move(document)), value_(document_.get()) {}
  Json(std::shared_ptr<rapidjson::Document> document, const rapidjson::Value* value)
      : document_(std::move(document)), value_(value) {}
  Json Null() const {
    static const rapidjson::Value null;
    return Json(document_, &null);
  }

  std::shared_ptr<rapidjson::Document> document_;
  const rapidjson::Value* value_;
};

} // namespace jsontest

#endif
