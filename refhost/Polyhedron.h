// Polyhedron.h - the reference host's storage of one polyhedron: vertices, faces, vertex transform and
// the flags of the finishing calls. Not part of the host's interface.
#ifndef VELDAMO_REFHOST_POLYHEDRON_H
#define VELDAMO_REFHOST_POLYHEDRON_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "refhost/RefHost.h"

namespace refhost {

// Faces as flat arrays: the vertex index of every corner, face after face, and where each face's corners
// start. Arrays rather than vectors, so that a maker of millions of corners writes each once instead of
// after a pass that zeroes them. A leading run of faces with the same number of corners (a cylinder's
// quads) needs no starts: face f < uniformFaces owns the corners from f * uniformCorners on.
struct FaceList {
  size_t faceCount = 0;
  size_t cornerCount = 0;
  size_t uniformFaces = 0;
  uint32_t uniformCorners = 0;
  std::unique_ptr<int32_t[]> cornerVertices; // cornerCount entries; indices are kept as given
  // faceCount - uniformFaces + 1 entries: face uniformFaces + k owns the corners faceStarts[k] to
  // faceStarts[k + 1] - 1; the first entry is uniformFaces * uniformCorners, the last cornerCount.
  std::unique_ptr<uint32_t[]> faceStarts;
  // Room for `faces` faces of `corners` corners in all, not yet written, except the first and the last
  // start; the first `uniformFaces` faces have `uniformCorners` corners each.
  static FaceList Unwritten(size_t faces, size_t corners, size_t uniformFaces = 0,
                            uint32_t uniformCorners = 0);
  // Where face f's corners start (f = faceCount gives cornerCount).
  uint32_t Start(size_t face) const {
    return face < uniformFaces ? static_cast<uint32_t>(face) * uniformCorners
                               : faceStarts[face - uniformFaces];
  }
};

class Polyhedron {
public:
  std::vector<Vector3f> vertices;
  Transform3f transform = IdentityTransform();
  bool adjacencyComputed = false;
  bool topologyMarked = false;
  bool geometryMarked = false;
  bool materialsInitialized = false;

  // Replaces all faces.
  void SetFaces(FaceList faces);
  // Moves the faces out, leaving none.
  FaceList TakeFaces();
  void SetFaces(const std::vector<std::vector<int32_t>>& faces);

  size_t FaceCount() const { return faces_.faceCount; }
  // The host-owned array of face pointers, made when it is first asked for (a cylinder of a million
  // faces need not carry sixteen bytes per corner that nobody reads); valid until the faces are replaced.
  FaceRecord** FacePointers();
  // The index of `face` among this polyhedron's face records, or -1 when it is none of them.
  std::ptrdiff_t FaceIndexOf(const FaceRecord* face) const;
  // Whether face record `face` still holds the corner count and the vertex list the host gave it.
  bool FaceRecordIntact(size_t face) const;
  // The vertex indices of one face's corners.
  std::span<const int32_t> FaceCorners(size_t face) const {
    const uint32_t start = faces_.Start(face);
    return {faces_.cornerVertices.get() + start, faces_.Start(face + 1) - start};
  }

private:
  FaceList faces_;
  // The faces as the host hands them out; made by the first FacePointers after SetFaces.
  bool recordsMade_ = false;
  std::vector<FaceVertexEntry> entries_;
  std::vector<FaceRecord> records_;
  std::vector<FaceRecord*> facePointers_;
};

} // namespace refhost

#endif
