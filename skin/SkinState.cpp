// SkinState.cpp - the skin builder's static storage; zero (or none) when the library is loaded.
#include "skin/SkinState.h"

namespace skin {

// Defines the tables and scalars that a Skin command works on, with small read-only views of them
// for callers outside. As all of it is static, one command's values stay readable until something
// overwrites them.
VELDAMO_SKIN_BUILD_NAMESPACE

SectionRecord* SectionTable[MaxSections] = {};
int32_t* RingIndexMaps[MaxSections] = {};
int32_t RingStartInSkin[MaxSections] = {};
uint16_t SectionCount = 0;
uint16_t RingVertexCount = 0;
TsxHandle SelectedGroup = 0;
TsxHandle SkinObject = 0;
int32_t LastErrorCode = 0;
float CylinderHeight = 0.0f;
float CylinderRadius = 0.0f;
Vector3f GroupAxesPosition = {};
Vector3f GroupAxesOrientation[3] = {};

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

CommandStateView CommandState() {
  return {LastErrorCode, SectionCount, RingVertexCount, SkinObject, RingStartInSkin};
}

// An index outside the count, or an empty slot, gives an empty view. The vertex pointer is
// borrowed from the record.
CapturedSection CapturedSectionAt(int n) {
  if (n < 0 || n >= SectionCount || !SectionTable[n])
    return {};
  return {SectionTable[n]->StartIndex, SectionTable[n]->Vertices};
}

// Looks at all MaxSections slots, not just SectionCount, so a block left behind after the count is
// reset still shows.
bool SectionTablesEmpty() {
  for (int i = 0; i < MaxSections; ++i)
    if (SectionTable[i] || RingIndexMaps[i])
      return false;
  return true;
}

int32_t SectionRecordBytes() {
  return int32_t(sizeof(SectionRecord));
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin
