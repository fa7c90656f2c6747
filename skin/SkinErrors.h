// SkinErrors.h - showing messages (one handler for every build, SkinMessages.cpp), and the one way out
// of a failing step. The codes and their messages are public (SkinCommand.h).
#ifndef VELDAMO_SKIN_ERRORS_H
#define VELDAMO_SKIN_ERRORS_H

#include <cstdint>

#include "skin/SkinCommand.h"

namespace skin {

// Hands a text to the installed message handler (SetSkinMessageHandler), the user interface's
// ShowSkinMessage; nothing without one.
void PassToMessageHandler(const char* text, SkinMessageKind kind);

VELDAMO_SKIN_BUILD_NAMESPACE

// Records the code in the state's LastErrorCode, shows its message through the host (waiting for the
// box to close), then releases the sections. The caller returns at once; every caller tests
// LastErrorCode after each step.
void ReportSkinError(SkinState& state, SkinHost& host, int32_t code);

// Gives every section record, vertex buffer and index map of the state back to the host and empties
// every slot. Changes nothing else; harmless when the tables are already empty.
void ReleaseSections(SkinState& state, SkinHost& host);

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin

#endif
