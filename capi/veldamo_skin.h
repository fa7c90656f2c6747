/* veldamo_skin.h - the skin builder as a library: build or read a scene of flat cross-section polygons,
 * run the Skin command on the selected group, and read the skin it made or the message it showed.
 *
 * C99 and C++. Plain types only: float, int32_t, uint32_t, size_t, pointers, UTF-8 texts and the three
 * handle types, each a uint32_t in a struct of its own. Every name starts with vs_ or VS_.
 *
 * Conventions for every function of this header:
 * - It returns a status (int32_t): VS_OK, or one of the VS_ERR_ codes below. On any status but VS_OK
 *   nothing was changed: no scene, node, outcome or output parameter was touched (except where a
 *   function says otherwise), and vs_last_error() gives a message in English that says what was wrong.
 * - Nothing is thrown, nothing aborts: a null pointer, a count over the limits, an index out of range, a
 *   handle that is not (or no longer) what the function expects is refused with a status.
 * - Handles (vs_scene, vs_node, vs_outcome) hold numbers the library gives out, never 0 and never given
 *   out twice in one process, whatever their kind: a handle of one kind passed as another, a node of
 *   another scene, or a handle that was freed is refused with VS_ERR_BAD_HANDLE.
 * - Texts the library gives (const char*) are UTF-8, NUL-terminated, owned by the library and valid for
 *   as long as the function says; the caller never frees them. Texts the caller gives are read during the
 *   call only; names must be UTF-8.
 * - Arrays the library gives point into the outcome that owns them and stay valid, unchanged, until that
 *   outcome is freed. Arrays the caller gives are read during the call only.
 *
 * Threads: any thread may call any function at any time, and calls on different scenes and outcomes run
 * side by side, each on its own: the library keeps no state of a command outside the call that runs it
 * (each thread has a command state and a block of memory of its own, reused from one of its calls to
 * the next). On one scene, calls that only read it (vs_skin, vs_scene_write_file, vs_scene_selection,
 * vs_scene_node_count, vs_scene_node_at, vs_scene_find_node and its _sized form, vs_node_name,
 * vs_node_info, vs_node_axes) run side by side too, many Skin commands on the same scene among them; a
 * call that changes it (vs_scene_add_..., vs_scene_select, and vs_node_polyhedron, which makes the face
 * arrays it gives) waits for the calls on that scene that have begun and holds off the others until it
 * ends; no call waits for a call on another scene. vs_scene_free waits for nothing: a scene freed while a
 * call on another thread uses it lives until that call ends. Arrays and texts already given out may be read
 * from any thread without a call, while what gave them stays (a scene not changed, an outcome not freed).
 *
 * Versions: VS_VERSION_MAJOR, VS_VERSION_MINOR and VS_VERSION_PATCH are the version of this header, and
 * VS_VERSION_NUMBER the three in one number (major * 10000 + minor * 100 + patch: 10100 for 1.1.0);
 * vs_version_number() is the same number of the library that was loaded. An addition to this header
 * raises the minor version, and each function says the version that added it ("Since 1.1"; no mention:
 * since 1.0). A caller tests for a function at compile time with VS_VERSION_NUMBER and at run time with
 * vs_version_number():
 *     #if VS_VERSION_NUMBER >= 10100
 *       if (vs_version_number() >= 10100) vs_node_name(scene, node, &name, &size);
 *     #endif
 * VS_ABI_VERSION changes only when a function of this header changes in a way that a program built
 * against the old header would call wrongly; additions keep it. A program checks at start that the
 * library it loaded is one it can call:
 *     if (vs_check_version(VS_ABI_VERSION) != VS_OK) { fprintf(stderr, "%s\n", vs_last_error()); ... }
 * On Linux the functions carry symbol versions, one node per minor version (VELDAMO_SKIN_1.0,
 * VELDAMO_SKIN_1.1), so that a program built against a newer library refuses to start with an older
 * one that lacks a function it calls.
 */
#ifndef VELDAMO_SKIN_H
#define VELDAMO_SKIN_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(VELDAMO_SKIN_BUILDING)
#define VS_API __declspec(dllexport)
#else
#define VS_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VS_API __attribute__((visibility("default")))
#else
#define VS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* --- Versions ------------------------------------------------------------------------------------- */

#define VS_ABI_VERSION 1u
#define VS_VERSION_MAJOR 1
#define VS_VERSION_MINOR 1
#define VS_VERSION_PATCH 0
#define VS_VERSION_STRING "1.1.0"
#define VS_VERSION_NUMBER (VS_VERSION_MAJOR * 10000 + VS_VERSION_MINOR * 100 + VS_VERSION_PATCH)

/* The ABI version of the library as built (VS_ABI_VERSION of its own header). Never fails. */
VS_API uint32_t vs_abi_version(void);

/* The library's version, such as "1.1.0"; static storage. Never fails. */
VS_API const char* vs_version_string(void);

/* The library's version as one number, VS_VERSION_NUMBER of its own header (10100 for 1.1.0), to test
 * at run time for a function that a version added. Never fails. Since 1.1. */
VS_API uint32_t vs_version_number(void);

/* VS_OK when the library's ABI version is `abi_version` (pass VS_ABI_VERSION of the header the caller
 * was built against); VS_ERR_VERSION otherwise, with a message naming both versions. */
VS_API int32_t vs_check_version(uint32_t abi_version);

/* --- Status and errors ---------------------------------------------------------------------------- */

enum {
  VS_OK = 0,
  VS_ERR_NULL_ARGUMENT = 1,    /* a pointer that must not be null was null */
  VS_ERR_INVALID_ARGUMENT = 2, /* a value out of its range: a face naming a vertex the polyhedron does not
                                  have, a name that is not UTF-8 or already used, an unknown flag... */
  VS_ERR_LIMIT = 3,            /* a count over the limits below */
  VS_ERR_BAD_HANDLE = 4,       /* not a live handle of the kind asked for, or a node of another scene */
  VS_ERR_READ = 5,             /* a file or text could not be read or is malformed (the message says where) */
  VS_ERR_WRITE = 6,            /* a file could not be written; the target is left as it was */
  VS_ERR_NO_MEMORY = 7,        /* the library ran out of memory; nothing was changed */
  VS_ERR_NO_SKIN = 8,          /* the outcome holds no skin (the command reported an error) */
  VS_ERR_VERSION = 9,          /* the library is not the version the caller was built against */
  VS_ERR_INTERNAL = 10,        /* a fault of the library itself; the message says what */
  VS_ERR_NOT_FOUND = 11        /* no node has the name asked for (since 1.1) */
};

/* The message of the last call on this thread that did not return VS_OK ("" before any). Owned by the
 * library, valid until this thread's next call of a vs_ function. Never fails, never null. */
VS_API const char* vs_last_error(void);

/* The system's error number (errno: ENOENT, EACCES, EISDIR, EPIPE...) behind the last call on this thread
 * that did not return VS_OK, when that call failed because the system refused to open, read or write a file
 * (VS_ERR_READ, VS_ERR_WRITE); 0 for any other failure, and before any. Never fails. Since 1.1.
 * A write to a pipe or a socket whose reader has gone is such a failure (EPIPE), never a SIGPIPE that ends
 * the caller: the library holds the signal back on the writing thread and takes back the one it raised. */
VS_API int32_t vs_last_system_error(void);

/* The name of a status, such as "VS_ERR_BAD_HANDLE"; "unknown status" for other values. Static storage. */
VS_API const char* vs_status_name(int32_t status);

/* --- Limits --------------------------------------------------------------------------------------- */

#define VS_MAX_NODES 16777216u    /* nodes of one scene */
#define VS_MAX_VERTICES 16777216u /* vertices of one polyhedron */
#define VS_MAX_CORNERS 67108864u  /* face corners of one polyhedron, all faces together */
#define VS_MAX_NAME_BYTES 4096u   /* bytes of one name, without the NUL */

/* What the Skin command takes at most (more is not refused here: the command reports it). */
#define VS_MAX_SECTIONS 1001u
#define VS_MAX_RING_VERTICES 1001u

