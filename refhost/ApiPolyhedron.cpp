// Host operations on polyhedra: counts, vertex and face arrays, the vertex transform, face normals and
// the finishing calls after a vertex rewrite.
#include <algorithm>
#include <cmath>

#include <emmintrin.h>
#include <new>

#include "refhost/HostState.h"

using namespace refhost;

namespace {

// Newell's normal of a face in the polyhedron's own coordinates, normalised; (0, 0, 0) when it has no
// direction, and also when a corner names no vertex of the polyhedron (scene data may hold any index).
// It is worked out from the face record that the host hands out, the face as its caller sees it (and
// the memory that caller reads next).
Vector3f NewellNormal(const Polyhedron& polyhedron, const FaceRecord& face) {
  const std::span<const FaceVertexEntry> corners(face.vertices, face.hostHeader);
  const Vector3f* vertices = polyhedron.vertices.data();
  // As unsigned, a negative index is at least 2^31: one comparison with this limit tests both ends.
  const auto limit = static_cast<uint32_t>(std::min<size_t>(polyhedron.vertices.size(), size_t{1} << 31));
  if (corners.empty() || static_cast<uint32_t>(corners[0].vertexIndex) >= limit) {
    return Vector3f{0, 0, 0};
  }
  // Sums over the edges (0, 1), (1, 2), ... and last the closing edge back to corner 0, in the two
  // lanes of SSE2 registers (which both builds have): each lane does the scalar operations in the
  // scalar order, so every sum is the same to the bit, in fewer instructions. Each corner is read and
  // widened once: it ends one edge and starts the next.
  struct Corner {
    __m128d xy, yz, zx;
  };
  const auto at = [&](uint32_t vertexIndex) {
    const Vector3f& v = vertices[vertexIndex];
    const auto twoFloats = [](const float* first) {
      return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first))));
    };
    const __m128d xy = twoFloats(&v.x), yz = twoFloats(&v.y);
    return Corner{xy, yz, _mm_shuffle_pd(yz, xy, 1)}; // zx = (z, x)
  };
  __m128d sumXY = _mm_setzero_pd(); // (nx, ny)
  __m128d sumZ = _mm_setzero_pd();  // (nz, a lane that is not used)
  const auto addEdge = [&](const Corner& a, const Corner& b) {
    // ((ay - by)(az + bz), (az - bz)(ax + bx)) and ((ax - bx)(ay + by), ...)
    sumXY = _mm_add_pd(sumXY, _mm_mul_pd(_mm_sub_pd(a.yz, b.yz), _mm_add_pd(a.zx, b.zx)));
    sumZ = _mm_add_pd(sumZ, _mm_mul_pd(_mm_sub_pd(a.xy, b.xy), _mm_add_pd(a.yz, b.yz)));
  };
  const Corner first = at(static_cast<uint32_t>(corners[0].vertexIndex));
  Corner a = first;
  for (size_t i = 1; i < corners.size(); ++i) {
    const auto index = static_cast<uint32_t>(corners[i].vertexIndex);
    if (index >= limit) {
      return Vector3f{0, 0, 0};
    }
    const Corner b = at(index);
    addEdge(a, b);
    a = b;
  }
  addEdge(a, first);
  const double nx = _mm_cvtsd_f64(sumXY), ny = _mm_cvtsd_f64(_mm_unpackhi_pd(sumXY, sumXY));
  const double nz = _mm_cvtsd_f64(sumZ);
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
  try {
    return found != nullptr ? found->FacePointers() : nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr; // no memory for the face records
  }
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
                [&] { return "the face pointer is no face of polyhedron " + std::to_string(polyhedron); });
    return;
  }
  if (!found->FaceRecordIntact(static_cast<size_t>(index))) {
    RecordFault("tsxPolyhGetFaceNormal", [&] {
      return "the caller has changed the record of face " + std::to_string(index) + " of polyhedron " +
             std::to_string(polyhedron);
    });
    return;
  }
  *normal = NewellNormal(*found, *face);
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
