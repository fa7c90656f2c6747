// SkinBuilds.h - the entries of one build of the skin builder, by which the dispatcher of the 32-bit
// Windows plug-in (SkinBuilds.cpp) hands each public call to the chosen build.
#ifndef VELDAMO_SKIN_BUILDS_H
#define VELDAMO_SKIN_BUILDS_H

#include "skin/SkinCommand.h"

namespace skin {

// One build's functions of SkinCommand.h that the plug-in calls (those on the process-wide state); the
// types are those of the public declarations, so a build whose functions drifted from them does not
// compile: no overload of the build would match.
struct SkinBuildEntries {
  void (*buildSkin)(bool ApplyAxesRotation);
  int32_t (*quantizeFloatChecked)(float x);
  CommandStateView (*commandState)();
  CapturedSection (*capturedSectionAt)(int n);
  bool (*sectionTablesEmpty)();
  std::vector<int32_t> (*mapRingStarts)(TsxHandle skinObject);
  int32_t (*sectionRecordBytes)();
  AxesTurn (*turnAgainstAxes)(const Transform3f& vertexTransform, const Vector3f axesOrientation[3],
                              Vector3f* ring, int32_t count, Vector3f* reference);
};

// Each build defines its own table (SkinBuildEntries.cpp, compiled with the build).
inline namespace sse2 {
extern const SkinBuildEntries ThisBuild;
}
inline namespace x87 {
extern const SkinBuildEntries ThisBuild;
}

} // namespace skin

#endif
