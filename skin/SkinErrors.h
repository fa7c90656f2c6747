// SkinErrors.h - error codes, their messages, and the one way out of a failing step.
#ifndef VELDAMO_SKIN_ERRORS_H
#define VELDAMO_SKIN_ERRORS_H

#include <cstdint>

namespace skin {

enum : int32_t {
  errNone = 0,
  errNoMemory = -2,
  errNoObjectSelected = -1001,
  errUnsuitableObject = -1002,
  errUnsuitableGrouping = -1003,
  errVertexCountMismatch = -1004,
  errCylinderFailed = -1005,
  errZAxisChanged = -1006,
  errOtherSkin = -1999,
};

enum class SkinMessageKind { Information, Error };

struct SkinMessage {
  const char* text; // UTF-8, static storage
  SkinMessageKind kind;
};

// The message and box kind shown for a code; a code without a row of its own gets the "99" row.
SkinMessage SkinMessageFor(int32_t code);

// Shows a text in a modal box with one OK button and returns when the user has closed it. The user
// interface installs the handler; without one, nothing is shown.
using SkinMessageHandler = void (*)(const char* text, SkinMessageKind kind);
void SetSkinMessageHandler(SkinMessageHandler handler);
void ShowSkinMessage(const char* text, SkinMessageKind kind);

// Records the code in LastErrorCode, shows its message (waiting for the box to close), then releases
// the sections. The caller returns at once; every caller tests LastErrorCode after each step.
void ReportSkinError(int32_t code);

// Gives every section record, vertex buffer and index map back to the host and empties every slot.
// Changes nothing else; harmless when the tables are already empty.
void ReleaseSections();

} // namespace skin

#endif
