/*
 * Runs a scenario in a second copy of the current executable and, inside that copy, picks the
 * scenario from the arguments. RunScenarioProcess writes the switch that
 * RunScenarioFromCommandLine looks for, waits without limit and passes on the exit code.
 */
#include "tests/windows/ChildProcess.h"

#include <cstring>
#include <vector>

#include "refhost/win32/RefHostHooks.h"
#include "tests/windows/Plugin.h"

namespace {

// The process ends with the plug-in loaded and both windows open, as when the user quits the host
// with the tool windows open: the library's finalisation must leave the windows alone.
int ExitWithWindowsOpen() {
  if (!refhostCreateMainView())
    return 10;
  Plugin plugin;
  if (!plugin.Load())
    return 11;
  plugin.OnLeftClick();
  plugin.OnRightClick();
  // ExitProcess does not unwind the stack, so the destructor of `plugin` never runs here. Codes 10
  // and 11 above tell which setup step failed.
  ExitProcess(0);
}

} // namespace

DWORD RunScenarioProcess(const std::string& scenario) {
  std::vector<wchar_t> self(MAX_PATH * 4);
  GetModuleFileNameW(nullptr, self.data(), DWORD(self.size()));
  // Kept non-const because CreateProcessW may write into the command line it is given.
  std::wstring commandLine = L"\"" + std::wstring(self.data()) + L"\" " +
                             std::wstring(ScenarioSwitch, ScenarioSwitch + std::strlen(ScenarioSwitch)) +
                             std::wstring(scenario.begin(), scenario.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return ~0u;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = ~0u;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exitCode;
}

bool RunScenarioFromCommandLine(int argc, char** argv, int& exitCode) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], ScenarioSwitch, std::strlen(ScenarioSwitch)) != 0)
      continue;
    const std::string scenario = argv[i] + std::strlen(ScenarioSwitch);
    // An unknown scenario name ends with 2.
    exitCode = scenario == "exit-with-windows-open" ? ExitWithWindowsOpen() : 2;
    return true;
  }
  return false;
}
