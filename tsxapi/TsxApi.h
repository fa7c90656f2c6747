// TsxApi.h - the host boundary: every operation of tsxapi.dll that the plug-in calls.
//
// The plug-in imports these functions from the host; the reference host (refhost/) implements them.
// All of them use C linkage and the C calling convention, and all of them are called on the host's
// user-interface thread only. Handles are opaque 32-bit values; 0 means "none". A scene node and the
// object it carries share one handle.
//
// Ownership: everything a function returns by pointer belongs to the host, stays valid until the object
// it belongs to is changed or deleted, and is never freed by the caller - except blocks from tsxMalloc,
// which the caller gives back with tsxFree.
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

// --- Selection and scene graph -------------------------------------------------------------------

// Gives the selected node, 0 when nothing is selected.
TsxHandle TSXAPI tsxGetCurrentSelection(void);
// Gives the node's type code (ObjTypePolyhedron, ObjTypeGroup, or another object's code); 0 for none.
int32_t TSXAPI tsxSobjGetType(TsxHandle node);
// Gives the first child of a group, 0 when it has none.
TsxHandle TSXAPI tsxGNodeGetFirstChild(TsxHandle group);
// Gives the next sibling of a node, 0 after the last.
TsxHandle TSXAPI tsxGNodeGetNext(TsxHandle node);
// Fills 12 bytes: the position of the node's axes.
void TSXAPI tsxGNodeGetAxesPosition(TsxHandle node, Vector3f* position);
// Fills 36 bytes: the node's X, Y and Z axis directions, in this order.
void TSXAPI tsxGNodeGetAxesOrientation(TsxHandle node, Vector3f* orientation3);
// Sets the position of the node's axes from 12 bytes.
void TSXAPI tsxMNodeSetAxesPosition(TsxHandle node, const Vector3f* position);
// Sets the node's X, Y and Z axis directions from 36 bytes.
void TSXAPI tsxMNodeSetAxesOrientation(TsxHandle node, const Vector3f* orientation3);

// --- Polyhedra -----------------------------------------------------------------------------------

// Gives the number of vertices of a polyhedron.
int32_t TSXAPI tsxPolyhGetNbrVxs(TsxHandle polyhedron);
// Gives the number of faces of a polyhedron.
int32_t TSXAPI tsxPolyhGetNbrFaces(TsxHandle polyhedron);
// Gives the polyhedron's own vertex array (host-owned); writes through it change the polyhedron.
Vector3f* TSXAPI tsxPolyhGetVxArray(TsxHandle polyhedron);
// Gives a pointer to the polyhedron's vertex transform. `workArea` (48 bytes) may or may not be used
// by the host; read the transform through the returned pointer only.
Transform3f* TSXAPI tsxPolyhGetVxTxmx(TsxHandle polyhedron, Transform3f* workArea);
// Gives the polyhedron's array of face pointers (host-owned), tsxPolyhGetNbrFaces entries.
FaceRecord** TSXAPI tsxPolyhGetFaceptrArray(TsxHandle polyhedron);
// Fills `normal` with the normal of `face`, a pointer taken from tsxPolyhGetFaceptrArray.
void TSXAPI tsxPolyhGetFaceNormal(TsxHandle polyhedron, FaceRecord* face, Vector3f* normal);
// Gives a new polyhedron, not yet in the scene, of `rings` rings of `perRing` vertices (ring k holds
// the vertices k*perRing to k*perRing + perRing - 1), radii r1 and r2, height h; 0 on failure.
TsxHandle TSXAPI tsxCreateCylinder(int32_t perRing, int32_t rings, float r1, float r2, float h);
// The four finishing calls after a polyhedron's vertices were rewritten, in this order.
void TSXAPI tsxPolyhComputeFaceAdjacency(TsxHandle polyhedron);
void TSXAPI tsxPolyhMarkTopologyChange(TsxHandle polyhedron);
void TSXAPI tsxPolyhMarkGeomChange(TsxHandle polyhedron);
void TSXAPI tsxPolyhInitializeMaterials(TsxHandle polyhedron);
// Adds the object to the scene; from then on it belongs to the scene. `flags` is 0.
void TSXAPI tsxSceneAddObject(TsxHandle object, int32_t flags);

// --- Memory --------------------------------------------------------------------------------------

// Gives a block of `bytes` bytes from the host's allocator, 0 when there is none.
void* TSXAPI tsxMalloc(int32_t bytes);
// Gives a block from tsxMalloc back; each block exactly once.
void TSXAPI tsxFree(void* block);

// --- Vector and matrix helpers -------------------------------------------------------------------

// Splits `m` into its rotation (`rotation`) and its scale: `scale24` gets 24 bytes, the x, y and z
// scale factors first.
void TSXAPI tsxUnMatrix3f(const Transform3f* m, Transform3f* rotation, float* scale24);
// dst[i] = rotation part of m applied to src[i], for `count` vectors; src may equal dst.
void TSXAPI tsxRotateVecs3f(int32_t count, const Vector3f* src, Vector3f* dst, const Transform3f* m);
// Fills `m` with the rotation by `angle` (radians) about `axis`, and `inverse` with its inverse.
void TSXAPI tsxMakePureRotMx3f(const Vector3f* axis, float angle, Transform3f* m, Transform3f* inverse);
// Fills `translation` with the translation of `m`.
void TSXAPI tsxGetMxTranslation3f(Vector3f* translation, const Transform3f* m);
// Gives the distance between two points.
float TSXAPI tsxDistanceToPoint3f(const Vector3f* a, const Vector3f* b);
// Gives the angle (radians) between a - origin and b - origin; 0 when they are alike.
float TSXAPI tsxAngleBtwVecs3f(const Vector3f* a, const Vector3f* b, const Vector3f* origin);

// --- Windows -------------------------------------------------------------------------------------

// Gives the window handle of the host's main view (0 when there is none); ask it anew each time.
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
