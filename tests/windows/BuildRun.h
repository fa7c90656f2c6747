// BuildRun.h - one build of the skin builder running the Skin command on the scene of tsxapi.dll, what
// it left, and how far two such outcomes lie apart.
#ifndef VELDAMO_TESTS_WINDOWS_BUILD_RUN_H
#define VELDAMO_TESTS_WINDOWS_BUILD_RUN_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "skin/SkinCommand.h"

struct BuildOutcome {
  int32_t lastErrorCode = 0;
  std::string conversionFailure;       // its message; empty when there was none
  std::vector<uint16_t> startVertices; // of every section captured before the cylinder is asked for
  std::vector<int32_t> startPositions; // of every ring in the skin, when one was made
  std::vector<Vector3f> vertices;      // of the skin, when one was made
  std::vector<int32_t> faceSizes, corners;
};

// Loads the scene into tsxapi.dll afresh (a command adds to it).
using SceneLoad = std::function<void()>;

// Runs the command twice with `build` under the x87 control word `controlWord`: once with the host's
// cylinder failing, so that the message handler sees every captured section's start vertex, and once to
// its end.
BuildOutcome RunBuild(skin::SkinBuild build, uint16_t controlWord, const SceneLoad& load,
                      bool applyAxesRotation);

struct BuildDistance {
  bool sameEnding = true; // the same error code and conversion failure
  int startVertices = 0;  // sections whose start vertex differs (or that only one of them captured)
  int startPositions = 0; // rings whose start position differs
  bool sameFaces = true;
  int verticesNotSameBits = 0; // skin vertices not equal bit for bit
  uint32_t largestUlps = 0;    // the largest difference of a coordinate, in units in the last place
  bool None() const {
    return sameEnding && startVertices == 0 && startPositions == 0 && sameFaces && verticesNotSameBits == 0;
  }
};
BuildDistance Distance(const BuildOutcome& a, const BuildOutcome& b);

// Units in the last place between two floats: the count of floats from one to the other (0 for -0 and
// +0; the largest value when only one is NaN, or they are NaNs of other bits).
uint32_t UlpsBetween(float a, float b);

#endif
