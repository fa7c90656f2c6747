// SkinErrors.cpp - error reporting and the release of a command's blocks.
#include "skin/SkinErrors.h"

#include "skin/SkinState.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

void ReportSkinError(int32_t code) {
  LastErrorCode = code;
  const SkinMessage message = SkinMessageFor(code);
  // The blocks stay allocated while the box is open; they go back once the user has closed it.
  PassToMessageHandler(message.text, message.kind);
  ReleaseSections();
}

void ReleaseSections() {
  for (SectionRecord* record : SectionTable) {
    if (record && record->Vertices) {
      tsxFree(record->Vertices);
      record->Vertices = nullptr;
    }
  }
  for (SectionRecord*& record : SectionTable) {
    if (record) {
      tsxFree(record);
      record = nullptr;
    }
  }
  for (int32_t*& map : RingIndexMaps) {
    if (map) {
      tsxFree(map);
      map = nullptr;
    }
  }
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin
