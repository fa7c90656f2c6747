#include "host/ViewMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace tsxhost {

namespace {

// Cells of the preview's grid along the scene's longest side.
constexpr double PreviewCells = 64;

bool Finite(const Vector3f& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vector3f Apply(const Transform3f& m, const Vector3f& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

// Adds faces to a mesh as fans of triangles, each face claiming the corner that carries its normal.
class FanBuilder {
public:
  explicit FanBuilder(ViewMesh& mesh) : mesh_(mesh) {}

  // `corners` index the mesh's vertices; a fan of count - 2 triangles from corner 0.
  void Add(const uint32_t* corners, size_t count, const int8_t normal[3]) {
    claimed_.resize(mesh_.vertices.size(), false);
    // The corners that every triangle of the fan has: all of a triangle's, 0 and 2 of a quad's, else 0.
    const size_t candidates = count == 3 ? 3 : count == 4 ? 2 : 1;
    const size_t step = count == 4 ? 2 : 1;
    size_t chosen = 0;
    bool free = false;
    for (size_t i = 0; i < candidates && !free; ++i) {
      chosen = i * step;
      free = !claimed_[corners[chosen]];
    }
    uint32_t provoking = corners[chosen];
    if (!free) {
      chosen = 0;
      provoking = uint32_t(mesh_.vertices.size());
      const ShadedVertex copy = mesh_.vertices[corners[0]];
      mesh_.vertices.push_back(copy);
      claimed_.push_back(false);
    }
    claimed_[provoking] = true;
    std::copy(normal, normal + 3, mesh_.vertices[provoking].normal);
    for (size_t c = 1; c + 1 < count; ++c) {
      uint32_t triangle[3] = {corners[0], corners[c], corners[c + 1]};
      const size_t at = chosen == 0 ? 0 : chosen == c ? 1 : 2;
      triangle[at] = provoking;
      // Turned so that the claimed corner comes last; the winding stays.
      mesh_.triangles.insert(mesh_.triangles.end(),
                             {triangle[(at + 1) % 3], triangle[(at + 2) % 3], triangle[at]});
    }
  }

private:
  ViewMesh& mesh_;
  std::vector<bool> claimed_;
};

// The unit normal as the vertex data holds it: scaled to 127; zero for a degenerate face.
void PutNormal(const double n[3], int8_t normal[3]) {
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int axis = 0; axis < 3; ++axis) {
    normal[axis] = length > 0 ? int8_t(std::lround(127 * n[axis] / length)) : 0;
  }
}

ShadedVertex Unlit(float x, float y, float z) {
  // Only a face's claimed corner is lit; the others get a normal all the same.
  return {{x, y, z}, {0, 0, 127, 0}};
}

// Merges the vertices of polyhedra cell by cell of a grid (each cell's vertex at the mean of those in
// it) and keeps the triangles and edges whose corners land in different cells, once each: vertex
// clustering. Polyhedra given to one builder share its cells, so that a thousand close sections become
// a few dozen outlines. The preview is in scene coordinates, its transform the identity.
class PreviewBuilder {
public:
  PreviewBuilder(const double origin[3], double cell, bool sections) : cell_(cell), fans_(preview_) {
    std::copy(origin, origin + 3, origin_);
    preview_.section = sections;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(std::begin(identity), std::end(identity), preview_.transform);
  }

  // First every polyhedron's vertices...
  void AddVertices(const SceneMesh& source) {
    std::vector<int64_t>& clusterOf = clusterOf_.emplace_back(source.vertices.size(), -1);
    for (size_t v = 0; v < source.vertices.size(); ++v) {
      const Vector3f world = Apply(source.transform, source.vertices[v]);
      if (!Finite(source.vertices[v]) || !Finite(world)) {
        continue;
      }
      const auto [found, added] = cells_.emplace(CellOf(world), uint32_t(counts_.size()));
      if (added) {
        sums_.insert(sums_.end(), {0.0, 0.0, 0.0});
        counts_.push_back(0);
      }
      const uint32_t cluster = found->second;
      sums_[3 * cluster] += world.x;
      sums_[3 * cluster + 1] += world.y;
      sums_[3 * cluster + 2] += world.z;
      ++counts_[cluster];
      clusterOf[v] = cluster;
    }
  }

  // ...then their faces, in the same order.
  void AddFaces(const SceneMesh& source, size_t index) {
    if (preview_.vertices.empty()) {
      for (size_t c = 0; c < counts_.size(); ++c) {
        preview_.vertices.push_back(Unlit(float(sums_[3 * c] / counts_[c]),
                                          float(sums_[3 * c + 1] / counts_[c]),
                                          float(sums_[3 * c + 2] / counts_[c])));
      }
    }
    const std::vector<int64_t>& clusterOf = clusterOf_[index];
    // A section's second face is its first reversed.
    const size_t shownFaces = preview_.section ? 1 : source.faceSizes.size();
    std::vector<int64_t> clusters;
    size_t start = 0;
    for (size_t f = 0; f < source.faceSizes.size(); start += size_t(source.faceSizes[f]), ++f) {
      const size_t count = size_t(source.faceSizes[f]);
      if (f >= shownFaces || count < 2) {
        continue;
      }
      const int32_t* corners = source.corners.data() + start;
      clusters.assign(count, -1);
      bool drawable = true;
      for (size_t c = 0; c < count && drawable; ++c) {
        drawable =
            corners[c] >= 0 && size_t(corners[c]) < clusterOf.size() && clusterOf[size_t(corners[c])] >= 0;
        clusters[c] = drawable ? clusterOf[size_t(corners[c])] : -1;
      }
      if (!drawable) {
        continue;
      }
      for (size_t c = 0; c < count; ++c) {
        AddEdge(clusters[c], clusters[(c + 1) % count]);
      }
      for (size_t c = 1; c + 1 < count; ++c) {
        AddTriangle(clusters[0], clusters[c], clusters[c + 1]);
      }
    }
  }

  ViewMesh Take() { return std::move(preview_); }

private:
  uint64_t CellOf(const Vector3f& world) const {
    const double coordinates[3] = {world.x, world.y, world.z};
    uint64_t key = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const auto index = uint64_t(std::clamp((coordinates[axis] - origin_[axis]) / cell_, 0.0, 2097150.0));
      key = (key << 21) | index;
    }
    return key;
  }

  void AddEdge(int64_t a, int64_t b) {
    if (a != b && edges_.insert((uint64_t(std::min(a, b)) << 32) | uint64_t(std::max(a, b))).second) {
      preview_.edges.push_back(uint32_t(a));
      preview_.edges.push_back(uint32_t(b));
    }
  }

  void AddTriangle(int64_t a, int64_t b, int64_t c) {
    if (a == b || b == c || a == c) {
      return;
    }
    int64_t sorted[3] = {a, b, c};
    std::sort(std::begin(sorted), std::end(sorted));
    if (!triangles_.insert({sorted[0], sorted[1], sorted[2]}).second) {
      return;
    }
    const float* p[3] = {preview_.vertices[size_t(a)].position, preview_.vertices[size_t(b)].position,
                         preview_.vertices[size_t(c)].position};
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    int8_t normal[3];
    PutNormal(n, normal);
    const uint32_t corners[3] = {uint32_t(a), uint32_t(b), uint32_t(c)};
    fans_.Add(corners, 3, normal);
  }

  struct TripleHash {
    size_t operator()(const std::array<int64_t, 3>& t) const {
      return std::hash<uint64_t>()(uint64_t(t[0]) * 0x9E3779B97F4A7C15ull ^
                                   uint64_t(t[1]) * 0xC2B2AE3D27D4EB4Full ^ uint64_t(t[2]));
    }
  };

  double origin_[3];
  double cell_;
  ViewMesh preview_;
  FanBuilder fans_;
  std::unordered_map<uint64_t, uint32_t> cells_;
  std::vector<double> sums_;
  std::vector<uint32_t> counts_;
  std::vector<std::vector<int64_t>> clusterOf_;
  std::unordered_set<uint64_t> edges_;
  std::unordered_set<std::array<int64_t, 3>, TripleHash> triangles_;
};

} // namespace

ViewGeometry BuildViewGeometry(const SceneModel& scene, size_t previewThreshold) {
  ViewGeometry view;
  std::vector<ViewMesh>& meshes = view.meshes;
  float* boundsMin = view.boundsMin;
  float* boundsMax = view.boundsMax;
  bool& haveBounds = view.haveBounds;
  for (const SceneMesh& source : scene.meshes) {
    ViewMesh& mesh = meshes.emplace_back();
    mesh.handle = source.handle;
    mesh.section = source.IsSection();
    const Transform3f& m = source.transform;
    const float columnMajor[16] = {m.m[0][0], m.m[1][0], m.m[2][0], 0, m.m[0][1], m.m[1][1], m.m[2][1], 0,
                                   m.m[0][2], m.m[1][2], m.m[2][2], 0, m.m[0][3], m.m[1][3], m.m[2][3], 1};
    std::copy(std::begin(columnMajor), std::end(columnMajor), mesh.transform);
    const size_t vertexCount = source.vertices.size();
    mesh.vertices.reserve(vertexCount);
    for (size_t v = 0; v < vertexCount; ++v) {
      const Vector3f& p = source.vertices[v];
      mesh.vertices.push_back(Unlit(p.x, p.y, p.z));
      if (!Finite(p)) {
        continue;
      }
      const Vector3f world = Apply(m, p);
      if (!Finite(world)) {
        continue;
      }
      const float coordinates[3] = {world.x, world.y, world.z};
      for (int axis = 0; axis < 3; ++axis) {
        boundsMin[axis] = haveBounds ? std::min(boundsMin[axis], coordinates[axis]) : coordinates[axis];
        boundsMax[axis] = haveBounds ? std::max(boundsMax[axis], coordinates[axis]) : coordinates[axis];
      }
      haveBounds = true;
    }
    // A section's second face is its first reversed: one outline and one set of triangles serve.
    const size_t shownFaces = mesh.section ? 1 : source.faceSizes.size();
    size_t triangleCorners = 0, edgeEnds = 0;
    for (size_t f = 0; f < shownFaces; ++f) {
      triangleCorners += size_t(std::max(source.faceSizes[f] - 2, 0)) * 3;
      edgeEnds += size_t(std::max(source.faceSizes[f], 0)) * 2;
    }
    // Each array is made at its size once, not grown by doubling: a skin's take a few dozen megabytes.
    mesh.triangles.reserve(triangleCorners);
    mesh.edges.reserve(edgeEnds);
    FanBuilder fans(mesh);
    std::vector<uint32_t> fan;
    size_t start = 0;
    for (size_t f = 0; f < source.faceSizes.size(); start += size_t(source.faceSizes[f]), ++f) {
      if (f >= shownFaces) {
        continue;
      }
      const int32_t* corners = source.corners.data() + start;
      const size_t count = size_t(source.faceSizes[f]);
      // Faces with an index outside the vertex array or a non-finite corner are bad host data: not drawn.
      bool drawable = count >= 2;
      for (size_t c = 0; c < count && drawable; ++c) {
        drawable = corners[c] >= 0 && size_t(corners[c]) < vertexCount &&
                   Finite(source.vertices[size_t(corners[c])]);
      }
      if (!drawable) {
        continue;
      }
      for (size_t c = 0; c < count; ++c) {
        mesh.edges.push_back(uint32_t(corners[c]));
        mesh.edges.push_back(uint32_t(corners[(c + 1) % count]));
      }
      if (count < 3) {
        continue;
      }
      // Newell's normal, as the host gives it.
      double n[3] = {0, 0, 0};
      for (size_t c = 0; c < count; ++c) {
        const Vector3f& a = source.vertices[size_t(corners[c])];
        const Vector3f& b = source.vertices[size_t(corners[(c + 1) % count])];
        n[0] += (double(a.y) - b.y) * (double(a.z) + b.z);
        n[1] += (double(a.z) - b.z) * (double(a.x) + b.x);
        n[2] += (double(a.x) - b.x) * (double(a.y) + b.y);
      }
      int8_t normal[3];
      PutNormal(n, normal);
      fan.assign(corners, corners + count);
      fans.Add(fan.data(), count, normal);
    }
    // The copies of claimed corners grew the vertices past their reserve (to twice it, for one copy).
    mesh.vertices.shrink_to_fit();
  }
  size_t primitives = 0;
  for (const ViewMesh& mesh : meshes) {
    primitives += mesh.triangles.size() / 3 + mesh.edges.size() / 2;
  }
  if (primitives > previewThreshold && haveBounds) {
    double longest = 0;
    for (int axis = 0; axis < 3; ++axis) {
      longest = std::max(longest, double(boundsMax[axis]) - boundsMin[axis]);
    }
    const double origin[3] = {boundsMin[0], boundsMin[1], boundsMin[2]};
    const double cell = std::max(longest / PreviewCells, 1e-30);
    for (const bool sections : {false, true}) {
      PreviewBuilder builder(origin, cell, sections);
      std::vector<size_t> chosen;
      for (size_t m = 0; m < scene.meshes.size(); ++m) {
        if (meshes[m].section == sections) {
          chosen.push_back(m);
          builder.AddVertices(scene.meshes[m]);
        }
      }
      for (size_t i = 0; i < chosen.size(); ++i) {
        builder.AddFaces(scene.meshes[chosen[i]], i);
      }
      view.preview.push_back(builder.Take());
    }
  }
  return view;
}

std::vector<bool> SelectedMeshes(const SceneModel& scene, TsxHandle selection) {
  // Nodes come parents first: a node is selected when it is the selection or its parent is selected.
  std::vector<bool> nodeSelected(scene.nodes.size(), false);
  std::unordered_map<TsxHandle, bool> byHandle;
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    const SceneNode& node = scene.nodes[i];
    nodeSelected[i] = selection != 0 &&
                      (node.handle == selection ||
                       (node.parent >= 0 && size_t(node.parent) < i && nodeSelected[size_t(node.parent)]));
    byHandle[node.handle] = nodeSelected[i];
  }
  std::vector<bool> selected;
  for (const SceneMesh& mesh : scene.meshes) {
    const auto found = byHandle.find(mesh.handle);
    selected.push_back(found != byHandle.end() && found->second);
  }
  return selected;
}

namespace {

constexpr double Pi = 3.14159265358979323846;

// 4 x 4 matrices, column-major as the GL keeps them.
struct Matrix {
  double m[16];
  static Matrix Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }
  Matrix operator*(const Matrix& b) const {
    Matrix r{};
    for (int column = 0; column < 4; ++column) {
      for (int row = 0; row < 4; ++row) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) {
          sum += m[k * 4 + row] * b.m[column * 4 + k];
        }
        r.m[column * 4 + row] = sum;
      }
    }
    return r;
  }
};

Matrix Translation(double x, double y, double z) {
  Matrix t = Matrix::Identity();
  t.m[12] = x;
  t.m[13] = y;
  t.m[14] = z;
  return t;
}

// As glRotate about the X or the Z axis.
Matrix Rotation(double degrees, bool aboutX) {
  const double c = std::cos(degrees * Pi / 180), s = std::sin(degrees * Pi / 180);
  Matrix r = Matrix::Identity();
  if (aboutX) {
    r.m[5] = c, r.m[6] = s, r.m[9] = -s, r.m[10] = c;
  } else {
    r.m[0] = c, r.m[1] = s, r.m[4] = -s, r.m[5] = c;
  }
  return r;
}

Matrix Absolute(Matrix m) {
  for (double& value : m.m) {
    value = std::abs(value);
  }
  return m;
}

// The factors of the product the view loads: the frustum, then the camera's turn and distance.
std::array<Matrix, 5> ViewFactors(const ViewCamera& camera, double aspect) {
  const double nearPlane = camera.NearPlane(), farPlane = camera.FarPlane();
  const double top = nearPlane * std::tan(camera.fieldOfView / 2 * Pi / 180), right = top * aspect;
  Matrix frustum{};
  frustum.m[0] = nearPlane / right;
  frustum.m[5] = nearPlane / top;
  frustum.m[10] = -(farPlane + nearPlane) / (farPlane - nearPlane);
  frustum.m[11] = -1;
  frustum.m[14] = -2 * farPlane * nearPlane / (farPlane - nearPlane);
  return {frustum, Translation(0, 0, -camera.distance), Rotation(-(90 - camera.pitch), true),
          Rotation(-camera.yaw, false), Translation(-camera.target[0], -camera.target[1], -camera.target[2])};
}