/* --- Handles -------------------------------------------------------------------------------------- */

/* Each kind of handle is a type of its own, so that the compiler refuses a node passed where a scene is
 * asked for. Inside each is the number the library gave out (id); a handle is passed and stored by value,
 * as that number would be (the same size and the same place in calls). The none of each kind (id 0) is
 * VS_NO_SCENE, VS_NO_NODE (also the top of a scene, as a parent) and VS_NO_OUTCOME; vs_same_scene,
 * vs_same_node and vs_same_outcome tell whether two handles of one kind are the same. */
typedef struct vs_scene {
  uint32_t id;
} vs_scene; /* a scene the caller owns */
typedef struct vs_node {
  uint32_t id;
} vs_node; /* a node of one scene, valid as long as its scene */
typedef struct vs_outcome {
  uint32_t id;
} vs_outcome; /* what one Skin command left, owned by the caller */

#ifdef __cplusplus
#define VS_NO_SCENE (vs_scene{0u})
#define VS_NO_NODE (vs_node{0u})
#define VS_NO_OUTCOME (vs_outcome{0u})
#else
#define VS_NO_SCENE ((vs_scene){0u})
#define VS_NO_NODE ((vs_node){0u})
#define VS_NO_OUTCOME ((vs_outcome){0u})
#endif

static inline int vs_same_scene(vs_scene a, vs_scene b) {
  return a.id == b.id;
}
static inline int vs_same_node(vs_node a, vs_node b) {
  return a.id == b.id;
}
static inline int vs_same_outcome(vs_outcome a, vs_outcome b) {
  return a.id == b.id;
}

/* Node kinds, as the host's type codes. Any other code is an "other" object (a light, a camera...). */
#define VS_TYPE_POLYHEDRON 201
#define VS_TYPE_GROUP 202

/* --- Building a scene ----------------------------------------------------------------------------- */
/* Geometry arrays, as the host keeps them:
 * - vertices: vertex_count points, x y z each (3 * vertex_count floats), in the polyhedron's own frame;
 * - faces: face_count faces; face f has face_sizes[f] corners, and corners holds the vertex index of every
 *   corner, face after face (the sum of face_sizes entries in all);
 * - a transform: 12 floats, the 3 x 4 matrix row by row, p' = M[0..2][0..2] p + M[0..2][3]; NULL is identity;
 * - axes: 12 floats, the position, then the X, Y and Z axis directions; NULL is the identity axes
 *   (position 0, 0, 0; directions 1 0 0, 0 1 0, 0 0 1).
 * Nodes are kept in the order they are added; a node is added as the last child of `parent` (a group of
 * the same scene), or at the end of the top level for parent VS_NO_NODE. Groups nest to any depth. */

/* Makes an empty scene with nothing selected; *out_scene gets its handle. The caller frees it with
 * vs_scene_free. Fails with VS_ERR_NULL_ARGUMENT or VS_ERR_NO_MEMORY. */
VS_API int32_t vs_scene_new(vs_scene* out_scene);

/* Frees `scene` and its nodes; their handles are refused from then on. Outcomes of commands run on it
 * stay valid. vs_scene_free(VS_NO_SCENE) does nothing and gives VS_OK; any other handle that is no live scene
 * gives VS_ERR_BAD_HANDLE. */
VS_API int32_t vs_scene_free(vs_scene scene);

/* Adds a group. `name` (UTF-8, at most VS_MAX_NAME_BYTES bytes) is NULL or "" for an unnamed node;
 * a name must not be used by another node of the scene. `axes` as above. *out_node gets the new node's
 * handle; out_node may be NULL when the caller does not need it. */
VS_API int32_t vs_scene_add_group(vs_scene scene, vs_node parent, const char* name, const float* axes,
                                  vs_node* out_node);

/* Adds a polyhedron. `vertices` (3 * vertex_count floats) may be NULL only when vertex_count is 0; every
 * float is taken as given, not-a-number and infinities included. With face_count 0 (face_sizes and
 * corners may then be NULL) the polyhedron gets the two sides of one flat polygon: the ring 0, 1, ...,
 * vertex_count - 1 and the same ring reversed, as a section has. Otherwise every corner must name one of
 * its vertices (0 <= index < vertex_count): VS_ERR_INVALID_ARGUMENT names the first that does not.
 * Counts over VS_MAX_VERTICES or VS_MAX_CORNERS give VS_ERR_LIMIT. Names, transform, axes and out_node
 * as above. */
VS_API int32_t vs_scene_add_polyhedron(vs_scene scene, vs_node parent, const char* name,
                                       const float* vertices, size_t vertex_count, const uint32_t* face_sizes,
                                       size_t face_count, const int32_t* corners, const float* transform,
                                       const float* axes, vs_node* out_node);

/* Adds `count` polyhedra as the last children of `parent`, in order, as `count` calls of
 * vs_scene_add_polyhedron would, from arrays stacked polyhedron after polyhedron (one call instead of a
 * thousand for a group of sections):
 * - vertex_counts: count entries; `vertices` holds the vertices of all of them, 3 floats each, the first
 *   polyhedron's first (NULL only when every count is 0);
 * - face_counts: count entries, or NULL for all 0: a polyhedron of face count 0 gets the two sides of one
 *   flat polygon, as above. face_sizes holds the sizes of all their faces and corners the corners of all
 *   those faces, one polyhedron's after another's (either may be NULL when nothing is in it);
 * - names: count entries (each NULL or "" for an unnamed node), or NULL for all unnamed; a name must not
 *   be used by another node of the scene nor twice in the call;
 * - transforms: count x 12 floats, axes: count x 12 floats, as above; NULL for all identity;
 * - out_nodes: room for count handles, or NULL.
 * Every polyhedron is checked as vs_scene_add_polyhedron checks it, and the message of a refusal starts
 * with the polyhedron's place ("polyhedron 3: "). All or nothing: on any status but VS_OK no node was
 * added. count 0 adds nothing; a count that would take the scene past VS_MAX_NODES gives VS_ERR_LIMIT.
 * Since 1.1. */
VS_API int32_t vs_scene_add_polyhedra(vs_scene scene, vs_node parent, size_t count, const char* const* names,
                                      const float* vertices, const size_t* vertex_counts,
                                      const size_t* face_counts, const uint32_t* face_sizes,
                                      const int32_t* corners, const float* transforms, const float* axes,
                                      vs_node* out_nodes);

/* Adds an object of another kind, by its type code (not VS_TYPE_POLYHEDRON or VS_TYPE_GROUP: those are
 * refused with VS_ERR_INVALID_ARGUMENT). The Skin command refuses a group that holds one. */
VS_API int32_t vs_scene_add_other(vs_scene scene, vs_node parent, const char* name, int32_t type_code,
                                  vs_node* out_node);

/* Selects `node` of `scene`, or nothing for VS_NO_NODE. */
VS_API int32_t vs_scene_select(vs_scene scene, vs_node node);

/* The selected node, VS_NO_NODE when nothing is selected. */
VS_API int32_t vs_scene_selection(vs_scene scene, vs_node* out_node);

/* The number of nodes of `scene`. */
VS_API int32_t vs_scene_node_count(vs_scene scene, size_t* out_count);

/* The node at `index` (0 <= index < node count) in the scene's order: depth first, each group before
 * its children and the children in the order they were added, as a scene file lists them and the Skin
 * command takes them, however the scene was built (a node added to a group that has a later sibling
 * comes before that sibling). */
VS_API int32_t vs_scene_node_at(vs_scene scene, size_t index, vs_node* out_node);

/* The node named `name`; VS_ERR_NOT_FOUND when no node has that name ("" names none). Library versions
 * before 1.1 gave VS_ERR_INVALID_ARGUMENT for a name that no node has. */
VS_API int32_t vs_scene_find_node(vs_scene scene, const char* name, vs_node* out_node);

/* The same for a name of `size` bytes, which may hold NUL bytes (a scene file may name a node "a\u0000b");
 * `name` may be NULL only when size is 0. VS_ERR_NOT_FOUND when no node has that name. Since 1.1. */
VS_API int32_t vs_scene_find_node_sized(vs_scene scene, const char* name, size_t size, vs_node* out_node);

/* A node's type code (VS_TYPE_POLYHEDRON, VS_TYPE_GROUP or another object's), its parent (VS_NO_NODE at the
 * top) and its name ("" for an unnamed node; valid until a node is added to the scene or it is freed). Any
 * out pointer may be NULL. */
VS_API int32_t vs_node_info(vs_scene scene, vs_node node, int32_t* out_type, vs_node* out_parent,
                            const char** out_name);

/* A node's name whole: *out_name gets its bytes (NUL-terminated, "" for an unnamed node), *out_size their
 * number without the terminating NUL (out_size may be NULL). A name read from a scene file may hold NUL
 * bytes, and one written there as \udc80 to \udcff escapes holds the bytes 0x80 to 0xFF, which are not
 * UTF-8: the size tells where it ends. Valid as vs_node_info's name is. Since 1.1. */
VS_API int32_t vs_node_name(vs_scene scene, vs_node node, const char** out_name, size_t* out_size);

/* A node's axes (12 floats as above), for a node of any kind. Since 1.1. */
VS_API int32_t vs_node_axes(vs_scene scene, vs_node node, float* out_axes);

/* A polyhedron's geometry as the scene holds it: its vertices (3 * vertex count floats, taken as given or
 * read), its faces (face sizes and corners as above; corners are as written in a file, which may name
 * vertices the polyhedron does not have), its transform and axes (12 floats each). The arrays are owned by
 * the scene and valid until a node is added to it or it is freed; no copy is made of the vertices. An
 * array of 0 entries is given as NULL. Any out pointer may be NULL.
 * VS_ERR_INVALID_ARGUMENT when the node is no polyhedron. Since 1.1. */
VS_API int32_t vs_node_polyhedron(vs_scene scene, vs_node node, const float** out_vertices,
                                  size_t* out_vertex_count, const uint32_t** out_face_sizes,
                                  size_t* out_face_count, const int32_t** out_corners,
                                  size_t* out_corner_count, float* out_transform, float* out_axes);

/* --- Scene files and OBJ sections ----------------------------------------------------------------- */

/* Reads a scene from the file at `path` (UTF-8) with the readers tsxskin uses: OBJ sections when the
 * path ends in ".obj" (any letter case: each `o` or `g` statement starts a section, the sections go into
 * one group named after the file, and that group is selected), a scene file (JSON) otherwise. Geometry is
 * taken as written, as the host would hold it. *out_scene gets a new scene that the caller frees.
 * VS_ERR_READ, with the reader's message (file, place, reason), when the file cannot be read or is
 * malformed; when the system refused to open or read it, vs_last_system_error() gives its error number. */
VS_API int32_t vs_scene_read_file(const char* path, vs_scene* out_scene);

#define VS_FORMAT_SCENE_FILE 0u   /* the scene file format (JSON) */
#define VS_FORMAT_OBJ_SECTIONS 1u /* OBJ sections */

/* The same from `size` bytes of text in memory (`text` may be NULL only when size is 0); `name` stands for
 * the file in messages and, for OBJ sections, names the group (NULL: "sections"). */
VS_API int32_t vs_scene_read_text(const char* text, size_t size, uint32_t format, const char* name,
                                  vs_scene* out_scene);

/* Writes `scene` as a scene file at `path` that vs_scene_read_file reads back to the same scene (floats
 * exactly). The file is written whole or not at all; a target that is no regular file (a pipe, a device,
 * a socket, a name of a descriptor such as /dev/stdout or /dev/fd/N) is written directly, and the
 * caller's descriptor stays open. VS_ERR_INVALID_ARGUMENT when the selected node has no name (a scene
 * file selects by name); VS_ERR_WRITE with the reason when it cannot be written (and
 * vs_last_system_error() the system's error number when the system refused). */
VS_API int32_t vs_scene_write_file(vs_scene scene, const char* path);

/* --- The Skin command ----------------------------------------------------------------------------- */

