// SkinBuilds.cpp - the dispatcher of the 32-bit Windows plug-in: the public functions of the skin
// builder, each handing its call to the build chosen at load.
//
// Compiled for a plain i686 with x87 math, as is everything of the plug-in outside the SSE2 build, so
// that a processor without SSE2 runs it (and the x87 build) and never meets an SSE2 instruction.
#include "skin/SkinBuilds.h"

#include <cpuid.h>

namespace skin {

namespace {

// Constant-initialised: in place before any code of the library runs.
const SkinBuildEntries* Chosen = &x87::ThisBuild;

} // namespace

bool ProcessorHasSse2() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // False where CPUID itself is missing (the i386 and early i486) or has no leaf 1.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
    return false;
  return (edx & bit_SSE2) != 0;
}

void SelectSkinBuild(SkinBuild build) {
  Chosen = build == SkinBuild::Sse2 ? &sse2::ThisBuild : &x87::ThisBuild;
}

SkinBuild SelectedSkinBuild() {
  return Chosen == &sse2::ThisBuild ? SkinBuild::Sse2 : SkinBuild::X87;
}

void BuildSkin(bool ApplyAxesRotation) {
  Chosen->buildSkin(ApplyAxesRotation);
}

int32_t QuantizeFloatChecked(float x) {
  return Chosen->quantizeFloatChecked(x);
}

CommandStateView CommandState() {
  return Chosen->commandState();
}

CapturedSection CapturedSectionAt(int n) {
  return Chosen->capturedSectionAt(n);
}

bool SectionTablesEmpty() {
  return Chosen->sectionTablesEmpty();
}

std::vector<int32_t> MapRingStarts(TsxHandle skinObject) {
  return Chosen->mapRingStarts(skinObject);
}

int32_t SectionRecordBytes() {
  return Chosen->sectionRecordBytes();
}

AxesTurn TurnAgainstAxes(const Transform3f& vertexTransform, const Vector3f axesOrientation[3],
                         Vector3f* ring, int32_t count, Vector3f* reference) {
  return Chosen->turnAgainstAxes(vertexTransform, axesOrientation, ring, count, reference);
}

} // namespace skin