// The view's product times a mesh's transform, and the same product of the factors' absolute values:
// what bounds the rounding of a GL that multiplies them in single precision.
struct ClipTransform {
  Matrix product, bound;
};

ClipTransform MeshClip(const ViewCamera& camera, double aspect, const float transform[16]) {
  Matrix model{};
  std::copy(transform, transform + 16, model.m);
  ClipTransform clip{model, Absolute(model)};
  const std::array<Matrix, 5> factors = ViewFactors(camera, aspect);
  for (size_t f = factors.size(); f-- > 0;) {
    clip.product = factors[f] * clip.product;
    clip.bound = Absolute(factors[f]) * clip.bound;
  }
  return clip;
}

} // namespace

double ViewCamera::NearPlane() const {
  return std::max(distance * 0.01, 1e-4);
}

double ViewCamera::FarPlane() const {
  return distance * 4.0 + 1;
}

void CoveringTriangles(const ViewMesh& mesh, const ViewCamera& camera, int width, int height, size_t first,
                       size_t count, std::vector<uint32_t>& covering) {
  covering.clear();
  if (width <= 0 || height <= 0) {
    return;
  }
  const ClipTransform clipTransform = MeshClip(camera, double(width) / height, mesh.transform);
  const Matrix& all = clipTransform.product;
  const Matrix& bound = clipTransform.bound;
  // Each vertex on the screen (window coordinates, pixel centres at k + 0.5) with the margin of its
  // error: the GL multiplies the matrices and transforms the vertex in single precision, each product and
  // sum off by half a unit in the last place, so that the error stays below a few such units of the sum
  // of the terms' absolute values (the margin allows 256 of them); and it snaps corners to 1/256 of a
  // pixel. A vertex at or behind the eye gets an infinite margin: its triangles are kept.
  struct Screen {
    float x, y, margin;
  };
  std::vector<Screen> screen(mesh.vertices.size());
  const double halfWidth = width / 2.0, halfHeight = height / 2.0;
  const double relative = std::ldexp(1.0, -16);
  for (size_t v = 0; v < mesh.vertices.size(); ++v) {
    const float* p = mesh.vertices[v].position;
    double clip[4], size[4];
    for (int row = 0; row < 4; ++row) {
      clip[row] = all.m[row] * p[0] + all.m[4 + row] * p[1] + all.m[8 + row] * p[2] + all.m[12 + row];
      size[row] = bound.m[row] * std::abs(p[0]) + bound.m[4 + row] * std::abs(p[1]) +
                  bound.m[8 + row] * std::abs(p[2]) + bound.m[12 + row];
    }
    const double w = clip[3];
    if (!(w > 1e-30) || !std::isfinite(clip[0]) || !std::isfinite(clip[1]) || size[3] * relative >= w) {
      screen[v] = {0, 0, std::numeric_limits<float>::infinity()};
      continue;
    }
    const double x = clip[0] / w, y = clip[1] / w;
    const double errorX = (size[0] + std::abs(x) * size[3]) * relative / (w - size[3] * relative);
    const double errorY = (size[1] + std::abs(y) * size[3]) * relative / (w - size[3] * relative);
    const double margin = std::max(errorX * halfWidth, errorY * halfHeight) + 1.0 / 64;
    screen[v] = {float((x + 1) * halfWidth), float((y + 1) * halfHeight), float(margin)};
  }
  const size_t end = std::min(first + count, mesh.triangles.size() / 3);
  covering.reserve((end > first ? end - first : 0) * 3);
  for (size_t t = first; t < end; ++t) {
    const uint32_t* corners = &mesh.triangles[3 * t];
    const Screen& a = screen[corners[0]];
    const Screen& b = screen[corners[1]];
    const Screen& c = screen[corners[2]];
    const float margin = std::max({a.margin, b.margin, c.margin});
    const float left = std::min({a.x, b.x, c.x}) - margin, right = std::max({a.x, b.x, c.x}) + margin;
    const float bottom = std::min({a.y, b.y, c.y}) - margin, top = std::max({a.y, b.y, c.y}) + margin;
    // A pixel centre k + 0.5 in [left, right] and one in [bottom, top]; NaN and infinity keep it.
    const bool dropped = std::floor(right - 0.5f) < std::ceil(left - 0.5f) ||
                         std::floor(top - 0.5f) < std::ceil(bottom - 0.5f);
    if (!dropped) {
      covering.insert(covering.end(), corners, corners + 3);
    }
  }
}

