#include "refhost/CylinderGeometry.h"

#include <utility>

namespace refhost {

std::unique_ptr<Polyhedron> MakeCylinder(int32_t perRing, int32_t rings, float r1, float r2, float h) {
  if (!hostmath::CylinderFits(perRing, rings)) {
    return nullptr;
  }
  auto cylinder = std::make_unique<Polyhedron>();
  // A cylinder may have millions of vertices and corners: each is written once, straight into its place.
  cylinder->vertices.resize(static_cast<size_t>(int64_t{perRing} * rings));
  hostmath::CylinderVertices(perRing, rings, r1, r2, h, cylinder->vertices.data());

  const size_t quadCount = hostmath::CylinderQuadCount(perRing, rings);
  const size_t cornerCount = hostmath::CylinderCornerCount(perRing, rings);
  // The quads need no starts: face f < quadCount owns corners 4f to 4f + 3; then the two caps.
  FaceList faces = FaceList::Unwritten(quadCount + 2, cornerCount, quadCount, 4);
  hostmath::CylinderCorners(perRing, rings, faces.cornerVertices.get());
  faces.faceStarts[1] = static_cast<uint32_t>(4 * quadCount) + static_cast<uint32_t>(perRing); // the last cap
  cylinder->SetFaces(std::move(faces));
  return cylinder;
}

} // namespace refhost
