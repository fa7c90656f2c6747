// VersionApi.cpp - the library's versions, the check a caller makes at start, and the names of statuses.
#include <cstdio>

#include "capi/Boundary.h"

extern "C" {

// The macro is expanded when the library is compiled, so a caller can compare this value with the
// one in its own header.
uint32_t vs_abi_version(void) {
  return VS_ABI_VERSION;
}

const char* vs_version_string(void) {
  return VS_VERSION_STRING;
}

uint32_t vs_version_number(void) {
  return VS_VERSION_NUMBER;
}

// Only an exact match passes: a library with a higher ABI version is refused just like one with a
// lower.
int32_t vs_check_version(uint32_t abi_version) {
  if (abi_version == VS_ABI_VERSION)
    return VS_OK;
  char message[200];
  // The casts match %lu whatever type uint32_t is on the platform; snprintf cuts the text at the
  // buffer's size and still terminates it.
  std::snprintf(message, sizeof message,
                "the program was built against veldamo_skin ABI version %lu, but this library (%s) has ABI "
                "version %lu",
                static_cast<unsigned long>(abi_version), VS_VERSION_STRING,
                static_cast<unsigned long>(VS_ABI_VERSION));
  return capi::Fail(VS_ERR_VERSION, message);
}

// A status added to the header's enum needs a case here too, or it falls to the default.
const char* vs_status_name(int32_t status) {
  switch (status) {
  case VS_OK:
    return "VS_OK";
  case VS_ERR_NULL_ARGUMENT:
    return "VS_ERR_NULL_ARGUMENT";
  case VS_ERR_INVALID_ARGUMENT:
    return "VS_ERR_INVALID_ARGUMENT";
  case VS_ERR_LIMIT:
    return "VS_ERR_LIMIT";
  case VS_ERR_BAD_HANDLE:
    return "VS_ERR_BAD_HANDLE";
  case VS_ERR_READ:
    return "VS_ERR_READ";
  case VS_ERR_WRITE:
    return "VS_ERR_WRITE";
  case VS_ERR_NO_MEMORY:
    return "VS_ERR_NO_MEMORY";
  case VS_ERR_NO_SKIN:
    return "VS_ERR_NO_SKIN";
  case VS_ERR_VERSION:
    return "VS_ERR_VERSION";
  case VS_ERR_INTERNAL:
    return "VS_ERR_INTERNAL";
  case VS_ERR_NOT_FOUND:
    return "VS_ERR_NOT_FOUND";
  // Also reached by negative values, such as the command's error code -1001.
  default:
    return "unknown status";
  }
}

} // extern "C"
