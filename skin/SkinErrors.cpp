// SkinErrors.cpp - error reporting and the release of a command's blocks.
#include "skin/SkinErrors.h"

#include "skin/SkinState.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

void ReportSkinError(SkinState& state, SkinHost& host, int32_t code) {
  state.LastErrorCode = code;
  const SkinMessage message = SkinMessageFor(code);
  // The blocks stay allocated while the box is open; they go back once the user has closed it.
  host.ShowMessage(message.text, message.kind);
  ReleaseSections(state, host);
}

void ReleaseSections(SkinState& state, SkinHost& host) {
  for (SectionRecord* record : state.SectionTable) {
    if (record && record->Vertices) {
      host.Free(record->Vertices);
      record->Vertices = nullptr;
    }
  }
  for (SectionRecord*& record : state.SectionTable) {
    if (record) {
      host.Free(record);
      record = nullptr;
    }
  }
  for (int32_t*& map : state.RingIndexMaps) {
    if (map) {
      host.Free(map);
      map = nullptr;
    }
  }
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin
