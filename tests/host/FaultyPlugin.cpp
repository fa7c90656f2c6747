// FaultyPlugin.tsx: a plug-in whose entry points break, for the host's handling of faults. Its left click
// writes through a null pointer and its right click raises a structured exception of its own; its
// record and its deactivation are well behaved. ThrowingPlugin.tsx throws a C++ exception out of its left
// click instead. RuleBreakingPlugin.tsx raises nothing but breaks the host's rules: its left click gives a
// block back twice, its right click asks about a handle the host never gave. MissingEntryPlugin.tsx is the
// same code as FaultyPlugin.tsx without tsxOnRightClick among its exports.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#ifdef VELDAMO_RULE_BREAKING_PLUGIN
#include "tsxapi/TsxApi.h"
#endif

extern "C" {

void __cdecl tsxGetData(char* info, uint32_t) {
#if defined(VELDAMO_THROWING_PLUGIN)
  std::strcpy(info, "THROWING");
#elif defined(VELDAMO_RULE_BREAKING_PLUGIN)
  std::strcpy(info, "RULE BREAKER");
#else
  std::strcpy(info, "FAULTY");
#endif
  std::strcpy(info + 32, "Host tests");
  const uint16_t ids[2] = {101, 1}; // neither resource exists: the host does without them
  std::memcpy(info + 96, ids, sizeof ids);
}

int32_t __cdecl tsxOnLeftClick() {
#if defined(VELDAMO_THROWING_PLUGIN)
  throw std::runtime_error("thrown out of tsxOnLeftClick");
#elif defined(VELDAMO_RULE_BREAKING_PLUGIN)
  void* block = tsxMalloc(16);
  tsxFree(block);
  tsxFree(block);
  return 0;
#else
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
#endif
}

void __cdecl tsxDeactivate() {}

void __cdecl tsxOnRightClick() {
#ifdef VELDAMO_RULE_BREAKING_PLUGIN
  constexpr TsxHandle NeverGiven = 0x7EADBEEF;
  tsxSobjGetType(NeverGiven);
#else
  RaiseException(0xE0000001, 0, 0, nullptr);
#endif
}

} // extern "C"
