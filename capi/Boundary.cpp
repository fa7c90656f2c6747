// Boundary.cpp - the library's lock and each thread's last error message.
#include "capi/Boundary.h"

#include <cstring>

#if defined(_WIN32)
// The Windows build's runtime uses the win32 thread model, which has no std::mutex: the lock is Windows's
// own slim reader/writer lock, statically initialised, taken exclusively.
#include <windows.h>
#else
#include <mutex>
#endif

namespace capi {

namespace {

#if defined(_WIN32)
SRWLOCK Lock = SRWLOCK_INIT;
#else
std::mutex Lock;
#endif

// A plain array, so that no thread's exit has anything to destroy: long messages are cut.
constexpr size_t MessageCapacity = 2048;
thread_local char LastMessage[MessageCapacity];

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

int32_t Fail(int32_t status, const char* message) noexcept {
  const size_t length = FittingLength(message);
  std::memcpy(LastMessage, message, length);
  LastMessage[length] = '\0';
  return status;
}

LibraryLock::LibraryLock() {
#if defined(_WIN32)
  AcquireSRWLockExclusive(&Lock);
#else
  Lock.lock();
#endif
}

LibraryLock::~LibraryLock() {
#if defined(_WIN32)
  ReleaseSRWLockExclusive(&Lock);
#else
  Lock.unlock();
#endif
}

} // namespace capi

extern "C" {

const char* vs_last_error(void) {
  return capi::LastMessage;
}

} // extern "C"