int PickMesh(const std::vector<ViewMesh>& meshes, const ViewCamera& camera, int width, int height, int x,
             int y) {
  if (width <= 0 || height <= 0) {
    return -1;
  }
  const std::array<Matrix, 5> factors = ViewFactors(camera, double(width) / height);
  const Matrix viewProjection = factors[0] * factors[1] * factors[2] * factors[3] * factors[4];
  // The pixel's centre in normalised device coordinates (y up).
  const double px = (x + 0.5) / width * 2 - 1, py = 1 - (y + 0.5) / height * 2;
  int picked = -1;
  double nearest = 2; // depths lie in -1..1
  for (size_t m = 0; m < meshes.size(); ++m) {
    const ViewMesh& mesh = meshes[m];
    Matrix model{};
    std::copy(std::begin(mesh.transform), std::end(mesh.transform), model.m);
    const Matrix all = viewProjection * model;
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
      double ndc[3][3];
      bool visible = true;
      for (int c = 0; c < 3 && visible; ++c) {
        const float* p = mesh.vertices[mesh.triangles[t + size_t(c)]].position;
        double clip[4];
        for (int row = 0; row < 4; ++row) {
          clip[row] = all.m[row] * p[0] + all.m[4 + row] * p[1] + all.m[8 + row] * p[2] + all.m[12 + row];
        }
        visible = clip[3] > 1e-12;
        for (int axis = 0; axis < 3 && visible; ++axis) {
          ndc[c][axis] = clip[axis] / clip[3];
        }
      }
      if (!visible) {
        continue;
      }
      // Barycentric weights of the point in the projected triangle; inside when all have one sign.
      const double area = (ndc[1][0] - ndc[0][0]) * (ndc[2][1] - ndc[0][1]) -
                          (ndc[2][0] - ndc[0][0]) * (ndc[1][1] - ndc[0][1]);
      if (std::abs(area) < 1e-18) {
        continue;
      }
      const double w1 =
          ((px - ndc[0][0]) * (ndc[2][1] - ndc[0][1]) - (ndc[2][0] - ndc[0][0]) * (py - ndc[0][1])) / area;
      const double w2 =
          ((ndc[1][0] - ndc[0][0]) * (py - ndc[0][1]) - (px - ndc[0][0]) * (ndc[1][1] - ndc[0][1])) / area;
      const double w0 = 1 - w1 - w2;
      if (w0 < 0 || w1 < 0 || w2 < 0) {
        continue;
      }
      const double depth = w0 * ndc[0][2] + w1 * ndc[1][2] + w2 * ndc[2][2];
      if (depth >= -1 && depth <= 1 && depth < nearest) {
        nearest = depth;
        picked = int(m);
      }
    }
  }
  return picked;
}

} // namespace tsxhost
