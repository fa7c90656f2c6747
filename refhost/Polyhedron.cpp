/*
 * Keeps a polyhedron's faces as flat corner and start arrays, and builds from them, on first
 * request, the pointer-linked face records the host hands out. Replacing the faces or taking them
 * ends in SetFaces(FaceList), which drops those records, so face pointers obtained earlier must
 * not be used afterwards. FaceIndexOf and FaceRecordIntact work on the built records: before
 * FacePointers has run, the first answers -1 and the second must not be called.
 */
#include "refhost/Polyhedron.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

namespace refhost {

FaceList FaceList::Unwritten(size_t faces, size_t corners, size_t uniformFaces, uint32_t uniformCorners) {
  // Starts are stored as uint32_t, so a larger corner total could not be addressed.
  if (corners > std::numeric_limits<uint32_t>::max()) {
    throw std::length_error("a polyhedron has more face corners than the host can count");
  }
  if (uniformFaces > faces || uniformFaces * uniformCorners > corners) {
    throw std::invalid_argument("a face list's uniform faces do not fit in it");
  }
  FaceList list;
  list.faceCount = faces;
  list.cornerCount = corners;
  list.uniformFaces = uniformFaces;
  list.uniformCorners = uniformCorners;
  // At least one entry each, so that even an empty face has a valid, non-null corner pointer.
  list.cornerVertices = std::make_unique_for_overwrite<int32_t[]>(std::max<size_t>(corners, 1));
  // For 5 faces with 18 corners, the first 3 having 4 each, this makes 3 entries: 12, one the
  // caller must fill in, and 18.
  list.faceStarts = std::make_unique_for_overwrite<uint32_t[]>(faces - uniformFaces + 1);
  list.faceStarts[0] = static_cast<uint32_t>(uniformFaces * uniformCorners);
  // When all faces are uniform there is one entry, and this write, coming last, makes it the
  // corner count.
  list.faceStarts[faces - uniformFaces] = static_cast<uint32_t>(corners);
  return list;
}

void Polyhedron::SetFaces(FaceList faces) {
  faces_ = std::move(faces);
  recordsMade_ = false;
  entries_.clear();
  records_.clear();
  facePointers_.clear();
}

FaceList Polyhedron::TakeFaces() {
  FaceList taken = std::move(faces_);
  // Moving leaves the old counts behind with null arrays; a fresh empty list brings them back into
  // step.
  SetFaces(FaceList::Unwritten(0, 0));
  return taken;
}

void Polyhedron::SetFaces(const std::vector<std::vector<int32_t>>& faces) {
  size_t cornerCount = 0;
  for (const std::vector<int32_t>& face : faces) {
    cornerCount += face.size();
  }
  FaceList list = FaceList::Unwritten(faces.size(), cornerCount);
  size_t corner = 0;
  for (size_t f = 0; f < faces.size(); ++f) {
    list.faceStarts[f] = static_cast<uint32_t>(corner);
    std::copy(faces[f].begin(), faces[f].end(), list.cornerVertices.get() + corner);
    corner += faces[f].size();
  }
  SetFaces(std::move(list));
}

FaceRecord** Polyhedron::FacePointers() {
  if (!recordsMade_) {
    // Made aside and moved in, so that a failed allocation (std::bad_alloc) leaves none made.
    const size_t faceCount = faces_.faceCount;
    std::vector<FaceVertexEntry> entries(std::max<size_t>(faces_.cornerCount, 1)); // valid even when empty
    for (size_t c = 0; c < faces_.cornerCount; ++c) {
      entries[c] = FaceVertexEntry{faces_.cornerVertices[c], {0, 0, 0}};
    }
    std::vector<FaceRecord> records(faceCount, FaceRecord{});
    std::vector<FaceRecord*> facePointers(faceCount);
    for (size_t f = 0; f < faceCount; ++f) {
      const uint32_t start = faces_.Start(f);
      records[f].hostHeader = faces_.Start(f + 1) - start;
      records[f].vertices = entries.data() + start;
      facePointers[f] = &records[f];
    }
    // Moving a vector keeps its buffer, so the addresses already stored in the records and
    // pointers stay valid.
    entries_ = std::move(entries);
    records_ = std::move(records);
    facePointers_ = std::move(facePointers);
    recordsMade_ = true;
  }
  return facePointers_.data();
}

std::ptrdiff_t Polyhedron::FaceIndexOf(const FaceRecord* face) const {
  // Compared as addresses, so that any pointer, even one into another object or between two records,
  // is told apart safely.
  const auto address = reinterpret_cast<std::uintptr_t>(face);
  const auto first = reinterpret_cast<std::uintptr_t>(records_.data());
  if (records_.empty() || address < first) {
    return -1;
  }
  const std::uintptr_t offset = address - first;
  // With 3 records, an offset of two record sizes gives 2; one and a half sizes, or three, give
  // -1.
  if (offset % sizeof(FaceRecord) != 0 || offset / sizeof(FaceRecord) >= records_.size()) {
    return -1;
  }
  return static_cast<std::ptrdiff_t>(offset / sizeof(FaceRecord));
}

bool Polyhedron::FaceRecordIntact(size_t face) const {
  const uint32_t start = faces_.Start(face);
  return records_[face].vertices == entries_.data() + start &&
         records_[face].hostHeader == faces_.Start(face + 1) - start;
}

} // namespace refhost
