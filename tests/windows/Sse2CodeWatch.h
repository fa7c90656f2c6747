// Sse2CodeWatch.h - whether the plug-in enters the code of its skin builder's SSE2 build.
//
// The plug-in keeps that code in a section of its own, ".sse2". A watch makes the section's pages
// inaccessible; the first entry into them then faults, and the watch records it, gives the pages their
// access back and lets the program go on. So a command run under a watch shows which build ran it.
#ifndef VELDAMO_TESTS_WINDOWS_SSE2_CODE_WATCH_H
#define VELDAMO_TESTS_WINDOWS_SSE2_CODE_WATCH_H

#include <cstddef>

#include <windows.h>

// The name of the switch that forces the x87 build, read by the plug-in when it is loaded.
inline constexpr char ForceX87Switch[] = "VELDAMO_FORCE_X87";

// True when this processor runs SSE2, as Windows reports it (not by the plug-in's own test).
bool ProcessorHasSse2();
// True when the switch, as the process's environment holds it now, forces the x87 build.
bool X87BuildForcedByEnvironment();

class Sse2CodeWatch {
public:
  // Watches the .sse2 section of the loaded plug-in `module`. One watch at a time.
  explicit Sse2CodeWatch(HMODULE module);
  ~Sse2CodeWatch();
  Sse2CodeWatch(const Sse2CodeWatch&) = delete;
  Sse2CodeWatch& operator=(const Sse2CodeWatch&) = delete;

  // The module has the section and its pages were made inaccessible.
  bool Watching() const { return watching_; }
  // Code in the section ran (or was read) since the watch began.
  bool Entered() const;
  size_t SectionBytes() const { return size_; }

private:
  void* begin_ = nullptr;
  size_t size_ = 0;
  DWORD protection_ = 0;
  void* handler_ = nullptr;
  bool watching_ = false;
};

// Sets an environment variable of this process for as long as it lives (nullptr: unset), then puts
// the earlier value back.
class ScopedEnvironmentValue {
public:
  ScopedEnvironmentValue(const char* name, const char* value);
  ~ScopedEnvironmentValue();
  ScopedEnvironmentValue(const ScopedEnvironmentValue&) = delete;
  ScopedEnvironmentValue& operator=(const ScopedEnvironmentValue&) = delete;

private:
  const char* name_;
  bool hadValue_ = false;
  char earlier_[256] = {};
};

#endif
