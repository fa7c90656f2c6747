// TsxApi.h - the host boundary: every operation of tsxapi.dll that the plug-in calls.
//
// The plug-in imports these functions from the host; the reference host (refhost/) implements them.
// All of them use C linkage and the C calling convention, and all of them are called on the host's
// user-interface thread only. Handles are opaque 32-bit values; 0 means "none". A scene node and the
// object it carries share one handle.
//
// Each function is written down as a contract:
//   Gives:  what it returns or fills.
//   Owner:  who owns what it returns by pointer, and for how long.
//   Pre:    what the caller must make true.
//   Fails:  what it does when it cannot do its work.
//   Fault:  what the reference host records (refhost::Faults(), "function: problem") when a caller
//           breaks the precondition; the call then changes nothing and gives 0 (or a null pointer).
// Common to all: a handle that is 0 is recorded as "null handle", one the host never gave out as
// "unknown handle N"; a null pointer argument as "null pointer for NAME"; a handle of an object other
// than a polyhedron, given to a tsxPolyh... function, as "handle N is no polyhedron (type T)", with the
// node's name after N when it has one.
//
// Ownership in general: everything a function returns by pointer belongs to the host, stays valid until
// the object it belongs to is changed or deleted, and is never freed by the caller - except blocks from
// tsxMalloc, which the caller gives back with tsxFree.
#ifndef VELDAMO_TSXAPI_H
#define VELDAMO_TSXAPI_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define TSXAPI __cdecl
#else
#define TSXAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t TsxHandle; // 0 = none
typedef void* TsxWindow;    // a Win32 HWND in the real host; 0 natively

enum {
  ObjTypePolyhedron = 201,
  ObjTypeGroup = 202,
};

typedef struct Vector3f {
  float x, y, z;
} Vector3f;

// Row-major 3x4: p' = m[0..2][0..2] * p + column 3. The plug-in never reads it element by element.
typedef struct Transform3f {
  float m[3][4];
} Transform3f;

// One corner of a face. Only the leading vertex index is defined; the rest is the host's.
typedef struct FaceVertexEntry {
  int32_t vertexIndex;
  uint32_t hostData[3];
} FaceVertexEntry;

// A face. The plug-in reads only `vertices`; a section's face has one entry per vertex of its polyhedron.
typedef struct FaceRecord {
  uint32_t hostHeader;
  FaceVertexEntry* vertices;
} FaceRecord;

// The record in which a plug-in's tsxGetData describes itself, in the host's memory (at least 100 bytes).
// The host zeroes it before the call and reads the texts and the resource ids of bitmap and string.
typedef struct PluginInfo {
  char Name[32];     // NUL-terminated
  char Maker[64];    // NUL-terminated
  uint16_t BitmapId; // little-endian, as the host reads it on x86
  uint16_t StringId;
} PluginInfo;
#ifdef __cplusplus
static_assert(sizeof(PluginInfo) == 100 && offsetof(PluginInfo, BitmapId) == 96, "the host's record layout");
#endif

// --- Selection and scene graph -------------------------------------------------------------------

// Gives:  the selected node, 0 when nothing is selected.
// Owner:  a handle, no memory.  Pre: none.  Fails: never.  Fault: none.
TsxHandle TSXAPI tsxGetCurrentSelection(void);

// Gives:  the node's type code: ObjTypePolyhedron, ObjTypeGroup, or another object's own code.
// Owner:  a value.  Pre: `node` is a handle the host gave out (a scene node or a new cylinder).
// Fails:  gives 0 for a handle that is 0 or unknown.  Fault: null or unknown handle.
int32_t TSXAPI tsxSobjGetType(TsxHandle node);

// Gives:  the first child of a group; 0 when it has none, or when the node is no group.
// Owner:  a handle.  Pre: `group` is a handle the host gave out.
// Fails:  gives 0.  Fault: null or unknown handle.
TsxHandle TSXAPI tsxGNodeGetFirstChild(TsxHandle group);

// Gives:  the next sibling of a node in its group (or at the top level), 0 after the last.
// Owner:  a handle.  Pre: `node` is a handle the host gave out.
// Fails:  gives 0.  Fault: null or unknown handle.
TsxHandle TSXAPI tsxGNodeGetNext(TsxHandle node);

// Gives:  fills 12 bytes at `position` with the position of the node's axes.
// Owner:  the caller's memory.  Pre: a handle the host gave out; `position` points at 12 writable bytes.
// Fails:  writes nothing.  Fault: null or unknown handle; null pointer for position.
void TSXAPI tsxGNodeGetAxesPosition(TsxHandle node, Vector3f* position);

// Gives:  fills 36 bytes at `orientation3` with the node's X, Y and Z axis directions, in this order.
// Owner:  the caller's memory.  Pre: a handle the host gave out; 36 writable bytes.
// Fails:  writes nothing.  Fault: null or unknown handle; null pointer for orientation.
void TSXAPI tsxGNodeGetAxesOrientation(TsxHandle node, Vector3f* orientation3);

// Gives:  sets the position of the node's axes from 12 bytes at `position`; the host copies them.
// Owner:  the caller keeps its memory.  Pre: a handle the host gave out; 12 readable bytes.
// Fails:  changes nothing.  Fault: null or unknown handle; null pointer for position.
void TSXAPI tsxMNodeSetAxesPosition(TsxHandle node, const Vector3f* position);

// Gives:  sets the node's X, Y and Z axis directions from 36 bytes; the host copies them.
// Owner:  the caller keeps its memory.  Pre: a handle the host gave out; 36 readable bytes.
// Fails:  changes nothing.  Fault: null or unknown handle; null pointer for orientation.
void TSXAPI tsxMNodeSetAxesOrientation(TsxHandle node, const Vector3f* orientation3);

// --- Polyhedra -----------------------------------------------------------------------------------

// Gives:  the number of vertices of a polyhedron.
// Owner:  a value.  Pre: `polyhedron` is the handle of a polyhedron.
// Fails:  gives 0.  Fault: null or unknown handle, or no polyhedron.
int32_t TSXAPI tsxPolyhGetNbrVxs(TsxHandle polyhedron);

// Gives:  the number of faces of a polyhedron.
// Owner:  a value.  Pre: the handle of a polyhedron.
// Fails:  gives 0.  Fault: null or unknown handle, or no polyhedron.
int32_t TSXAPI tsxPolyhGetNbrFaces(TsxHandle polyhedron);

// Gives:  the polyhedron's own vertex array, tsxPolyhGetNbrVxs entries; writes through it change the
//         polyhedron (that is how a skin's vertices are placed).
// Owner:  the host's; valid while the polyhedron lives and its vertex count stays; never freed by the
//         caller.  Pre: the handle of a polyhedron.
// Fails:  gives a null pointer.  Fault: null or unknown handle, or no polyhedron.
Vector3f* TSXAPI tsxPolyhGetVxArray(TsxHandle polyhedron);

// Gives:  a pointer to the polyhedron's vertex transform. `workArea` (48 bytes) may or may not be used
//         by the host (the reference host leaves it alone): read the transform through the returned
//         pointer only.
// Owner:  the host's (or the caller's work area); valid until the polyhedron changes.
// Pre:    the handle of a polyhedron; `workArea` points at 48 writable bytes.
// Fails:  gives a null pointer.  Fault: null or unknown handle, or no polyhedron; null pointer for
//         workArea.
Transform3f* TSXAPI tsxPolyhGetVxTxmx(TsxHandle polyhedron, Transform3f* workArea);

// Gives:  the polyhedron's array of face pointers, tsxPolyhGetNbrFaces entries. Each face lists its
//         corners in `vertices`; their indices are the scene's data and need not name a vertex.
// Owner:  the host's; valid while the polyhedron lives; the caller writes to no face record.
// Pre:    the handle of a polyhedron.
// Fails:  gives a null pointer.  Fault: null or unknown handle, or no polyhedron.
FaceRecord** TSXAPI tsxPolyhGetFaceptrArray(TsxHandle polyhedron);

// Gives:  fills `normal` with the unit normal of `face` in the polyhedron's own coordinates (Newell's
//         normal of its corners); (0, 0, 0) for a degenerate face, a face without corners, or one with
//         a corner that names no vertex of the polyhedron.
// Owner:  the caller's memory.  Pre: the handle of a polyhedron; `face` a pointer taken from its
//         tsxPolyhGetFaceptrArray, its record unchanged; `normal` 12 writable bytes.
// Fails:  writes nothing.  Fault: null or unknown handle, or no polyhedron; null pointer for normal;
//         "the face pointer is no face of polyhedron N"; "the caller has changed the record of face F
//         of polyhedron N".
void TSXAPI tsxPolyhGetFaceNormal(TsxHandle polyhedron, FaceRecord* face, Vector3f* normal);

// Gives:  a new polyhedron, not yet in the scene, of `rings` rings of `perRing` vertices (ring k holds
//         the vertices k*perRing to k*perRing + perRing - 1), radii running from r1 (first ring) to r2
//         (last ring), height h, with identity transform and axes.
// Owner:  the host's; the handle stays valid; the object joins the scene only through
//         tsxSceneAddObject (there is no call to delete it).
// Pre:    perRing >= 3, rings >= 1, perRing * rings <= 4,194,304.
// Fails:  gives 0 (also when a test asks the reference host to refuse it).  Fault: none; a refusal is
//         an outcome the caller must handle, not a broken precondition.
TsxHandle TSXAPI tsxCreateCylinder(int32_t perRing, int32_t rings, float r1, float r2, float h);

// Gives:  the four finishing calls after a polyhedron's vertices were rewritten, made in this order;
//         the reference host records that each was made.
// Owner:  nothing returned.  Pre: the handle of a polyhedron.
// Fails:  changes nothing.  Fault: null or unknown handle, or no polyhedron.
void TSXAPI tsxPolyhComputeFaceAdjacency(TsxHandle polyhedron);
void TSXAPI tsxPolyhMarkTopologyChange(TsxHandle polyhedron);
void TSXAPI tsxPolyhMarkGeomChange(TsxHandle polyhedron);
void TSXAPI tsxPolyhInitializeMaterials(TsxHandle polyhedron);

