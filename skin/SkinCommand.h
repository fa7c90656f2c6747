// SkinCommand.h - the skin builder's face: the Skin command (selected group -> one new skin object in
// the host's scene), its error codes and messages, the conversion failure, a read-only view of the
// command's state, and the axes turn of the capture. The only header of skin/ that other folders use.
//
// The skin builder is a core that keeps no process-wide state: everything one command works on lives in
// a SkinState, and the host is reached through a SkinHost, the operations of TsxApi.h. The plug-in (and
// tsxskin over the reference host) runs it on one process-wide state in fixed storage and the host's
// own tsx functions: the functions without a state or a host argument below. Another program gives it
// a state and a host of its own for each command; commands on different states and hosts may then run
// on different threads at once.
#ifndef VELDAMO_SKIN_COMMAND_H
#define VELDAMO_SKIN_COMMAND_H

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tsxapi/TsxApi.h"

// The 32-bit Windows plug-in holds the skin builder twice, one build computing with SSE2 and one with the
// x87 unit, and runs the one that the processor can (see "The builds" below). Each build's sources are
// compiled with VELDAMO_SKIN_BUILD naming the build (sse2, x87): its functions then lie in an inline
// namespace of that name (skin::sse2::BuildSkin), and the names of skin:: itself are the dispatcher's,
// which hands every call to the chosen build. Elsewhere there is one build, and these names are its own.
// The types, the messages, the conversion failure and the recorded command are one for all builds.
#if defined(VELDAMO_SKIN_BUILD)
#define VELDAMO_SKIN_BUILD_NAMESPACE inline namespace VELDAMO_SKIN_BUILD {
#define VELDAMO_SKIN_BUILD_NAMESPACE_END }
#else
#define VELDAMO_SKIN_BUILD_NAMESPACE
#define VELDAMO_SKIN_BUILD_NAMESPACE_END
#endif

