// PictureProjection.cpp - the skin's faces seen from the camera.
#include "tools/PictureProjection.h"

#include <algorithm>

namespace tsxskin::picture {

// Turns the skin's mesh into screen polygons with a depth at each corner, sorted by mean depth for
// painting. A face with under three corners, a bad index or a vertex that is not finite is dropped
// whole. Faces of three or four corners are projected as they are, larger ones as a fan of
// triangles about their centre.
ScreenFace Project(const Ring& corners, const Camera& camera) {
  ScreenFace out;
  for (const Eigen::Vector3d& p : corners) {
    out.corners.push_back(camera.Screen(p));
    out.depths.push_back(camera.Depth(p));
    out.meanDepth += out.depths.back() / double(corners.size());
  }
  out.normal = NewellNormal(corners);
  return out;
}

std::vector<ScreenFace> ProjectFaces(const PictureMesh& mesh, const Camera& camera) {
  std::vector<ScreenFace> faces;
  for (const std::vector<int32_t>& face : mesh.faces) {
    Ring corners;
    bool usable = face.size() >= 3;
    for (int32_t index : face) {
      if (index < 0 || size_t(index) >= mesh.vertices.size() || !Finite(mesh.vertices[size_t(index)])) {
        usable = false;
        break;
      }
      corners.push_back(mesh.vertices[size_t(index)]);
    }
    if (!usable)
      continue;
    if (corners.size() <= 4) {
      faces.push_back(Project(corners, camera));
      continue;
    }
    const Eigen::Vector3d normal = NewellNormal(corners), centre = Centroid(corners);
    // A cap of five corners gives five triangles, the last joining corner 4 back to corner 0.
    for (size_t k = 0; k < corners.size(); ++k) {
      ScreenFace piece = Project({centre, corners[k], corners[(k + 1) % corners.size()]}, camera);
      piece.normal = normal; // the whole face's side, not the sliver's
      piece.gridEdges = false;
      faces.push_back(std::move(piece));
    }
  }
  // Depth grows towards the eye, so ascending order puts far faces first.
  std::sort(faces.begin(), faces.end(),
            [](const ScreenFace& a, const ScreenFace& b) { return a.meanDepth < b.meanDepth; });
  return faces;
}

} // namespace tsxskin::picture