/* "Apply Rotation of Axes": each ring's start vertex is chosen on the section as turned back by its
 * rotation against its own axes. */
#define VS_APPLY_AXES_ROTATION 1u
/* For vs_skin_sections: the outcome's face sizes are made in the call, as vs_outcome_face_sizes makes them
 * on its first call, so that reading them takes no time of the reader's (since 1.1). */
#define VS_MAKE_FACE_SIZES 2u

/* Runs the Skin command on the selected node of `scene`, with the library's own host holding that scene,
 * as the plug-in runs in trueSpace (the same skin bit for bit). `flags` is 0 or VS_APPLY_AXES_ROTATION
 * (other bits are refused). The scene is not changed: the skin goes into the outcome. VS_OK means the command
 * ran to its end, whether it made a skin or reported an error: *out_outcome gets a new outcome that the
 * caller frees with vs_outcome_free, and that outcome tells which. A failure status means the command did not
 * run (a bad handle, VS_ERR_NO_MEMORY for the library's own memory). Reads the scene only: see Threads above.
 */
VS_API int32_t vs_skin(vs_scene scene, uint32_t flags, vs_outcome* out_outcome);

/* Skins `count` sections in one call: the outcome is the one that vs_scene_new, vs_scene_add_group (an
 * unnamed group at the top), vs_scene_add_polyhedra (count sections under it, unnamed, each with the two
 * sides of one flat polygon, identity transforms and axes), vs_scene_select (the group), vs_skin and
 * vs_scene_free would give, bit for bit, without a scene to make, lock and free. `vertices` holds the
 * sections' vertices, 3 floats each, the first section's first (NULL only when every count is 0), and
 * vertex_counts their counts (count entries; NULL only when count is 0). `flags` is 0 or any of
 * VS_APPLY_AXES_ROTATION and VS_MAKE_FACE_SIZES (other bits are refused). Refused as those calls would
 * refuse the same arrays, a refusal's message starting with the section's place ("section 3: "); a
 * count over VS_MAX_NODES - 1 (the group is a node too) gives VS_ERR_LIMIT. Reads nothing but the
 * caller's arrays, which it copies: it runs beside any other call. Since 1.1. */
VS_API int32_t vs_skin_sections(const float* vertices, const size_t* vertex_counts, size_t count,
                                uint32_t flags, vs_outcome* out_outcome);

/* Frees an outcome and every array and text it gave out. vs_outcome_free(VS_NO_OUTCOME) does nothing and
 * gives VS_OK; any other handle that is no live outcome gives VS_ERR_BAD_HANDLE. */
VS_API int32_t vs_outcome_free(vs_outcome outcome);

/* --- The outcome ---------------------------------------------------------------------------------- */
/* Every pointer given by these functions is owned by the outcome and valid until it is freed. */

/* How the command ended (out_result) and its error code (out_error_code): */
#define VS_SKIN_MADE 0              /* a skin was made; error code 0 */
#define VS_SKIN_ERROR_REPORTED 1    /* the command showed an error message and made nothing */
#define VS_SKIN_CONVERSION_FAILED 2 /* a value did not fit a 32-bit key: the error box, nothing made */
/* The command's error codes (out_error_code): */
#define VS_SKIN_OK 0
#define VS_SKIN_NO_MEMORY (-2)                /* VLX : 07 */
#define VS_SKIN_NO_OBJECT_SELECTED (-1001)    /* VLX : 01 */
#define VS_SKIN_UNSUITABLE_OBJECT (-1002)     /* VLX : 02 */
#define VS_SKIN_UNSUITABLE_GROUPING (-1003)   /* VLX : 03 */
#define VS_SKIN_VERTEX_COUNT_MISMATCH (-1004) /* VLX : 04 */
#define VS_SKIN_CYLINDER_FAILED (-1005)       /* VLX : 05 */
#define VS_SKIN_Z_AXIS_CHANGED (-1006)        /* VLX : 06 */
/* Either out pointer may be NULL. */
VS_API int32_t vs_outcome_result(vs_outcome outcome, int32_t* out_result, int32_t* out_error_code);