// Gives:  adds the object to the scene, after the last top-level node.
// Owner:  from then on the object belongs to the scene.  Pre: a handle the host gave out that is not
//         yet in the scene (a new cylinder); `flags` is 0.
// Fails:  changes nothing when the handle is bad or the object is already in the scene.
// Fault:  null or unknown handle; "flags F, expected 0" (the object is still added); "handle N is
//         already in the scene".
void TSXAPI tsxSceneAddObject(TsxHandle object, int32_t flags);

// --- Memory --------------------------------------------------------------------------------------

// Gives:  a block of `bytes` bytes from the host's allocator (0 bytes gives a valid block too). Its
//         contents are not zeroed: the reference host fills each new block with the byte 0xA5.
// Owner:  the caller's until it gives the block back with tsxFree, exactly once.
// Pre:    bytes >= 0.
// Fails:  gives 0 when there is no memory (or when a test makes this allocation fail).
// Fault:  "negative size N" (and gives 0).
void* TSXAPI tsxMalloc(int32_t bytes);

// Gives:  gives a block from tsxMalloc back to the host; the block is gone.
// Owner:  the host's again.  Pre: `block` came from tsxMalloc and was not given back before.
// Fails:  does nothing with a block it does not know.
// Fault:  "null block"; "block P freed twice"; "unknown block P".
void TSXAPI tsxFree(void* block);

// --- Vector and matrix helpers -------------------------------------------------------------------
// The reference host computes each of these in double and rounds once to float when it stores or gives
// a result, so that every build gives the same floats.

// Gives:  splits `m`: `rotation` gets the three columns of its 3x3 part divided by their lengths (a
//         zero column gives the unit axis), no translation; `scale24` gets 24 bytes: the three column
//         lengths as the x, y and z scale factors, then three zeros. The outputs may overlap `m`.
// Owner:  the caller's memory.  Pre: all three pointers valid; 48, 48 and 24 bytes.
// Fails:  writes nothing.  Fault: null pointer for m, rotation or scale.
void TSXAPI tsxUnMatrix3f(const Transform3f* m, Transform3f* rotation, float* scale24);

// Gives:  dst[i] = the 3x3 part of `m` applied to src[i], for `count` vectors; the translation is not
//         applied. `src` may equal `dst`.
// Owner:  the caller's memory.  Pre: count >= 0; for count > 0, src and dst hold count vectors and m is
//         valid (with count 0 nothing is read).
// Fails:  writes nothing.  Fault: "negative count N"; null pointer for src, dst or m.
void TSXAPI tsxRotateVecs3f(int32_t count, const Vector3f* src, Vector3f* dst, const Transform3f* m);

// Gives:  fills `m` with the right-handed rotation by `angle` radians about `axis` (normalised; a zero
//         axis gives the identity), no translation, and `inverse` with its transpose.
// Owner:  the caller's memory.  Pre: all three pointers valid.
// Fails:  writes nothing.  Fault: null pointer for axis, m or inverse.
void TSXAPI tsxMakePureRotMx3f(const Vector3f* axis, float angle, Transform3f* m, Transform3f* inverse);

// Gives:  fills `translation` with the translation of `m` (its column 3).
// Owner:  the caller's memory.  Pre: both pointers valid.
// Fails:  writes nothing.  Fault: null pointer for translation or m.
void TSXAPI tsxGetMxTranslation3f(Vector3f* translation, const Transform3f* m);

// Gives:  the Euclidean distance between two points.
// Owner:  a value.  Pre: both pointers valid.
// Fails:  gives 0.  Fault: null pointer for a or b.
float TSXAPI tsxDistanceToPoint3f(const Vector3f* a, const Vector3f* b);

// Gives:  the angle in radians, from 0 to pi, between u = a - origin and v = b - origin
//         (atan2(|u x v|, u . v)); 0 when u or v is the zero vector.
// Owner:  a value.  Pre: all three pointers valid.
// Fails:  gives 0.  Fault: null pointer for a, b or origin.
float TSXAPI tsxAngleBtwVecs3f(const Vector3f* a, const Vector3f* b, const Vector3f* origin);

// --- Windows -------------------------------------------------------------------------------------

// Gives:  the window handle of the host's main view, 0 when there is none (the native reference host has none
// unless a test sets one); the
//         host may make its main view anew, so ask each time a window is made.
// Owner:  the host's window; the caller only names it as an owner.  Pre: none.  Fails: gives 0.
// Fault:  none.
TsxWindow TSXAPI tsxGetMainViewHwnd(void);

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus) && defined(__i386__)
static_assert(offsetof(FaceRecord, vertices) == 4, "the host reads the vertex list at bytes 4-7");
#endif
#if defined(__cplusplus)
static_assert(sizeof(Vector3f) == 12 && sizeof(Transform3f) == 48 && sizeof(FaceVertexEntry) == 16,
              "host types have fixed sizes");
#endif

#endif
