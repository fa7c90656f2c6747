// SkinMessages.cpp - the message table, the message handler and the conversion failure's text: one for
// every build of the skin builder, so that a handler installed once serves whichever runs.
#include "skin/SkinErrors.h"

namespace skin {

// Turns the builder's numeric codes into text and a kind, and hands messages to one installed
// handler. SkinMessageFor checks errNone first, then walks MessageTable, then falls back to the
// undefined-error text, so a code with no row still gets a message. Looking up a text and passing
// it on are separate steps: SkinMessageFor does not call the handler. The conversion failure has
// its own route, an exception whose what() carries the quoted input.
EConvertError::EConvertError(const std::string& text)
    : std::runtime_error("'" + text + "' は整数ではありません") {}

namespace {

struct MessageRow {
  int32_t code;
  const char* text;
};

// Codes -1 and -3 to -51 are the host's own error list and keep its prefix.
constexpr MessageRow MessageTable[] = {
    {-1, "tSX : Something generally went wrong."},
    {errNoMemory, "VLX : 07 - No memory available."},
    {-3, "tSX : Null pointer reference."},
    {-4, "tSX : Bad input data."},
    {-5, "tSX : General bad data format."},
    {-8, "tSX : User abort request."},
    {-10, "tSX : Still an error but was reported below."},
    {-11, "tSX : Feature unimplemented."},
    {-12, "tSX : Bad identifier on data or record."},
    {-13, "tSX : Correct file type but wrong version."},
    {-14, "tSX : Object not found."},
    {-15, "tSX : Data overflow for size of result."},
    {-16, "tSX : Value out of range"},
    {-18, "tSX : Subsystem improperly initialized."},
    {-50, "tSX : Error occurred in I/O"},
    {-51, "tSX : Error occurred in Windows"},
    {errNoObjectSelected, "VLX : 01 - No object selected."},
    {errUnsuitableObject, "VLX : 02 - This is unsuitable object for skin."},
    {errUnsuitableGrouping, "VLX : 03 - This is unsuitable grouping for skin."},
    {errVertexCountMismatch, "VLX : 04 - Each section must have the same number of vertices."},
    {errCylinderFailed, "VLX : 05 - Can not make cylinder primitive."},
    {errZAxisChanged, "VLX : 06 - Direction of Z Axis is changed. Can not use \"Apply Rotation of Axis\"."},
    {errOtherSkin, "VLX : 98 - Other error occurred in skin."},
};

constexpr const char* NoErrorText = "VLX : No error.";
constexpr const char* UndefinedErrorText = "VLX : 99 - Undefind error occurred.";

SkinMessageHandler CurrentHandler = nullptr;

} // namespace

SkinMessage SkinMessageFor(int32_t code) {
  if (code == errNone)
    return {NoErrorText, SkinMessageKind::Information};
  // The first row with the code wins, so a second row for the same code would never be reached.
  // The texts are string literals and stay valid after the call.
  for (const MessageRow& row : MessageTable)
    if (row.code == code)
      return {row.text, SkinMessageKind::Error};
  return {UndefinedErrorText, SkinMessageKind::Error};
}

void SetSkinMessageHandler(SkinMessageHandler handler) {
  CurrentHandler = handler;
}

// With no handler installed the message is dropped silently. The pointer goes on as given, so the
// text must live at least as long as the handler's call.
void PassToMessageHandler(const char* text, SkinMessageKind kind) {
  if (CurrentHandler)
    CurrentHandler(text, kind);
}

} // namespace skin
