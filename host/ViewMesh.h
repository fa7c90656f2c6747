// ViewMesh.h - the scene as the 3D view draws it, made without GL or Win32 (so that it is tested
// natively): each polyhedron as flat-shaded triangles and its edges, the bounds of the scene, and for a
// large scene the preview that stands in for it while the view moves.
#ifndef VELDAMO_HOST_VIEWMESH_H
#define VELDAMO_HOST_VIEWMESH_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/SceneModel.h"

namespace tsxhost {

struct ShadedVertex {
  float position[3];
  int8_t normal[4]; // a face normal, scaled to 127; the fourth byte pads to 16 bytes
};

// One polyhedron as drawn, indexed, so that the GL transforms and lights each vertex once: its vertices,
// faces as fans of triangles, and its edges as lines between its vertices. The view shades flat, with
// the colour of each triangle's last corner (the GL's provoking vertex): every face claims one of its
// corners that all its triangles share, that corner carries the face's normal, and each triangle is
// turned (its winding kept) so that it ends there. A corner already claimed by another face is copied.
struct ViewMesh {
  TsxHandle handle = 0; // the polyhedron's; 0 in the preview
  float transform[16];  // column-major, for glMultMatrixf
  // The polyhedron's vertices in its order, then the copies made for faces whose corners were taken.
  std::vector<ShadedVertex> vertices;
  std::vector<uint32_t> triangles; // three indices into vertices each, the face's corner last
  std::vector<uint32_t> edges;     // pairs of indices into vertices
  bool section = false;            // a section's second face (its first reversed) is not drawn
};

struct ViewGeometry {
  std::vector<ViewMesh> meshes; // one per polyhedron of the scene, in its order
  // A large scene moves as a coarser copy of itself: its vertices merged cell by cell of a grid over the
  // scene, sections apart from the rest, in scene coordinates. Empty for scenes that draw fast enough.
  std::vector<ViewMesh> preview;
  bool haveBounds = false; // some vertex is finite
  float boundsMin[3] = {-1, -1, -1}, boundsMax[3] = {1, 1, 1};
};

// Above this many triangles and edges a scene moves as its preview.
constexpr size_t PreviewThreshold = 200000;

// The scene's polyhedra as the view draws them. Faces with an index outside the vertex array or a corner
// that is not finite are bad host data and are not drawn; such vertices do not count in the bounds.
ViewGeometry BuildViewGeometry(const SceneModel& scene, size_t previewThreshold = PreviewThreshold);

// The view's camera: it orbits `target` at `distance`, turned by `yaw` about the scene's Z axis and
// `pitch` above its XY plane (degrees), with a vertical field of view of `fieldOfView` degrees.
struct ViewCamera {
  float target[3] = {0, 0, 0};
  float distance = 5, yaw = -30, pitch = 25;
  float fieldOfView = 40;
  double NearPlane() const;
  double FarPlane() const;
};

// The polyhedron (an index into `meshes`) whose faces cover the point (x, y) of a view `width` x
// `height` pixels (from its top left), the nearest one where several do; -1 for none. It projects the
// faces as the view draws them.
int PickMesh(const std::vector<ViewMesh>& meshes, const ViewCamera& camera, int width, int height, int x,
             int y);

// The triangles `first` to `first + count` of `mesh` that may cover the centre of a pixel of a view
// `width` x `height` seen with `camera`, as three indices each, in their order: a triangle that covers no
// pixel's centre makes no fragment, and llvmpipe's setup of each one is what a large scene's frame spends
// its time on. A triangle is dropped only when no pixel centre lies in its box on the screen grown by a
// margin that covers the GL's own rounding; one that reaches behind the eye is kept.
void CoveringTriangles(const ViewMesh& mesh, const ViewCamera& camera, int width, int height, size_t first,
                       size_t count, std::vector<uint32_t>& covering);

// For each of the scene's polyhedra (in the order of scene.meshes), whether it is `selection` or lies
// under it (a selected group highlights everything in it).
std::vector<bool> SelectedMeshes(const SceneModel& scene, TsxHandle selection);

} // namespace tsxhost

#endif
