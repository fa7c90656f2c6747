// SkinState.cpp - the read-only views of a command's state.
#include "skin/SkinState.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

CommandStateView CommandState(const SkinState& state) {
  return {state.LastErrorCode, state.SectionCount, state.RingVertexCount, state.SkinObject,
          state.RingStartInSkin};
}

CapturedSection CapturedSectionAt(const SkinState& state, int n) {
  // The bounds are tested before the slot is read; a released section's null slot gives the same
  // empty result.
  if (n < 0 || n >= state.SectionCount || !state.SectionTable[n])
    return {};
  return {state.SectionTable[n]->StartIndex, state.SectionTable[n]->Vertices};
}

bool SectionTablesEmpty(const SkinState& state) {
  // Scans every slot, because a release empties the tables but leaves SectionCount unchanged.
  for (int i = 0; i < MaxSections; ++i)
    if (state.SectionTable[i] || state.RingIndexMaps[i])
      return false;
  return true;
}

int32_t SectionRecordBytes() {
  // Counts the Vertices pointer, not the separately allocated buffer.
  return int32_t(sizeof(SectionRecord));
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin
