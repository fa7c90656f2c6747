/*
 * Detects the first access to a loaded module's .sse2 section by means of page protection. The
 * watch's constructor finds the section, publishes its range in the globals, installs the
 * exception handler and then takes access away. The handler marks the range as entered and
 * restores access, and Entered() reads that mark. The destructor restores the pages itself only
 * when no access has been noted. The remaining functions and ScopedEnvironmentValue deal with the
 * processor and the environment switch.
 */
#include "tests/windows/Sse2CodeWatch.h"

#include <atomic>
#include <cstring>

namespace {

// The watched range, and whether it was entered; the exception handler reads them on any thread.
std::atomic<char*> WatchedBegin{nullptr};
std::atomic<size_t> WatchedSize{0};
std::atomic<DWORD> RestoredProtection{0};
std::atomic<bool> WatchedEntered{false};

LONG CALLBACK OnException(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  // ExceptionInformation[1] is read below, so a record with fewer than two parameters is passed
  // on.
  if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record.NumberParameters < 2)
    return EXCEPTION_CONTINUE_SEARCH;
  // The address whose access failed: the instruction's own for an execution.
  char* address = reinterpret_cast<char*>(record.ExceptionInformation[1]);
  char* begin = WatchedBegin.load();
  if (!begin || address < begin || address >= begin + WatchedSize.load())
    return EXCEPTION_CONTINUE_SEARCH;
  WatchedEntered = true;
  DWORD previous = 0;
  if (!VirtualProtect(begin, WatchedSize.load(), RestoredProtection.load(), &previous))
    return EXCEPTION_CONTINUE_SEARCH;
  return EXCEPTION_CONTINUE_EXECUTION; // the faulting instruction runs again, now with access
}

} // namespace

bool ProcessorHasSse2() {
  return IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != 0;
}

bool X87BuildForcedByEnvironment() {
  char value[2];
  // A value that fits returns its length without the terminator, so "1" gives 1; "11" gives 3, the
  // buffer size it needs.
  return GetEnvironmentVariableA(ForceX87Switch, value, sizeof value) == 1 && value[0] == '1';
}

Sse2CodeWatch::Sse2CodeWatch(HMODULE module) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    // The comparison takes in the terminator, so a longer name such as ".sse2x" does not match.
    if (std::strncmp(reinterpret_cast<const char*>(section->Name), ".sse2", IMAGE_SIZEOF_SHORT_NAME) != 0)
      continue;
    begin_ = base + section->VirtualAddress;
    size_ = section->Misc.VirtualSize;
  }
  if (!begin_ || size_ == 0)
    return;
  WatchedEntered = false;
  WatchedBegin = static_cast<char*>(begin_);
  WatchedSize = size_;
  handler_ = AddVectoredExceptionHandler(1, OnException);
  // Without a handler the pages are left alone, since a fault on them would go unanswered.
  if (!handler_ || !VirtualProtect(begin_, size_, PAGE_NOACCESS, &protection_))
    return;
  RestoredProtection = protection_;
  watching_ = true;
}

Sse2CodeWatch::~Sse2CodeWatch() {
  if (watching_ && !WatchedEntered) {
    DWORD previous = 0;
    VirtualProtect(begin_, size_, protection_, &previous);
  }
  if (handler_)
    RemoveVectoredExceptionHandler(handler_);
  WatchedBegin = nullptr;
  WatchedSize = 0;
}

bool Sse2CodeWatch::Entered() const {
  return WatchedEntered;
}

ScopedEnvironmentValue::ScopedEnvironmentValue(const char* name, const char* value) : name_(name) {
  // Read before the variable is overwritten, so that the destructor can put it back.
  const DWORD length = GetEnvironmentVariableA(name, earlier_, sizeof earlier_);
  hadValue_ = length > 0 && length < sizeof earlier_;
  SetEnvironmentVariableA(name, value);
}

ScopedEnvironmentValue::~ScopedEnvironmentValue() {
  SetEnvironmentVariableA(name_, hadValue_ ? earlier_ : nullptr);
}
