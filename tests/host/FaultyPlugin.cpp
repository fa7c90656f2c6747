// FaultyPlugin.tsx: a plug-in whose entry points break, for the host's handling of faults. Its left click
// writes through a null pointer and its right click raises a structured exception of its own; its
// record and its deactivation are well behaved. ThrowingPlugin.tsx throws a C++ exception out of its left
// click instead. MissingEntryPlugin.tsx is the same code without tsxOnRightClick among its exports.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

extern "C" {

void __cdecl tsxGetData(char* info, uint32_t) {
#ifdef VELDAMO_THROWING_PLUGIN
  std::strcpy(info, "THROWING");
#else
  std::strcpy(info, "FAULTY");
#endif
  std::strcpy(info + 32, "Host tests");
  const uint16_t ids[2] = {101, 1}; // neither resource exists: the host does without them
  std::memcpy(info + 96, ids, sizeof ids);
}

int32_t __cdecl tsxOnLeftClick() {
#ifdef VELDAMO_THROWING_PLUGIN
  throw std::runtime_error("thrown out of tsxOnLeftClick");
#else
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
#endif
}

void __cdecl tsxDeactivate() {}

void __cdecl tsxOnRightClick() {
  RaiseException(0xE0000001, 0, 0, nullptr);
}

} // extern "C"
