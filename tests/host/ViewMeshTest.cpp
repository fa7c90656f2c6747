// The 3D view's geometry (host/ViewMesh): plain C++ without GL or Win32, so it runs in the native suite.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "host/ViewMesh.h"

namespace {

using tsxhost::BuildViewGeometry;
using tsxhost::SceneMesh;
using tsxhost::SceneModel;
using tsxhost::ViewGeometry;

Transform3f Identity() {
  Transform3f t{};
  for (int i = 0; i < 3; ++i) {
    t.m[i][i] = 1;
  }
  return t;
}

SceneMesh Mesh(std::vector<Vector3f> vertices, std::vector<std::vector<int32_t>> faces) {
  SceneMesh mesh;
  mesh.vertices = std::move(vertices);
  for (const auto& face : faces) {
    mesh.faceSizes.push_back(int32_t(face.size()));
    mesh.corners.insert(mesh.corners.end(), face.begin(), face.end());
  }
  mesh.vertexCount = mesh.vertices.size();
  mesh.faceCount = mesh.faceSizes.size();
  mesh.cornerCount = mesh.corners.size();
  mesh.transform = Identity();
  return mesh;
}

// A unit square in the XY plane, counter-clockwise seen from +Z.
const std::vector<Vector3f> Square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

SceneMesh Box(float x, float y, float z) {
  std::vector<Vector3f> corners;
  for (int i = 0; i < 8; ++i) {
    corners.push_back(
        {x + ((i & 1) ? 1.0f : -1.0f), y + ((i & 2) ? 1.0f : -1.0f), z + ((i & 4) ? 1.0f : -1.0f)});
  }
  return Mesh(corners, {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}});
}

TEST(ViewMesh, AFaceBecomesAFanOfTrianglesEndingAtTheCornerWithItsNormal) {
  SceneModel scene;
  scene.meshes.push_back(Mesh(Square, {{0, 1, 2, 3}}));
  const ViewGeometry view = BuildViewGeometry(scene);
  ASSERT_EQ(view.meshes.size(), 1u);
  const auto& mesh = view.meshes[0];
  // The fan (0 1 2) (0 2 3), each triangle turned to end at corner 0, which all of them share.
  EXPECT_EQ(mesh.triangles, (std::vector<uint32_t>{1, 2, 0, 2, 3, 0}));
  ASSERT_EQ(mesh.vertices.size(), 4u);
  for (size_t v = 0; v < 4; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(mesh.vertices[v].position[0], Square[v].x);
    EXPECT_EQ(mesh.vertices[v].position[1], Square[v].y);
  }
  EXPECT_EQ(mesh.vertices[0].normal[0], 0);
  EXPECT_EQ(mesh.vertices[0].normal[1], 0);
  EXPECT_EQ(mesh.vertices[0].normal[2], 127);
  EXPECT_EQ(mesh.edges, (std::vector<uint32_t>{0, 1, 1, 2, 2, 3, 3, 0}));
  EXPECT_FALSE(mesh.section);
  EXPECT_TRUE(view.preview.empty());
}

TEST(ViewMesh, EveryTriangleEndsAtACornerWithItsFacesNormalAndKeepsItsWinding) {
  // A closed box: each corner is in three faces. A pentagon on top shares the box's corner 4 (its fan's
  // only shared corner, already taken), a triangle and two quads the corners of other faces.
  SceneMesh box = Box(0, 0, 0);
  const std::vector<std::vector<int32_t>> extra = {{4, 8, 9, 10, 11}, {5, 4, 8}, {6, 5, 4, 7}, {7, 6, 5, 4}};
  box.vertices.insert(box.vertices.end(), {{-1, -1, 2}, {0, -1, 3}, {1, 0, 3}, {0, 1, 2}});
  for (const auto& face : extra) {
    box.faceSizes.push_back(int32_t(face.size()));
    box.corners.insert(box.corners.end(), face.begin(), face.end());
  }
  SceneModel scene;
  scene.meshes.push_back(box);
  const ViewGeometry view = BuildViewGeometry(scene);
  const auto& mesh = view.meshes[0];
  const auto position = [&](uint32_t v) {
    const float* p = mesh.vertices[v].position;
    return std::vector<float>{p[0], p[1], p[2]};
  };
  size_t next = 0, start = 0;
  for (size_t f = 0; f < box.faceSizes.size(); start += size_t(box.faceSizes[f]), ++f) {
    SCOPED_TRACE(f);
    const int32_t* corners = box.corners.data() + start;
    const size_t count = size_t(box.faceSizes[f]);
    // Newell's normal of the face, scaled as the vertex data holds it.
    double n[3] = {0, 0, 0};
    for (size_t c = 0; c < count; ++c) {
      const Vector3f& a = box.vertices[size_t(corners[c])];
      const Vector3f& b = box.vertices[size_t(corners[(c + 1) % count])];
      n[0] += (double(a.y) - b.y) * (double(a.z) + b.z);
      n[1] += (double(a.z) - b.z) * (double(a.x) + b.x);
      n[2] += (double(a.x) - b.x) * (double(a.y) + b.y);
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (size_t c = 1; c + 1 < count; ++c, next += 3) {
      ASSERT_LE(next + 3, mesh.triangles.size());
      const uint32_t* t = mesh.triangles.data() + next;
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(mesh.vertices[t[2]].normal[axis], int8_t(std::lround(127 * n[axis] / length)));
      }
      // The same corners in the same turning order: (0 c c+1), started anywhere.
      const std::vector<float> fan[3] = {position(uint32_t(corners[0])), position(uint32_t(corners[c])),
                                         position(uint32_t(corners[c + 1]))};
      bool rotation = false;
      for (int turn = 0; turn < 3 && !rotation; ++turn) {
        rotation = position(t[0]) == fan[turn] && position(t[1]) == fan[(turn + 1) % 3] &&
                   position(t[2]) == fan[(turn + 2) % 3];
      }
      EXPECT_TRUE(rotation);
    }
  }
  EXPECT_EQ(next, mesh.triangles.size());
  // Ten faces claim corners of twelve vertices: the pentagon's corner 4 was taken, so it got a copy.
  EXPECT_GT(mesh.vertices.size(), box.vertices.size());
  for (const uint32_t v : mesh.edges) {
    EXPECT_LT(v, box.vertices.size()); // the edges join the polyhedron's own vertices
  }
}

TEST(ViewMesh, ASectionIsDrawnByItsFirstFaceOnly) {
  SceneModel scene;
  scene.meshes.push_back(Mesh(Square, {{0, 1, 2, 3}, {3, 2, 1, 0}}));
  const ViewGeometry view = BuildViewGeometry(scene);
  const auto& mesh = view.meshes[0];
  EXPECT_TRUE(mesh.section);
  EXPECT_EQ(mesh.triangles.size(), 6u);
  EXPECT_EQ(mesh.edges.size(), 8u);
  EXPECT_EQ(mesh.vertices[mesh.triangles[2]].normal[2], 127);
}

TEST(ViewMesh, BadHostDataIsNotDrawnNorCountedInTheBounds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* what;
    std::vector<Vector3f> vertices;
    std::vector<std::vector<int32_t>> faces;
    size_t triangles;
  };
  const Row rows[] = {
      {"an index past the vertices", Square, {{0, 1, 4}, {0, 1, 2}, {0, 2, 3}}, 6},
      {"a negative index", Square, {{0, -1, 2}, {0, 1, 2}, {0, 2, 3}}, 6},
      {"a corner not finite",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {nan, 0, 5}},
       {{0, 1, 2}, {0, 2, 3}, {2, 1, 0}},
       6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SceneModel scene;
    scene.meshes.push_back(Mesh(row.vertices, row.faces));
    const ViewGeometry view = BuildViewGeometry(scene);
    EXPECT_EQ(view.meshes[0].triangles.size(), row.triangles);
    ASSERT_TRUE(view.haveBounds);
    EXPECT_EQ(view.boundsMin[2], 0);
    EXPECT_EQ(view.boundsMax[2], 0);
  }
  SceneModel empty;
  empty.meshes.push_back(Mesh({{nan, nan, nan}}, {}));
  EXPECT_FALSE(BuildViewGeometry(empty).haveBounds);
}

TEST(ViewMesh, TheBoundsAreInSceneCoordinatesAndTheTransformColumnMajor) {
  SceneModel scene;
  SceneMesh mesh = Mesh(Square, {{0, 1, 2, 3}});
  mesh.transform.m[0][3] = 10; // moved by 10 along X, scaled by 2 along Y
  mesh.transform.m[1][1] = 2;
  scene.meshes.push_back(mesh);
  const ViewGeometry view = BuildViewGeometry(scene);
  EXPECT_EQ(view.boundsMin[0], 10);
  EXPECT_EQ(view.boundsMax[0], 11);
  EXPECT_EQ(view.boundsMax[1], 2);
  EXPECT_EQ(view.meshes[0].transform[12], 10); // the translation's column
  EXPECT_EQ(view.meshes[0].transform[5], 2);
  // The triangles keep the polyhedron's own coordinates: the transform is the GL's.
  EXPECT_EQ(view.meshes[0].vertices[view.meshes[0].triangles[0]].position[0], 1);
}

TEST(ViewMesh, ALargeSceneHasAPreviewWithCloseVerticesMergedAndSectionsApart) {
  // A strip of 100 thin quads along X, and two sections; over the threshold of 50.
  SceneModel scene;
  std::vector<Vector3f> vertices;
  std::vector<std::vector<int32_t>> faces;
  for (int i = 0; i <= 100; ++i) {
    vertices.push_back({float(i), 0, 0});
    vertices.push_back({float(i), 0.001f, 0});
  }
  for (int32_t i = 0; i < 100; ++i) {
    faces.push_back({2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
  }
  scene.meshes.push_back(Mesh(vertices, faces));
  scene.meshes.push_back(
      Mesh({{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}}, {{0, 1, 2, 3}, {3, 2, 1, 0}}));
  const ViewGeometry view = BuildViewGeometry(scene, 50);
  ASSERT_EQ(view.preview.size(), 2u);
  EXPECT_FALSE(view.preview[0].section);
  EXPECT_TRUE(view.preview[1].section);
  // 64 cells along the strip's 100 units: the strip's two rows fall into one row of cells, so its quads
  // collapse into edges between cells, and fewer than the 202 vertices remain.
  EXPECT_LT(view.preview[0].vertices.size(), 202u / 2);
  EXPECT_GT(view.preview[0].edges.size(), 0u);
  // The section's outline is kept, its corners far apart in cells of their own.
  EXPECT_EQ(view.preview[1].edges.size() / 2, 4u);
  EXPECT_EQ(view.preview[1].triangles.size(), 6u);
  EXPECT_TRUE(BuildViewGeometry(scene).preview.empty());
}

TEST(ViewMesh, TheSelectionHighlightsItselfOrEverythingInItsGroup) {
  // Vase (1) holds S0 (2) and Inner (3), which holds S1 (4); Box (5) is at the top.
  SceneModel scene;
  scene.nodes = {{1, ObjTypeGroup, L"Vase", -1},
                 {2, ObjTypePolyhedron, L"S0", 0},
                 {3, ObjTypeGroup, L"Inner", 0},
                 {4, ObjTypePolyhedron, L"S1", 2},
                 {5, ObjTypePolyhedron, L"Box", -1}};
  for (const TsxHandle handle : {2u, 4u, 5u}) {
    scene.meshes.push_back(Mesh(Square, {{0, 1, 2, 3}}));
    scene.meshes.back().handle = handle;
  }
  struct Row {
    TsxHandle selection;
    std::vector<bool> selected;
  };
  const Row rows[] = {
      {0, {false, false, false}}, {1, {true, true, false}},  {3, {false, true, false}},
      {4, {false, true, false}},  {5, {false, false, true}}, {99, {false, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.selection);
    EXPECT_EQ(tsxhost::SelectedMeshes(scene, row.selection), row.selected);
  }
  EXPECT_EQ(BuildViewGeometry(scene).meshes[2].handle, 5u);
}

TEST(ViewMesh, APickFindsTheNearestObjectUnderThePointer) {
  // Seen from -Y (yaw 0, pitch 0): X to the right, Z up. A box at the origin, one behind it (+Y), one to
  // the right.
  SceneModel scene;
  scene.meshes = {Box(0, 0, 0), Box(0, 6, 0), Box(4, 0, 0)};
  const ViewGeometry view = BuildViewGeometry(scene);
  tsxhost::ViewCamera camera;
  camera.yaw = 0;
  camera.pitch = 0;
  camera.distance = 20;
  const int size = 400;
  struct Row {
    const char* what;
    int x, y, picked;
  };
  // At distance 20 with 40 degrees of view, a unit spans about 200 / (20 * tan 20°) = 27.5 pixels.
  const Row rows[] = {
      {"the middle: the front box, not the one behind", 200, 200, 0},
      {"right of the front box: the third", 200 + 110, 200, 2},
      {"above everything: nothing", 200, 20, -1},
      {"the corner: nothing", 2, 2, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(tsxhost::PickMesh(view.meshes, camera, size, size, row.x, row.y), row.picked);
  }
  // Turned half round, the box behind is in front.
  camera.yaw = 180;
  EXPECT_EQ(tsxhost::PickMesh(view.meshes, camera, size, size, 200, 200), 1);
  EXPECT_EQ(tsxhost::PickMesh(view.meshes, camera, 0, size, 200, 200), -1);
}

TEST(ViewMesh, ATriangleLeftOutOfTheFrameCoversNoPixelCentre) {
  // Triangles of every size from a tenth of a pixel to a few pixels, in a view of 64 x 48 pixels, seen
  // from -Y (X to the right, Z up): those left out must cover no pixel centre, which the pick (a test of
  // its own of the point in the projected triangle) checks at every pixel.
  tsxhost::ViewCamera camera;
  camera.yaw = 0;
  camera.pitch = 0;
  camera.distance = 20;
  const int width = 64, height = 48;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> where(-6, 6), size(-0.05f, 0.05f), depth(-3, 3);
  SceneModel scene;
  std::vector<Vector3f> corners;
  std::vector<std::vector<int32_t>> faces;
  for (int32_t t = 0; t < 400; ++t) {
    const Vector3f at{where(random), depth(random), where(random) * 0.75f};
    const float scale = t < 300 ? 1.0f : 20.0f; // a quarter larger: a pixel is about a fifth of a unit
    corners.push_back(at);
    corners.push_back({at.x + scale * size(random), at.y, at.z + scale * size(random)});
    corners.push_back({at.x + scale * size(random), at.y + size(random), at.z + scale * size(random)});
    faces.push_back({3 * t, 3 * t + 1, 3 * t + 2});
  }
  scene.meshes.push_back(Mesh(corners, faces));
  const ViewGeometry view = BuildViewGeometry(scene);
  const auto& mesh = view.meshes[0];
  std::vector<uint32_t> covering;
  tsxhost::CoveringTriangles(mesh, camera, width, height, 0, 400, covering);
  ASSERT_EQ(covering.size() % 3, 0u);
  std::vector<bool> kept(400, false);
  for (size_t i = 0; i < covering.size(); i += 3) {
    const size_t t =
        std::find(mesh.triangles.begin(), mesh.triangles.end(), covering[i]) - mesh.triangles.begin();
    ASSERT_EQ(t % 3, 0u);
    kept[t / 3] = true;
    EXPECT_TRUE(std::equal(covering.begin() + long(i), covering.begin() + long(i) + 3,
                           mesh.triangles.begin() + long(t)));
  }
  size_t dropped = 0;
  for (size_t t = 0; t < 400; ++t) {
    if (kept[t]) {
      continue;
    }
    ++dropped;
    tsxhost::ViewMesh one = mesh;
    one.triangles.assign(mesh.triangles.begin() + long(3 * t), mesh.triangles.begin() + long(3 * t + 3));
    const std::vector<tsxhost::ViewMesh> alone = {one};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(tsxhost::PickMesh(alone, camera, width, height, x, y), -1)
            << "triangle " << t << " covers the pixel " << x << ", " << y;
      }
    }
  }
  // Most of the small ones miss every centre, few of the large ones (slivers) do.
  EXPECT_GT(dropped, 150u);
  EXPECT_GT(std::count(kept.begin() + 300, kept.end(), true), 80);
  // A part of the triangles only, in their order.
  tsxhost::CoveringTriangles(mesh, camera, width, height, 300, 50, covering);
  EXPECT_EQ(covering, std::vector<uint32_t>(mesh.triangles.begin() + 900, mesh.triangles.begin() + 1050));
}

TEST(ViewMesh, ATriangleBehindTheEyeOrFarFromTheOriginKeepsItsMargin) {
  tsxhost::ViewCamera camera;
  camera.yaw = 0;
  camera.pitch = 0;
  camera.distance = 20;
  SceneModel scene;
  // A tiny triangle in the middle of the view between pixel centres, and one reaching behind the eye
  // (the camera stands at y = -20); three faces, so that the mesh is not taken for a section.
  scene.meshes.push_back(Mesh(
      {{0.001f, 0, 0.001f}, {0.002f, 0, 0.001f}, {0.001f, 0, 0.002f}, {0, -30, 0}, {1, -30, 0}, {0, 5, 1}},
      {{0, 1, 2}, {3, 4, 5}, {0, 2, 1}}));
  std::vector<uint32_t> covering;
  const ViewGeometry near = BuildViewGeometry(scene);
  tsxhost::CoveringTriangles(near.meshes[0], camera, 64, 64, 0, 3, covering);
  const std::vector<uint32_t>& triangles = near.meshes[0].triangles;
  EXPECT_EQ(covering, std::vector<uint32_t>(triangles.begin() + 3, triangles.begin() + 6));
  // The same triangles moved 10^6 units away by their transform, the camera looking there: the GL's
  // single-precision rounding there spans more than a pixel, so that every one is kept.
  SceneMesh far = scene.meshes[0];
  far.transform.m[0][3] = 1e6f;
  scene.meshes = {far};
  camera.target[0] = 1e6f;
  const ViewGeometry moved = BuildViewGeometry(scene);
  tsxhost::CoveringTriangles(moved.meshes[0], camera, 64, 64, 0, 3, covering);
  EXPECT_EQ(covering, moved.meshes[0].triangles);
}

} // namespace

namespace {

// A tube of `rings` rings of `perRing` vertices, quads between them and a cap at each end, as the
// reference host's cylinder (and so every skin) is made.
SceneMesh Tube(int32_t perRing, int32_t rings) {
  std::vector<Vector3f> vertices;
  for (int32_t r = 0; r < rings; ++r) {
    for (int32_t m = 0; m < perRing; ++m) {
      const double angle = 2 * 3.14159265358979 * m / perRing;
      vertices.push_back({float(std::cos(angle)), float(std::sin(angle)), float(r)});
    }
  }
  std::vector<std::vector<int32_t>> faces;
  for (int32_t r = 0; r + 1 < rings; ++r) {
    for (int32_t m = 0; m < perRing; ++m) {
      const int32_t next = (m + 1) % perRing;
      faces.push_back({r * perRing + m, r * perRing + next, (r + 1) * perRing + next, (r + 1) * perRing + m});
    }
  }
  std::vector<int32_t> bottom, top;
  for (int32_t m = perRing; m-- > 0;) {
    bottom.push_back(m);
  }
  for (int32_t m = 0; m < perRing; ++m) {
    top.push_back((rings - 1) * perRing + m);
  }
  faces.push_back(bottom);
  faces.push_back(top);
  return Mesh(vertices, faces);
}

TEST(ViewMesh, ArraysTakeNoMoreMemoryThanTheirSize) {
  // A skin of a million vertices is drawn from these arrays while the view shows it: grown by doubling,
  // the vertices (past their reserve by the copies of claimed corners) and the edges took up to twice
  // their size.
  for (const auto& [perRing, rings] : {std::pair{3, 2}, std::pair{40, 25}, std::pair{101, 101}}) {
    SCOPED_TRACE(std::to_string(perRing) + " x " + std::to_string(rings));
    SceneModel scene;
    scene.meshes.push_back(Tube(perRing, rings));
    const ViewGeometry view = BuildViewGeometry(scene, std::numeric_limits<size_t>::max());
    ASSERT_EQ(view.meshes.size(), 1u);
    const tsxhost::ViewMesh& mesh = view.meshes[0];
    EXPECT_GT(mesh.vertices.size(), size_t(perRing * rings)); // the caps' corners were copied
    EXPECT_EQ(mesh.vertices.capacity(), mesh.vertices.size());
    EXPECT_EQ(mesh.triangles.capacity(), mesh.triangles.size());
    EXPECT_EQ(mesh.edges.capacity(), mesh.edges.size());
    const size_t quads = size_t(perRing) * size_t(rings - 1);
    EXPECT_EQ(mesh.triangles.size(), 3 * (2 * quads + 2 * size_t(perRing - 2)));
    EXPECT_EQ(mesh.edges.size(), 2 * (4 * quads + 2 * size_t(perRing)));
  }
}

} // namespace
