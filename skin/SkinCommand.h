// SkinCommand.h - the skin builder's face: the Skin command (selected group -> one new skin object in
// the host's scene), its error codes and messages, the conversion failure, a read-only view of the
// command's state, and the axes turn of the capture. The only header of skin/ that other folders use.
#ifndef VELDAMO_SKIN_COMMAND_H
#define VELDAMO_SKIN_COMMAND_H

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tsxapi/TsxApi.h"

namespace skin {

// --- The command ------------------------------------------------------------------------------------

// Runs one Skin command to its end. Its outcome is a new object in the host's scene, or one reported
// error (message shown, code in the state's lastErrorCode). May throw EConvertError, or pass on what
// the message handler throws, after giving every block of the command back to the host.
void BuildSkin(bool ApplyAxesRotation);

// --- Error codes and messages -----------------------------------------------------------------------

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

// --- The conversion failure -------------------------------------------------------------------------

// A value whose key does not fit a signed 32-bit integer. Its message (UTF-8) is
// "'TEXT' は整数ではありません", TEXT being the rounded product as decimal digits, or INF, -INF, NAN.
class EConvertError : public std::runtime_error {
public:
  explicit EConvertError(const std::string& text);
};

// The key every choice of a vertex compares: the signed 32-bit integer nearest to x * 10000, halves
// away from zero. Throws EConvertError when the result does not fit, or when x * 10000 is not finite.
int32_t QuantizeFloatChecked(float x);

// --- The command's state, read only -----------------------------------------------------------------

inline constexpr int MaxSections = 1001;     // sections one command holds at most
inline constexpr int MaxRingVertices = 1001; // vertices of one ring at most

// The point far up the Y axis from which start vertices and start positions are chosen.
inline constexpr Vector3f RingReferencePoint = {0.0f, 50000.0f, 0.0f};

// What the last command left, or (read from a message handler) what stands while its message is shown.
struct CommandStateView {
  int32_t lastErrorCode = 0;
  uint16_t sectionCount = 0;
  uint16_t ringVertexCount = 0;
  TsxHandle skinObject = 0; // the cylinder the command asked for; 0 when the host made none
  const int32_t* ringStartInSkin =
      nullptr; // entries 0 to sectionCount-1: each ring's start position in the skin
};
CommandStateView CommandState();

// Section `n` (0 <= n < sectionCount) as the capture stored it: its start vertex and its ring
// (ringVertexCount vertices, in the ring face's order, never turned). Only while the sections are held,
// that is inside a message handler, before the report gives them back; none afterwards.
struct CapturedSection {
  uint16_t startIndex = 0;
  const Vector3f* ring = nullptr;
};
CapturedSection CapturedSectionAt(int n);

// True when no section record and no index map is held any more: the state every command ends in.
bool SectionTablesEmpty();

// The ring mapping of the command, run on its own for the sections counted by the last capture: each
// ring's start position (entries 0 to sectionCount-1) on the vertices of `skinObject`, which holds at
// least sectionCount * ringVertexCount vertices. The index maps are given back before it returns.
std::vector<int32_t> MapRingStarts(TsxHandle skinObject);

// The size in bytes of one section record, as the host's allocator sees it.
int32_t SectionRecordBytes();

// --- The axes turn ----------------------------------------------------------------------------------

// "Apply Rotation of Axes" turns a section's ring and the reference point, before the start vertex is
// chosen, by minus the angle between the vertex transform's Y axis and the axes' Y direction, about Z.
// Where the transform turns the Z axis away from the axes' Z direction (the angle's key is not 0), the
// section is refused: zAxisChanged is set and nothing is turned. Turns `count` ring vertices and
// `reference` in place otherwise. Touches no state of the command; the host's math does the work.
struct AxesTurn {
  bool zAxisChanged = false;
  float yAngle = 0; // radians
};
AxesTurn TurnAgainstAxes(const Transform3f& vertexTransform, const Vector3f axesOrientation[3],
                         Vector3f* ring, int32_t count, Vector3f* reference);

// --- The command without message boxes -------------------------------------------------------------

// One Skin command as a program without a user interface runs it: every message the command shows is
// kept, in order, instead of shown, and the conversion failure, which would end in the host's error box,
// is caught and its text kept. Leaves no message handler installed. Passes on anything else thrown
// (std::bad_alloc) after the command has given its blocks back.
struct RecordedMessage {
  SkinMessageKind kind;
  std::string text;
};
struct RecordedCommand {
  std::vector<RecordedMessage> messages;
  std::optional<std::string> conversionFailure; // the EConvertError's text
};
RecordedCommand RunRecordedCommand(bool ApplyAxesRotation);

} // namespace skin

#endif
