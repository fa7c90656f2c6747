// Boundary.cpp - each thread's last error message.
#include "capi/Boundary.h"

#include <cerrno>
#include <cstring>
#include <string_view>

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

// The readers and writers of the file formats word the system's refusal as the system does (strerror),
// at the end of their message, after the words below; the number is found again from those words. A
// folder named as an input is refused before the system is asked, in words of the reader's own.
int SystemErrorOf(std::string_view message) {
  constexpr std::string_view folder = ": is a folder, not a file";
  if (message.size() >= folder.size() && message.substr(message.size() - folder.size()) == folder)
    return EISDIR;
  constexpr std::string_view causes[] = {
      ": cannot be opened: ", ": cannot be read: ", ": cannot be written: "};
  bool fromSystem = false;
  for (std::string_view cause : causes)
    fromSystem = fromSystem || message.find(cause) != std::string_view::npos;
  if (!fromSystem)
    return 0;
  int found = 0;
  size_t foundLength = 0;
  for (int number = 1; number < 256; ++number) {
    const std::string_view reason = std::strerror(number);
    if (reason.size() > foundLength && message.size() > reason.size() + 2 &&
        message.substr(message.size() - reason.size()) == reason &&
        message.substr(message.size() - reason.size() - 2, 2) == ": ") {
      found = number;
      foundLength = reason.size();
    }
  }
  return found;
}

} // namespace

void RefuseFile(int32_t status, std::string message) {
  const int systemError = SystemErrorOf(message);
  throw Refusal{status, std::move(message), systemError};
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