/* The text the command showed, in the command's own words: a VLX message ("VLX : 01 - No object
 * selected."), or the conversion failure's ("'…' は整数ではありません"); "" when it made a skin. */
VS_API int32_t vs_outcome_message(vs_outcome outcome, const char** out_text);

/* The sections the command counted (out_section_count), the vertices of each ring (out_ring_vertex_count),
 * and each ring's start position in the skin (out_ring_starts: section_count entries, NULL when 0).
 * What the command had counted when it stopped, also when it reported an error. Any out pointer may be NULL.
 */
VS_API int32_t vs_outcome_sections(vs_outcome outcome, uint32_t* out_section_count,
                                   uint32_t* out_ring_vertex_count, const int32_t** out_ring_starts);

/* The skin's vertices: *out_count points, x y z each, as the host holds them (the skin's own frame; its
 * transform is the identity). No copy is made. VS_ERR_NO_SKIN when the command made no skin. */
VS_API int32_t vs_outcome_vertices(vs_outcome outcome, const float** out_xyz, size_t* out_count);

/* The skin's faces: *out_face_count faces whose corners' vertex indices lie in *out_corners (face after
 * face, *out_corner_count in all): the (sections - 1) * ring quads first, then the two caps. No copy is
 * made. VS_ERR_NO_SKIN when the command made no skin. Any out pointer may be NULL. */
VS_API int32_t vs_outcome_faces(vs_outcome outcome, const int32_t** out_corners, size_t* out_corner_count,
                                size_t* out_face_count);

/* Each face's corner count (face count entries), made on the first call and kept by the outcome.
 * VS_ERR_NO_SKIN when the command made no skin. */
VS_API int32_t vs_outcome_face_sizes(vs_outcome outcome, const uint32_t** out_sizes);

/* The skin's axes (12 floats as above: the selected group's axes) and vertex transform (12 floats).
 * Either pointer may be NULL. VS_ERR_NO_SKIN when the command made no skin. */
VS_API int32_t vs_outcome_axes(vs_outcome outcome, float* out_axes, float* out_transform);

/* Everything vs_outcome_read gives in one call: what vs_outcome_result, vs_outcome_message,
 * vs_outcome_sections, vs_outcome_vertices, vs_outcome_faces and vs_outcome_axes give, the pointers owned
 * by the outcome as theirs are. When the command made no skin, the skin's pointers are NULL, its counts 0
 * and its axes and transform all 0. face_sizes is NULL until the face sizes are made (by
 * vs_outcome_face_sizes or VS_MAKE_FACE_SIZES), so that the call takes no time that grows with the skin.
 * A skin's vertices, corners and face sizes lie in one block, in this order, each straight after the one
 * before (corners at vertices + 3 * vertex_count floats, face sizes at corners + corner_count), so that a
 * caller may see the three through one piece of memory. Since 1.1. */
typedef struct vs_outcome_data {
  int32_t result;
  int32_t error_code;
  const char* message;
  uint32_t section_count;
  uint32_t ring_vertex_count;
  const int32_t* ring_starts;
  const float* vertices; /* vertex_count points, x y z each */
  size_t vertex_count;
  const int32_t* corners;
  size_t corner_count;
  size_t face_count;
  const uint32_t* face_sizes;
  float axes[12];
  float transform[12];
} vs_outcome_data;

/* Fills *out_data with all that the outcome holds (see vs_outcome_data), whether it made a skin or not.
 * Since 1.1. */
VS_API int32_t vs_outcome_read(vs_outcome outcome, vs_outcome_data* out_data);

/* Writes the skin as an OBJ file at `path` with tsxskin's writer (the same bytes as tsxskin --obj),
 * whole or not at all (other targets as vs_scene_write_file says). VS_ERR_NO_SKIN when the command made
 * no skin; VS_ERR_WRITE with the reason (and vs_last_system_error() the system's error number when the
 * system refused). */
VS_API int32_t vs_outcome_write_obj(vs_outcome outcome, const char* path);

#ifdef __cplusplus
}
#endif

#endif
