// Boundary.cpp - each thread's last error message.
#include "capi/Boundary.h"

#include <cstring>

namespace capi {

namespace {

// A plain array, so that no thread's exit has anything to destroy: long messages are cut.
constexpr size_t MessageCapacity = 2048;
thread_local char LastMessage[MessageCapacity];
thread_local int LastSystemError = 0;

// Cuts `text` to fit the buffer without splitting a UTF-8 sequence.
size_t FittingLength(const char* text) {
  size_t length = std::strlen(text);
  if (length < MessageCapacity)
    return length;
  length = MessageCapacity - 1;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
    --length;
  return length;
}

} // namespace

void RefuseFile(int32_t status, const scenefile::FileError& error) {
  throw Refusal{status, error.what(), error.SystemError()};
}

int32_t Fail(int32_t status, const char* message, int systemError) noexcept {
  const size_t length = FittingLength(message);
  std::memcpy(LastMessage, message, length);
  LastMessage[length] = '\0';
  LastSystemError = systemError;
  return status;
}

} // namespace capi

extern "C" {

const char* vs_last_error(void) {
  return capi::LastMessage;
}

int32_t vs_last_system_error(void) {
  return capi::LastSystemError;
}

} // extern "C"
