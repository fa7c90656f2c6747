// Polyhedron.h - the reference host's storage of one polyhedron: vertices, faces in the host's face
// records, vertex transform and the flags of the finishing calls. Not part of the host's interface.
#ifndef VELDAMO_REFHOST_POLYHEDRON_H
#define VELDAMO_REFHOST_POLYHEDRON_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "RefHost.h"

namespace refhost {

class Polyhedron {
public:
  std::vector<Vector3f> vertices;
  Transform3f transform = IdentityTransform();
  bool adjacencyComputed = false;
  bool topologyMarked = false;
  bool geometryMarked = false;
  bool materialsInitialized = false;

  // Replaces all faces. `corners` holds the corners of every face one after another; face f owns the
  // corners faceStarts[f] to faceStarts[f + 1] - 1, so faceStarts has one entry more than there are
  // faces and ends with corners.size(). Only each corner's vertexIndex is read; indices are kept as given.
  void SetFaces(std::vector<FaceVertexEntry> corners, std::vector<size_t> faceStarts);
  void SetFaces(const std::vector<std::vector<int32_t>>& faces);

  size_t FaceCount() const { return records_.size(); }
  // The host-owned array of face pointers; valid until the faces are replaced.
  FaceRecord** FacePointers() { return facePointers_.data(); }
  // The index of `face` among this polyhedron's faces, or -1 when it is none of them.
  std::ptrdiff_t FaceIndexOf(const FaceRecord* face) const;
  std::span<const FaceVertexEntry> FaceCorners(size_t face) const;

private:
  std::vector<FaceVertexEntry> corners_;
  std::vector<size_t> faceStarts_;
  std::vector<FaceRecord> records_;
  std::vector<FaceRecord*> facePointers_;
};

} // namespace refhost

#endif
