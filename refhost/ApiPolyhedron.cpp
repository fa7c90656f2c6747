// Host operations on polyhedra: counts, vertex and face arrays, the vertex transform, face normals and
// the finishing calls after a vertex rewrite.
#include <algorithm>
#include <cmath>

#include "HostState.h"

using namespace refhost;

namespace {

// Newell's normal of a face in the polyhedron's own coordinates, normalised; (0, 0, 0) when it has no
// direction, and also when a corner names no vertex of the polyhedron (scene data may hold any index).
Vector3f NewellNormal(const Polyhedron& polyhedron, size_t face) {
  const std::span<const int32_t> corners = polyhedron.FaceCorners(face);
  const Vector3f* vertices = polyhedron.vertices.data();
  // As unsigned, a negative index is at least 2^31: one comparison with this limit tests both ends.
  const auto limit = static_cast<uint32_t>(std::min<size_t>(polyhedron.vertices.size(), size_t{1} << 31));
  if (corners.empty() || static_cast<uint32_t>(corners[0]) >= limit) {
    return Vector3f{0, 0, 0};
  }
  // Sums over the edges (0, 1), (1, 2), ... and last the closing edge back to corner 0. Each corner is
  // read and widened once: it ends one edge and starts the next.
  double nx = 0, ny = 0, nz = 0;
  const auto addEdge = [&](double ax, double ay, double az, double bx, double by, double bz) {
    nx += (ay - by) * (az + bz);
    ny += (az - bz) * (ax + bx);
    nz += (ax - bx) * (ay + by);
  };
  const Vector3f& first = vertices[corners[0]];
  double ax = first.x, ay = first.y, az = first.z;
  for (size_t i = 1; i < corners.size(); ++i) {
    const auto index = static_cast<uint32_t>(corners[i]);
    if (index >= limit) {
      return Vector3f{0, 0, 0};
    }
    const Vector3f& b = vertices[index];
    const double bx = b.x, by = b.y, bz = b.z;
    addEdge(ax, ay, az, bx, by, bz);
    ax = bx;
    ay = by;
    az = bz;
  }
  addEdge(ax, ay, az, first.x, first.y, first.z);
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (length == 0) {
    return Vector3f{0, 0, 0};
  }
  return Vector3f{static_cast<float>(nx / length), static_cast<float>(ny / length),
                  static_cast<float>(nz / length)};
}

} // namespace

extern "C" {

int32_t TSXAPI tsxPolyhGetNbrVxs(TsxHandle polyhedron) {
  LogCall("tsxPolyhGetNbrVxs", polyhedron);
  const Polyhedron* found = FindPolyhedron("tsxPolyhGetNbrVxs", polyhedron);
  return found != nullptr ? static_cast<int32_t>(found->vertices.size()) : 0;
}

int32_t TSXAPI tsxPolyhGetNbrFaces(TsxHandle polyhedron) {
  LogCall("tsxPolyhGetNbrFaces", polyhedron);
  const Polyhedron* found = FindPolyhedron("tsxPolyhGetNbrFaces", polyhedron);
  return found != nullptr ? static_cast<int32_t>(found->FaceCount()) : 0;
}

Vector3f* TSXAPI tsxPolyhGetVxArray(TsxHandle polyhedron) {
  LogCall("tsxPolyhGetVxArray", polyhedron);
  Polyhedron* found = FindPolyhedron("tsxPolyhGetVxArray", polyhedron);
  return found != nullptr ? found->vertices.data() : nullptr;
}

Transform3f* TSXAPI tsxPolyhGetVxTxmx(TsxHandle polyhedron, Transform3f* workArea) {
  LogCall("tsxPolyhGetVxTxmx", polyhedron);
  Polyhedron* found = FindPolyhedron("tsxPolyhGetVxTxmx", polyhedron);
  // The work area is left alone: callers must read the transform through the returned pointer.
  if (found == nullptr || !CheckPointer("tsxPolyhGetVxTxmx", workArea, "workArea")) {
    return nullptr;
  }
  return &found->transform;
}

FaceRecord** TSXAPI tsxPolyhGetFaceptrArray(TsxHandle polyhedron) {
  LogCall("tsxPolyhGetFaceptrArray", polyhedron);
  Polyhedron* found = FindPolyhedron("tsxPolyhGetFaceptrArray", polyhedron);
  return found != nullptr ? found->FacePointers() : nullptr;
}

void TSXAPI tsxPolyhGetFaceNormal(TsxHandle polyhedron, FaceRecord* face, Vector3f* normal) {
  LogCall("tsxPolyhGetFaceNormal", polyhedron);
  const Polyhedron* found = FindPolyhedron("tsxPolyhGetFaceNormal", polyhedron);
  if (found == nullptr || !CheckPointer("tsxPolyhGetFaceNormal", normal, "normal")) {
    return;
  }
  const std::ptrdiff_t index = found->FaceIndexOf(face);
  if (index < 0) {
    RecordFault("tsxPolyhGetFaceNormal",
                "the face pointer is no face of polyhedron " + std::to_string(polyhedron));
    return;
  }
  *normal = NewellNormal(*found, static_cast<size_t>(index));
}

void TSXAPI tsxPolyhComputeFaceAdjacency(TsxHandle polyhedron) {
  LogCall("tsxPolyhComputeFaceAdjacency", polyhedron);
  if (Polyhedron* found = FindPolyhedron("tsxPolyhComputeFaceAdjacency", polyhedron)) {
    found->adjacencyComputed = true;
  }
}

void TSXAPI tsxPolyhMarkTopologyChange(TsxHandle polyhedron) {
  LogCall("tsxPolyhMarkTopologyChange", polyhedron);
  if (Polyhedron* found = FindPolyhedron("tsxPolyhMarkTopologyChange", polyhedron)) {
    found->topologyMarked = true;
  }
}

void TSXAPI tsxPolyhMarkGeomChange(TsxHandle polyhedron) {
  LogCall("tsxPolyhMarkGeomChange", polyhedron);
  if (Polyhedron* found = FindPolyhedron("tsxPolyhMarkGeomChange", polyhedron)) {
    found->geometryMarked = true;
  }
}

void TSXAPI tsxPolyhInitializeMaterials(TsxHandle polyhedron) {
  LogCall("tsxPolyhInitializeMaterials", polyhedron);
  if (Polyhedron* found = FindPolyhedron("tsxPolyhInitializeMaterials", polyhedron)) {
    found->materialsInitialized = true;
  }
}

} // extern "C"
