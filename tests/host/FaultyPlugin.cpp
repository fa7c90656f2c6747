// FaultyPlugin.tsx: a plug-in whose entry points break, for the host's handling of faults. Its left click
// writes through a null pointer and its right click raises a structured exception of its own; its
// record and its deactivation are well behaved. MissingEntryPlugin.tsx is the same code without
// tsxOnRightClick among its exports.
#include <windows.h>

#include <cstdint>
#include <cstring>

extern "C" {

void __cdecl tsxGetData(char* info, uint32_t) {
  std::strcpy(info, "FAULTY");
  std::strcpy(info + 32, "Host tests");
  const uint16_t ids[2] = {101, 1}; // neither resource exists: the host does without them
  std::memcpy(info + 96, ids, sizeof ids);
}

int32_t __cdecl tsxOnLeftClick() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}

void __cdecl tsxDeactivate() {}

void __cdecl tsxOnRightClick() {
  RaiseException(0xE0000001, 0, 0, nullptr);
}

} // extern "C"
