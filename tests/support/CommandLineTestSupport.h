// CommandLineTestSupport.h - what the tests that run tsxskin as a program share.
#ifndef VELDAMO_COMMAND_LINE_TEST_SUPPORT_H
#define VELDAMO_COMMAND_LINE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace clitest {

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A folder of its own for the running test's output files, below `base`.
inline std::filesystem::path TestOutputDir(const char* base) {
  const std::filesystem::path dir =
      std::filesystem::path(base) / testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(dir);
  return dir;
}

// The exit status of a program run through std::system, -1 when it did not exit by itself.
inline int ExitStatus(int raw) {
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace clitest

#endif
