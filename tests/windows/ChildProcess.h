// ChildProcess.h - scenarios that must end their own process, run in a second copy of this program.
#ifndef VELDAMO_TESTS_WINDOWS_CHILD_PROCESS_H
#define VELDAMO_TESTS_WINDOWS_CHILD_PROCESS_H

#include <string>

#include <windows.h>

// The command line switch that makes this program run a scenario instead of the tests.
inline constexpr char ScenarioSwitch[] = "--scenario=";

// Runs this program with `scenario` and gives its exit code (or ~0u when it could not be started).
DWORD RunScenarioProcess(const std::string& scenario);

// Runs the scenario named on the command line, when there is one; gives its exit code in `exitCode`.
bool RunScenarioFromCommandLine(int argc, char** argv, int& exitCode);

#endif
