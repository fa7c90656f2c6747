#include "Polyhedron.h"

#include <cstdint>
#include <utility>

namespace refhost {

void Polyhedron::SetFaces(std::vector<FaceVertexEntry> corners, std::vector<size_t> faceStarts) {
  corners_ = std::move(corners);
  faceStarts_ = std::move(faceStarts);
  // An empty face still gets a valid, non-null corner pointer.
  corners_.reserve(1);
  const size_t faceCount = faceStarts_.empty() ? 0 : faceStarts_.size() - 1;
  records_.assign(faceCount, FaceRecord{});
  facePointers_.resize(faceCount);
  for (size_t f = 0; f < faceCount; ++f) {
    records_[f].hostHeader = static_cast<uint32_t>(faceStarts_[f + 1] - faceStarts_[f]);
    records_[f].vertices = corners_.data() + faceStarts_[f];
    facePointers_[f] = &records_[f];
  }
}

void Polyhedron::SetFaces(const std::vector<std::vector<int32_t>>& faces) {
  std::vector<size_t> faceStarts;
  faceStarts.reserve(faces.size() + 1);
  size_t cornerCount = 0;
  for (const std::vector<int32_t>& face : faces) {
    faceStarts.push_back(cornerCount);
    cornerCount += face.size();
  }
  faceStarts.push_back(cornerCount);
  std::vector<FaceVertexEntry> corners;
  corners.reserve(cornerCount);
  for (const std::vector<int32_t>& face : faces) {
    for (int32_t vertexIndex : face) {
      corners.push_back(FaceVertexEntry{vertexIndex, {0, 0, 0}});
    }
  }
  SetFaces(std::move(corners), std::move(faceStarts));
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
  if (offset % sizeof(FaceRecord) != 0 || offset / sizeof(FaceRecord) >= records_.size()) {
    return -1;
  }
  return static_cast<std::ptrdiff_t>(offset / sizeof(FaceRecord));
}

std::span<const FaceVertexEntry> Polyhedron::FaceCorners(size_t face) const {
  return {corners_.data() + faceStarts_[face], faceStarts_[face + 1] - faceStarts_[face]};
}

} // namespace refhost
