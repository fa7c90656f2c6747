// FuzzCase.h - one run of the Skin command as the fuzzer and the reliability checks see it: a scene
// for the reference host, the option, and the faults the host is to inject.
#ifndef VELDAMO_FUZZ_CASE_H
#define VELDAMO_FUZZ_CASE_H

#include <cstdint>

#include "refhost/RefHost.h"

namespace skinfuzz {

struct FuzzCase {
  refhost::SceneDescription scene;
  bool applyAxesRotation = false;
  uint64_t failAllocation = 0;   // the host's allocation number to fail, counted from 1; 0 = none
  bool failAllAfter = false;     // fail every allocation from failAllocation on
  bool failCylinder = false;     // the host refuses the cylinder
  bool messageBoxThrows = false; // the user interface's message box raises an exception once shown
};

} // namespace skinfuzz

#endif
