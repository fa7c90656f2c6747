#include "host/ExceptionGuard.h"

#include <csetjmp>
#include <csignal>
#include <cstdio>

namespace tsxhost {

namespace {

// On i686 a handler is a record on the stack chained from fs:0. The guard's record is the outermost of
// the call, so every handler inside the plug-in and the system sees an exception first; only one that
// nobody handles reaches it, and it jumps back to the guard (the C runtime's longjmp unwinds the records
// above it).

struct ExceptionRegistration {
  ExceptionRegistration* previous;
  void* handler;
};

struct GuardState {
  std::jmp_buf* jump = nullptr;
  DWORD code = 0;
  void* address = nullptr;
  bool aborted = false;
};
GuardState Guard; // one user-interface thread, and guards do not nest across threads

EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
  if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0 ||
      Guard.jump == nullptr) {
    return ExceptionContinueSearch;
  }
  Guard.code = record->ExceptionCode;
  Guard.address = record->ExceptionAddress;
  std::longjmp(*Guard.jump, 1);
}

// A C++ exception that leaves the plug-in is not a structured exception in the i686 build: its runtime
// unwinds with DWARF tables, finds no handler beyond the plug-in's own frames, and calls std::terminate,
// which ends in the C runtime's abort. The C runtime (msvcrt.dll) is shared with the host, so its SIGABRT
// handler is the host's, and it jumps back to the guard instead of ending the process.
void AbortHandler(int) {
  if (Guard.jump != nullptr) {
    Guard.aborted = true;
    std::longjmp(*Guard.jump, 1);
  }
}

const wchar_t* ExceptionName(DWORD code) {
  switch (code) {
  case EXCEPTION_ACCESS_VIOLATION:
    return L"access violation";
  case EXCEPTION_INT_DIVIDE_BY_ZERO:
    return L"integer division by zero";
  case EXCEPTION_ILLEGAL_INSTRUCTION:
    return L"illegal instruction";
  case EXCEPTION_PRIV_INSTRUCTION:
    return L"privileged instruction";
  case EXCEPTION_STACK_OVERFLOW:
    return L"stack overflow";
  case EXCEPTION_FLT_DIVIDE_BY_ZERO:
  case EXCEPTION_FLT_INVALID_OPERATION:
  case EXCEPTION_FLT_OVERFLOW:
  case EXCEPTION_FLT_UNDERFLOW:
  case EXCEPTION_FLT_INEXACT_RESULT:
  case EXCEPTION_FLT_DENORMAL_OPERAND:
  case EXCEPTION_FLT_STACK_CHECK:
    return L"floating-point fault";
  case 0xE06D7363: // a C++ exception of the Microsoft runtime
    return L"C++ exception";
  }
  return L"exception";
}

} // namespace

bool CallGuarded(void (*call)(void*), void* context, const wchar_t* what, std::wstring& error) {
  ExceptionRegistration registration{nullptr, reinterpret_cast<void*>(&GuardHandler)};
  std::jmp_buf jump;
  std::jmp_buf* const outer = Guard.jump;
  __asm__ __volatile__("movl %%fs:0, %0" : "=r"(registration.previous));
  __asm__ __volatile__("movl %0, %%fs:0" : : "r"(&registration) : "memory");
  volatile bool faulted = false;
  Guard.aborted = false;
  void (*const previousAbort)(int) = std::signal(SIGABRT, &AbortHandler);
  if (setjmp(jump) == 0) {
    Guard.jump = &jump;
    call(context);
  } else {
    faulted = true;
  }
  Guard.jump = outer;
  std::signal(SIGABRT, previousAbort);
  __asm__ __volatile__("movl %0, %%fs:0" : : "r"(registration.previous) : "memory");
  if (faulted && Guard.aborted) {
    error = std::wstring(what) +
            L" raised a C++ exception that the plug-in did not catch (its runtime called abort); "
            L"the call was abandoned.";
    return false;
  }
  if (faulted) {
    wchar_t text[256];
    std::swprintf(text, 256, L"%ls raised %ls 0x%08lX at address %p; the call was abandoned.", what,
                  ExceptionName(Guard.code), static_cast<unsigned long>(Guard.code), Guard.address);
    error = text;
    return false;
  }
  return true;
}

} // namespace tsxhost
