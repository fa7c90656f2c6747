// Boundary.h - what every function of the C interface does on its way in and out: the refusal of a bad
// argument, the message of the last failure on this thread, and no C++ exception crossing into the
// caller. Private to capi/.
#ifndef VELDAMO_CAPI_BOUNDARY_H
#define VELDAMO_CAPI_BOUNDARY_H

#include <cstdint>
#include <string>
#include <utility>

#include "capi/veldamo_skin.h"
#include "scenefile/SceneFile.h"

namespace capi {

// Thrown inside the library to refuse a call: the status and the message the caller gets, and the
// system's error number when the system refused to read or write a file (0 otherwise).
struct Refusal {
  int32_t status;
  std::string message;
  int systemError = 0;
};

[[noreturn]] inline void Refuse(int32_t status, std::string message) {
  throw Refusal{status, std::move(message)};
}

// Refuses a file that could not be read or written (VS_ERR_READ, VS_ERR_WRITE) with the reader's or the
// writer's message, and the system's error number it carries (0 when the system did not refuse).
[[noreturn]] void RefuseFile(int32_t status, const scenefile::FileError& error);

// Refuses a null pointer argument, naming it.
inline void RequirePointer(const void* pointer, const char* argument) {
  if (pointer == nullptr)
    Refuse(VS_ERR_NULL_ARGUMENT, std::string(argument) + " is a null pointer");
}

// Records `message` (and `systemError`, 0 for none) as this thread's last failure and gives `status`.
int32_t Fail(int32_t status, const char* message, int systemError = 0) noexcept;

// Runs `body`; a Refusal, a failed allocation or any other exception becomes a status and this thread's
// message. `body` gives VS_OK. It holds what it works on itself (Registry.h): there is no lock of the
// library as a whole.
template <class Body> int32_t Guarded(Body&& body) noexcept {
  try {
    body();
    return VS_OK;
  } catch (const Refusal& refusal) {
    return Fail(refusal.status, refusal.message.c_str(), refusal.systemError);
  } catch (const std::bad_alloc&) {
    return Fail(VS_ERR_NO_MEMORY, "out of memory");
  } catch (const std::exception& fault) {
    return Fail(VS_ERR_INTERNAL, fault.what());
  } catch (...) {
    return Fail(VS_ERR_INTERNAL, "an unknown fault inside the library");
  }
}

} // namespace capi

#endif
