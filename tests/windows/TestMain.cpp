// The Windows test program: GoogleTest, or one scenario of ChildProcess.h when asked for one.
#include <gtest/gtest.h>

#include "tests/windows/ChildProcess.h"

int main(int argc, char** argv) {
  int exitCode = 0;
  if (RunScenarioFromCommandLine(argc, argv, exitCode))
    return exitCode;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