namespace skin {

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

// --- The host ---------------------------------------------------------------------------------------

// The host operations one Skin command calls: those of TsxApi.h, by the same names without "tsx", with
// the same contracts (TsxApi.h says what each gives, who owns it and what a caller must make true), and
// the message box. A command calls them on the thread that runs it, one at a time. The plug-in's host
// hands each to the host's own function; ShowMessage to the handler that SetSkinMessageHandler
// installed. The skin builder never deletes a host through this interface.
class SkinHost {
public:
  // Selection and scene graph.
  virtual TsxHandle GetCurrentSelection() = 0;
  virtual int32_t SobjGetType(TsxHandle node) = 0;
  virtual TsxHandle GNodeGetFirstChild(TsxHandle group) = 0;
  virtual TsxHandle GNodeGetNext(TsxHandle node) = 0;
  virtual void GNodeGetAxesPosition(TsxHandle node, Vector3f* position) = 0;
  virtual void GNodeGetAxesOrientation(TsxHandle node, Vector3f* orientation3) = 0;
  virtual void MNodeSetAxesPosition(TsxHandle node, const Vector3f* position) = 0;
  virtual void MNodeSetAxesOrientation(TsxHandle node, const Vector3f* orientation3) = 0;
  // Polyhedra: the sections' vertices, faces and transforms, and the skin.
  virtual int32_t PolyhGetNbrVxs(TsxHandle polyhedron) = 0;
  virtual int32_t PolyhGetNbrFaces(TsxHandle polyhedron) = 0;
  virtual Vector3f* PolyhGetVxArray(TsxHandle polyhedron) = 0;
  virtual Transform3f* PolyhGetVxTxmx(TsxHandle polyhedron, Transform3f* workArea) = 0;
  virtual FaceRecord** PolyhGetFaceptrArray(TsxHandle polyhedron) = 0;
  virtual void PolyhGetFaceNormal(TsxHandle polyhedron, FaceRecord* face, Vector3f* normal) = 0;
  virtual TsxHandle CreateCylinder(int32_t perRing, int32_t rings, float r1, float r2, float h) = 0;
  virtual void PolyhComputeFaceAdjacency(TsxHandle polyhedron) = 0;
  virtual void PolyhMarkTopologyChange(TsxHandle polyhedron) = 0;
  virtual void PolyhMarkGeomChange(TsxHandle polyhedron) = 0;
  virtual void PolyhInitializeMaterials(TsxHandle polyhedron) = 0;
  virtual void SceneAddObject(TsxHandle object, int32_t flags) = 0;
  // Memory.
  virtual void* Malloc(int32_t bytes) = 0;
  virtual void Free(void* block) = 0;
  // The host's vector and matrix helpers.
  virtual void UnMatrix3f(const Transform3f* m, Transform3f* rotation, float* scale24) = 0;
  virtual void RotateVecs3f(int32_t count, const Vector3f* src, Vector3f* dst, const Transform3f* m) = 0;
  virtual void MakePureRotMx3f(const Vector3f* axis, float angle, Transform3f* m, Transform3f* inverse) = 0;
  virtual void GetMxTranslation3f(Vector3f* translation, const Transform3f* m) = 0;
  virtual float DistanceToPoint3f(const Vector3f* a, const Vector3f* b) = 0;
  virtual float AngleBtwVecs3f(const Vector3f* a, const Vector3f* b, const Vector3f* origin) = 0;
  // Shows a message of the command and returns when the user has closed it (ShowSkinMessage). May
  // throw; the command then gives its blocks back and passes the exception on.
  virtual void ShowMessage(const char* text, SkinMessageKind kind) = 0;

protected:
  SkinHost() = default;
  SkinHost(const SkinHost&) = default;
  SkinHost& operator=(const SkinHost&) = default;
  ~SkinHost() = default;
};

// --- The command's state ----------------------------------------------------------------------------

// Everything one Skin command works on: the section table, the index maps, the start positions, the
// counts, the handles, the cylinder's dimensions, the group's axes and the last error (skin/SkinState.h
// holds its fields, for the skin builder and its tests). A new one is all zero, as the plug-in's state
// is when the library is loaded. It holds host blocks only while a command runs: a command gives every
// block back before it returns or throws. One command at a time per state.
struct SkinState;
struct SkinStateDeleter {
  void operator()(SkinState* state) const noexcept;
};
using SkinStatePtr = std::unique_ptr<SkinState, SkinStateDeleter>;
SkinStatePtr MakeSkinState(); // throws std::bad_alloc

// --- The conversion failure -------------------------------------------------------------------------

// A value whose key does not fit a signed 32-bit integer. Its message (UTF-8) is
// "'TEXT' は整数ではありません", TEXT being the rounded product as decimal digits, or INF, -INF, NAN.
class EConvertError : public std::runtime_error {
public:
  explicit EConvertError(const std::string& text);
};

VELDAMO_SKIN_BUILD_NAMESPACE

// The key every choice of a vertex compares: the signed 32-bit integer nearest to x * 10000, halves
// away from zero. Throws EConvertError when the result does not fit, or when x * 10000 is not finite.
int32_t QuantizeFloatChecked(float x);

VELDAMO_SKIN_BUILD_NAMESPACE_END

// --- The command's state, read only -----------------------------------------------------------------

inline constexpr int MaxSections = 1001;     // sections one command holds at most
inline constexpr int MaxRingVertices = 1001; // vertices of one ring at most

// The point far up the Y axis from which start vertices and start positions are chosen.
inline constexpr Vector3f RingReferencePoint = {0.0f, 50000.0f, 0.0f};

// What the last command left, or (read from a message handler) what stands while its message is shown.
// All zero before the first command.
struct CommandStateView {
  int32_t lastErrorCode = 0;
  uint16_t sectionCount = 0;
  uint16_t ringVertexCount = 0;
  // What the host gave for the last cylinder asked for, by this command or an earlier one: 0 when it
  // made none. A command that ends before it asks for a cylinder leaves the earlier one's handle here.
  TsxHandle skinObject = 0;
  // Entries 0 to sectionCount-1: each ring's start position in the skin.
  const int32_t* ringStartInSkin = nullptr;
};

// Section `n` (0 <= n < sectionCount) as the capture stored it: its start vertex and its ring
// (ringVertexCount vertices, in the ring face's order, never turned). Only while the sections are held,
// that is inside a message handler, before the report gives them back; none afterwards.
struct CapturedSection {
  uint16_t startIndex = 0;
  const Vector3f* ring = nullptr;
};

// The outcome of the axes turn (TurnAgainstAxes, below).
struct AxesTurn {
  bool zAxisChanged = false;
  float yAngle = 0; // radians
};

VELDAMO_SKIN_BUILD_NAMESPACE

// The size in bytes of one section record, as the host's allocator sees it.
int32_t SectionRecordBytes();

VELDAMO_SKIN_BUILD_NAMESPACE_END

// --- The command on a state and a host of the caller's ----------------------------------------------
// Declared for every program with one build of the skin builder; in the 32-bit Windows plug-in each
// build has them for itself and the dispatcher hands on only the plug-in's functions further below.
#if !defined(VELDAMO_SKIN_HAS_BUILDS) || defined(VELDAMO_SKIN_BUILD)

VELDAMO_SKIN_BUILD_NAMESPACE

// Runs one Skin command to its end on `state` and `host`. Its outcome is a new object in the host's
// scene, or one reported error (message shown, code in the state's lastErrorCode). May throw
// EConvertError, or pass on what the host's ShowMessage throws, after giving every block of the command
// back to the host. Touches nothing outside `state` and `host`.
void BuildSkin(SkinState& state, SkinHost& host, bool ApplyAxesRotation);

// What the last command on `state` left (see CommandStateView); the pointer is into `state`.
CommandStateView CommandState(const SkinState& state);

// Section `n` of `state` while it is held (see CapturedSection).
CapturedSection CapturedSectionAt(const SkinState& state, int n);

// True when `state` holds no section record and no index map: the state every command ends in.
bool SectionTablesEmpty(const SkinState& state);

// The ring mapping of the command, run on its own for the sections counted by the last capture on
// `state`: each ring's start position (entries 0 to sectionCount-1) on the vertices of `skinObject`,
// which holds at least sectionCount * ringVertexCount vertices. The index maps are given back to `host`
// before it returns.
std::vector<int32_t> MapRingStarts(SkinState& state, SkinHost& host, TsxHandle skinObject);

// "Apply Rotation of Axes" turns a section's ring and the reference point, before the start vertex is
// chosen, by minus the angle between the vertex transform's Y axis and the axes' Y direction, about Z.
// Where the transform turns the Z axis away from the axes' Z direction (the angle's key is not 0), the
// section is refused: zAxisChanged is set and nothing is turned. Turns `count` ring vertices and
// `reference` in place otherwise. Touches no state of a command; the host's math does the work.
AxesTurn TurnAgainstAxes(SkinHost& host, const Transform3f& vertexTransform,
                         const Vector3f axesOrientation[3], Vector3f* ring, int32_t count,
                         Vector3f* reference);

VELDAMO_SKIN_BUILD_NAMESPACE_END

#endif

// --- The plug-in's command --------------------------------------------------------------------------
// The same on the process-wide state (fixed storage, all zero when the library is loaded) and the host's
// own tsx functions, the messages going to the handler of SetSkinMessageHandler: the command as the
// plug-in runs it in trueSpace, and as tsxskin runs it over the reference host.

VELDAMO_SKIN_BUILD_NAMESPACE

void BuildSkin(bool ApplyAxesRotation);

CommandStateView CommandState();

CapturedSection CapturedSectionAt(int n);

bool SectionTablesEmpty();

std::vector<int32_t> MapRingStarts(TsxHandle skinObject);

AxesTurn TurnAgainstAxes(const Transform3f& vertexTransform, const Vector3f axesOrientation[3],
                         Vector3f* ring, int32_t count, Vector3f* reference);

VELDAMO_SKIN_BUILD_NAMESPACE_END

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

#if defined(VELDAMO_SKIN_HAS_BUILDS)

// --- The builds -------------------------------------------------------------------------------------

// The two builds of the 32-bit Windows plug-in. Sse2 computes with SSE2, as the native build does; X87
// computes with the x87 unit, under the control word that the plug-in's load step sets, and runs on any
// x86 from the Pentium II on. Both round every value that the command keys or stores to single
// precision, so that they give the same skin.
enum class SkinBuild { Sse2, X87 };

// True when this processor executes SSE2 instructions (CPUID leaf 1, EDX bit 26).
bool ProcessorHasSse2();

// Makes `build` the one that every later call of the build's functions above runs. The plug-in's load
// step calls it once, before the first command; until then the x87 build, which runs everywhere, is
// chosen. Each build keeps a command's state of its own.
void SelectSkinBuild(SkinBuild build);
SkinBuild SelectedSkinBuild();

#endif

} // namespace skin

#endif
