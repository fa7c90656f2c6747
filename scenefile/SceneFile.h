// SceneFile.h - the file formats: scene descriptions, the scene file (JSON) and OBJ readers and writers,
// text from outside input made safe to show, and the whole-or-nothing writer every output goes through.
//
// This layer knows no host and no plug-in: a scene description is plain data, which the reference host
// loads and the tools, tests and library build or read.
#ifndef VELDAMO_SCENEFILE_SCENEFILE_H
#define VELDAMO_SCENEFILE_SCENEFILE_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <istream>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tsxapi/TsxApi.h"

namespace scenefile {

// The largest scene or OBJ file the readers take, 256 MiB: a scene of the largest skin the command makes
// (1001 rings of 1001 vertices) takes under 100 MB. A larger file is refused before it is read, as is
// a pipe once it has given more (SceneFileError or ObjSectionsError, "is too large: ..."); text handed
// over in memory or as a stream is the caller's to bound.
inline constexpr uint64_t MaxInputBytes = uint64_t{256} << 20;

// --- Scene descriptions ---

struct Axes {
  Vector3f position{0, 0, 0};
  Vector3f orientation[3]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // X, Y, Z axis directions
};

Transform3f IdentityTransform();

enum class NodeKind { Group, Polyhedron, Other };

// One node of a scene description. Nodes are stored flat, in depth-first (file) order; `parent` is
// the index of the enclosing group, or -1 at the top. This keeps trees of any depth cheap to build
// and destroy.
struct NodeDescription {
  std::string name;
  NodeKind kind = NodeKind::Other;
  int32_t otherType = 0; // type code of an Other node
  int parent = -1;
  Axes axes;
  // Polyhedra only:
  std::vector<Vector3f> vertices;
  std::vector<std::vector<int32_t>> faces; // vertex indices per face, taken as written
  Transform3f transform = IdentityTransform();
};

struct SceneDescription {
  std::vector<NodeDescription> nodes;
  int selection = -1; // index into nodes, -1 = nothing selected

