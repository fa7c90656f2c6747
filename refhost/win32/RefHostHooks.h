/* RefHostHooks.h - the reference host's test hooks as tsxapi.dll exports them: plain C functions, so
 * that programs built with another runtime can call them. The plug-in never imports them.
 *
 * Every function runs on the thread that made the main view (the host's user-interface thread). Texts
 * are UTF-8. A function that can fail gives 0 on success and a nonzero value otherwise, with the
 * reason copied (cut to fit, NUL-terminated) into `error` when `errorSize` > 0. */
#ifndef VELDAMO_REFHOST_HOOKS_H
#define VELDAMO_REFHOST_HOOKS_H

#include <stdint.h>

#include "tsxapi/TsxApi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces the host's scene by the scene file at `path`; faults, blocks and the call log start anew.
 * The main view stays what it was. */
int32_t TSXAPI refhostLoadSceneFile(const char* path, char* error, int32_t errorSize);
/* Empties the scene as loading an empty scene does. */
void TSXAPI refhostReset(void);
/* The handle of the node named `name`, 0 when there is none. */
TsxHandle TSXAPI refhostHandleOf(const char* name);
/* Selects `node` (0: nothing). */
void TSXAPI refhostSelect(TsxHandle node);

/* Allocation number `nth` (from 1, counted since the scene was loaded) gives 0; with `andAllAfter`
 * every later one too; 0 switches it off. */
void TSXAPI refhostFailAllocation(uint32_t nth, int32_t andAllAfter);
/* With `fail` nonzero, tsxCreateCylinder gives 0. */
void TSXAPI refhostFailCylinder(int32_t fail);

/* Makes the host's main view, a visible top-level window, when there is none, and makes
 * tsxGetMainViewHwnd give it. Gives its handle. */
TsxWindow TSXAPI refhostCreateMainView(void);
/* Destroys the main view window (and so every window it owns); tsxGetMainViewHwnd then gives 0. */
void TSXAPI refhostDestroyMainView(void);
/* The main view window, 0 when there is none, whatever tsxGetMainViewHwnd gives. */
TsxWindow TSXAPI refhostMainViewWindow(void);
/* Makes tsxGetMainViewHwnd give `window` (0: no main view) without touching any window. */
void TSXAPI refhostSetMainView(TsxWindow window);

/* Blocks from tsxMalloc not yet given back. */
uint32_t TSXAPI refhostOutstandingBlocks(void);
/* The host's recorded faults (breaches of its preconditions): their number, and fault `index`. */
uint32_t TSXAPI refhostFaultCount(void);
int32_t TSXAPI refhostFaultText(uint32_t index, char* text, int32_t textSize);
/* How often `function` (e.g. "tsxGetMainViewHwnd") was called since the scene was loaded. */
uint32_t TSXAPI refhostCallCount(const char* function);

/* The scene's top-level objects in scene order, added objects included. */
uint32_t TSXAPI refhostSceneObjectCount(void);
TsxHandle TSXAPI refhostSceneObject(uint32_t index);
/* Copies up to `capacity` vertices of polyhedron `object` into `vertices`; gives its vertex count
 * (0 for anything that is not a polyhedron). */
int32_t TSXAPI refhostPolyhedronVertices(TsxHandle object, Vector3f* vertices, int32_t capacity);
/* Writes polyhedron `object` as an OBJ file, as tsxskin --obj does, with an `o` line of its name when it
 * has one (a skin the command made has none). */
int32_t TSXAPI refhostWriteObjFile(TsxHandle object, const char* path, char* error, int32_t errorSize);

/* --- For an application that shows the scene (tsxhost); none of these logs a call or records a fault. */

/* Replaces the host's scene by the sections of the OBJ file at `path` (one group of them, selected), as
 * tsxskin reads such a file; on failure the scene stays as it was. */
int32_t TSXAPI refhostLoadObjSectionsFile(const char* path, char* error, int32_t errorSize);
/* Writes the scene as it now stands, every added object included, as a scene file. */
int32_t TSXAPI refhostSaveSceneFile(const char* path, char* error, int32_t errorSize);

/* `callback`(context) is called after every change of the scene's tree (an object added), on the thread
 * that made the change; 0 switches it off. */
typedef void(TSXAPI* RefhostSceneChanged)(void* context);
void TSXAPI refhostSetSceneChangedCallback(RefhostSceneChanged callback, void* context);

typedef struct RefhostNodeInfo {
  int32_t type; /* the code tsxSobjGetType gives */
  TsxHandle parent, firstChild, next;
} RefhostNodeInfo;
/* Fills `info` and copies the node's name (UTF-8, cut to fit); 0 on success, 1 for an unknown handle. */
int32_t TSXAPI refhostNodeInfo(TsxHandle node, RefhostNodeInfo* info, char* name, int32_t nameSize);
/* The selected node, 0 for none. */
TsxHandle TSXAPI refhostSelection(void);
/* Names `node` `name` (UTF-8; "" leaves it unnamed); 0 on success, 1 for an unknown handle or a name
 * another node has. */
int32_t TSXAPI refhostRenameNode(TsxHandle node, const char* name);
/* Takes `node`, with everything under it, out of the scene's tree; a selection at or under it becomes
 * none. 0 on success, 1 for an unknown handle or a node not in the tree. Tells the scene-changed callback. */
int32_t TSXAPI refhostRemoveNode(TsxHandle node);

/* Polyhedron `object`'s vertex, face and corner counts; 0 on success, 1 for anything else. */
int32_t TSXAPI refhostPolyhedronSize(TsxHandle object, int32_t* vertices, int32_t* faces, int32_t* corners);
/* Copies its geometry into arrays of at least those sizes (the capacities are checked): the vertices,
 * each face's corner count, the corners' vertex indices face after face, and its vertex transform.
 * 0 on success, 1 when it is no polyhedron or an array is too small. */
int32_t TSXAPI refhostCopyPolyhedron(TsxHandle object, Vector3f* vertices, int32_t vertexCapacity,
                                     int32_t* faceSizes, int32_t faceCapacity, int32_t* corners,
                                     int32_t cornerCapacity, Transform3f* transform);

#ifdef __cplusplus
}
#endif

#endif
