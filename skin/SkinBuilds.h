// SkinBuilds.h - the entries of one build of the skin builder, by which the dispatcher of the 32-bit
// Windows plug-in (SkinBuilds.cpp) hands each public call to the chosen build.
#ifndef VELDAMO_SKIN_BUILDS_H
#define VELDAMO_SKIN_BUILDS_H

#include "skin/SkinCommand.h"

namespace skin {

// One build's functions of SkinCommand.h; the types are those of the public declarations, so a build
// whose functions drifted from them does not compile.
struct SkinBuildEntries {
  decltype(&BuildSkin) buildSkin;
  decltype(&QuantizeFloatChecked) quantizeFloatChecked;
  decltype(&CommandState) commandState;
  decltype(&CapturedSectionAt) capturedSectionAt;
  decltype(&SectionTablesEmpty) sectionTablesEmpty;
  decltype(&MapRingStarts) mapRingStarts;
  decltype(&SectionRecordBytes) sectionRecordBytes;
  decltype(&TurnAgainstAxes) turnAgainstAxes;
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