  // Builders; each returns the new node's index. A polyhedron without faces gets the ring and its reverse.
  int AddGroup(std::string name, int parent = -1, Axes axes = {});
  int AddPolyhedron(std::string name, int parent, std::vector<Vector3f> vertices,
                    Transform3f transform = IdentityTransform(), Axes axes = {},
                    std::vector<std::vector<int32_t>> faces = {});
  int AddOther(std::string name, int32_t type, int parent = -1);
};

// --- Scene files (JSON) ---
//
// The reader checks the file's shape only: JSON syntax, field types, unique node names and a selection
// that exists. Geometry is taken as written (any index, any number of vertices or faces, non-finite
// coordinates, any depth), so that bad host data can be written down. The one exception: each face of
// a two-faced polyhedron must list one entry per vertex of it, as the host guarantees for such faces.
// Numbers are read as the float nearest to the written decimal.

// A file that could not be read or written: the message, and the system's error number behind it (errno:
// ENOENT, EACCES, EISDIR, EPIPE...) when the system refused to open, read or write it, 0 when the cause
// was the file's content or a bound of the program's own.
class FileError : public std::runtime_error {
public:
  explicit FileError(const std::string& message, int systemError = 0)
      : std::runtime_error(message), systemError_(systemError) {}
  int SystemError() const noexcept { return systemError_; }

private:
  int systemError_;
};

// A refused scene file. The message names the file, the place (line:column for syntax errors, the
// node by its name and path such as nodes[0].children[2] otherwise) and what is wrong.
class SceneFileError : public FileError {
public:
  using FileError::FileError;
};

// Reads the scene file at `path`; throws SceneFileError when it cannot be read or is malformed.
SceneDescription ReadSceneFile(const std::string& path);
// Reads a scene from `text`; `name` stands for the file in messages.
SceneDescription ReadSceneText(std::string_view text, const std::string& name);

// Writes a scene file that ReadSceneText reads back to the same description: every float with 9
// significant digits (enough to give it back exactly), NaNs and infinities as "nan", "inf" and "-inf",
// every field written out, children nested as in the file format.
// Precondition: every parent comes before its children, as in any SceneDescription the host loads.
void WriteScene(std::ostream& out, const SceneDescription& scene);
// An output that could not be written; the message names the file and gives the reason.
class FileWriteError : public FileError {
public:
  using FileError::FileError;
};

// Writes the file whole or not at all (WriteFileWhole); throws FileWriteError naming the file when it
// cannot be written.
void WriteSceneFile(const std::string& path, const SceneDescription& scene);

// --- OBJ sections ---
//
// Each `o` or `g` statement starts a section, named as written, which takes the polygon faces that
// follow it: one face (its reverse is added as the second, as scene files do) or two (taken as
// written). Coordinates are world coordinates; transforms and axes are identity. The sections go
// into one group, in file order, and the group is selected.

// "FILE:LINE: reason".
class ObjSectionsError : public FileError {
public:
  using FileError::FileError;
};

// Reads the OBJ text of `in`; `fileName` names it in messages. Throws ObjSectionsError.
SceneDescription ReadObjSections(std::istream& in, const std::string& fileName, const std::string& groupName);
// Reads the file at `path`; the group takes the file's name without its extension.
SceneDescription ReadObjSectionsFile(const std::string& path);
// True for a path ending in ".obj", in any letter case.
bool IsObjPath(const std::string& path);

// --- OBJ files ---
//
// A mesh's vertex array as it stands, one `v` line per vertex with 9 significant digits (enough to give
// back every float exactly), then one `f` line per face with 1-based vertex numbers. Indices are
// written as stored, even ones outside the vertex array. A mesh given a name starts with `o NAME`, so
// that a section written so opens again as an OBJ section of that name; in the name, each line end,
// NUL and '#' and a last backslash are written as '_', and spaces and tabs at its ends are left out.
// Without a name there is no `o` line.
void WriteObj(std::ostream& out, const std::vector<Vector3f>& vertices,
              const std::vector<std::vector<int32_t>>& faces, std::string_view name = {});
// Writes the file whole or not at all (WriteFileWhole); throws FileWriteError naming the file when it
// cannot be written.
void WriteObjFile(const std::string& path, const std::vector<Vector3f>& vertices,
                  const std::vector<std::vector<int32_t>>& faces, std::string_view name = {});

// --- Text from outside input ---

// True when `text` is well-formed UTF-8 throughout.
bool IsValidUtf8(std::string_view text);

// `text` with each byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD; text that is
// already UTF-8 comes back unchanged. For every output that promises UTF-8 (JSON, OBJ names, labels).
// A text of more than `characters` characters (a bad byte counts as one) is cut there and ends in "...".
std::string ValidUtf8(std::string_view text, size_t characters = std::string_view::npos);

// A name as it is shown to people (an audit, a picture's label): bytes that are not UTF-8 replaced as by
// ValidUtf8; control characters and backslashes written as \xNN, C1 controls and the marks, overrides and
// isolates that turn the text's direction as \uXXXX, so that no name can move a terminal's cursor, cut a
// line or reorder what follows it. Cut after `characters` characters as ValidUtf8 does.
std::string ShownName(std::string_view text, size_t characters = std::string_view::npos);

// A short piece of `text` for a message: control characters, backslashes and bytes that are not UTF-8 are
// written as \xNN (so a NUL byte cannot cut the message short), C1 controls and direction overrides as
// \uXXXX as in ShownName, and a text longer than `characters` characters is cut, saying how long it was.
std::string Excerpt(std::string_view text, size_t characters = 40);

// A file's name for a message, as the user wrote it (a Windows path keeps its backslashes): only control
// characters and bytes that are not UTF-8 are written as \xNN.
std::string FileNameText(std::string_view path);

// --- Writing files whole or not at all ---
//
// An output goes to a hidden temporary file in the target's folder, is flushed to the disk, and is
// renamed over the target once it is complete; the folder is flushed after the rename. A write that
// fails midway (a full disk, a file size limit) leaves the target as it was, an existing file keeps its
// content until the new one is whole, and no temporary file is left behind. A target that exists and is
// neither a regular file nor a folder (a pipe, a FIFO, a terminal, a device such as /dev/null, a socket)
// cannot be replaced and is written directly, as it stands: opened without being created or truncated,
// a socket connected to. So is every path that names a descriptor of this process (/dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/PID/fd/N, or a link to one of them), whatever it
// reaches: the stream writer writes to a copy of that descriptor at its place, so that a pipe, a socket
// or a file opened for appending gets the output as its opener meant, and the descriptor stays open.

// True when a write to `path` goes to it directly, as above, and not through a temporary file.
bool IsWrittenDirectly(const std::string& path);

// A writer's own reason for failing (as opposed to the file's): thrown from within `write` below, it
// ends the write as a failed one with its text as the reason.
class WriteFailure : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// How a write ended: `reason` is "" when the output is whole at its place, else why not; `systemError` is
// the system's error number behind that reason (errno: ENOSPC, EACCES, EPIPE...), 0 when the system did
// not refuse (the writer's own WriteFailure, a lack of memory).
struct WriteResult {
  std::string reason;
  int systemError = 0;

  bool Written() const { return reason.empty(); }
};

// Calls `write` with the path of a file to fill, then puts that file at `path`. `write` gives a result
// with no reason when it wrote everything. Gives a result with no reason when `path` holds the output. A
// target written directly is given to `write` as `path` itself (a writer that opens paths cannot reach a
// socket's descriptor that way: prefer WriteStreamWhole).
WriteResult WriteFileWhole(const std::string& path,
                           const std::function<WriteResult(const std::string&)>& write);

// The same for a writer that fills a stream; a failed write's reason is the system's (such as "File too
// large"), and "out of memory" when the writer ran out of it. A reader that has gone from a pipe or a
// socket is a failed write (EPIPE, "Broken pipe"), never a signal: SIGPIPE is held back on the writing
// thread while it writes, and the one the write raised is taken back, so that the caller lives on.
WriteResult WriteStreamWhole(const std::string& path, const std::function<void(std::ostream&)>& write);

// --- JSON ---

// The allocator for every RapidJSON parser, document and writer of the project: RapidJSON's own,
// except that a request the system cannot meet throws std::bad_alloc, where RapidJSON would go on
// writing through a null block.
class JsonAllocator {
public:
  static const bool kNeedFree = true;
  void* Malloc(size_t size) { return size == 0 ? nullptr : Checked(std::malloc(size)); }
  void* Realloc(void* original, size_t, size_t newSize) {
    if (newSize == 0) {
      std::free(original);
      return nullptr;
    }
    return Checked(std::realloc(original, newSize));
  }
  static void Free(void* block) { std::free(block); }

private:
  static void* Checked(void* block) {
    if (block == nullptr)
      throw std::bad_alloc();
    return block;
  }
};

} // namespace scenefile

#endif
