// Host operations on polyhedra: counts, vertex and face arrays, the vertex transform, face normals and
// the finishing calls after a vertex rewrite.
#include <new>

#include "hostmath/HostMath.h"
#include "refhost/HostState.h"

using namespace refhost;

extern "C" {

int32_t TSXAPI tsxPolyhGetNbrVxs(TsxHandle polyhedron) {
  LogCall("tsxPolyhGetNbrVxs", polyhedron);
  const Polyhedron* found = FindPolyhedron("tsxPolyhGetNbrVxs", polyhedron);
  // The result is 0 both when no polyhedron is found and when it has no vertices.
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
  // This points at the polyhedron's own storage, not at a copy: what the caller writes there is
  // what tsxPolyhGetFaceNormal computes from next. The pointer holds only as long as the vector
  // does not reallocate.
  return found != nullptr ? found->vertices.data() : nullptr;
}

Transform3f* TSXAPI tsxPolyhGetVxTxmx(TsxHandle polyhedron, Transform3f* workArea) {
  LogCall("tsxPolyhGetVxTxmx", polyhedron);
  Polyhedron* found = FindPolyhedron("tsxPolyhGetVxTxmx", polyhedron);
  // The work area is left alone: callers must read the transform through the returned pointer.
  if (found == nullptr || !CheckPointer("tsxPolyhGetVxTxmx", workArea, "workArea")) {
    return nullptr;
  }
  // The caller gets the live transform, so a write through this pointer changes the polyhedron
  // itself.
  return &found->transform;
}

FaceRecord** TSXAPI tsxPolyhGetFaceptrArray(TsxHandle polyhedron) {
  LogCall("tsxPolyhGetFaceptrArray", polyhedron);
  Polyhedron* found = FindPolyhedron("tsxPolyhGetFaceptrArray", polyhedron);
  // Building the face records can run out of memory. The exception is caught here so that it does
  // not leave through the C interface; the caller sees null, as it does when no polyhedron is
  // found.
  try {
    return found != nullptr ? found->FacePointers() : nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr; // no memory for the face records
  }
}

// Every early return leaves *normal as the caller had it, so a caller that must notice a failure
// has to set it beforehand. A face without direction is no failure: it gets (0, 0, 0).
void TSXAPI tsxPolyhGetFaceNormal(TsxHandle polyhedron, FaceRecord* face, Vector3f* normal) {
  LogCall("tsxPolyhGetFaceNormal", polyhedron);
  const Polyhedron* found = FindPolyhedron("tsxPolyhGetFaceNormal", polyhedron);
  if (found == nullptr || !CheckPointer("tsxPolyhGetFaceNormal", normal, "normal")) {
    return;
  }
  // The pointer is matched to a face of this polyhedron before anything is read through it here; a
  // negative index means that it matched none.
  const std::ptrdiff_t index = found->FaceIndexOf(face);
  if (index < 0) {
    RecordFault("tsxPolyhGetFaceNormal",
                [&] { return "the face pointer is no face of polyhedron " + std::to_string(polyhedron); });
    return;
  }
  // This has to come before the normal is computed: hostHeader serves as the corner count there,
  // and a changed count could send the loop past the end of the face's corners.
  if (!found->FaceRecordIntact(static_cast<size_t>(index))) {
    RecordFault("tsxPolyhGetFaceNormal", [&] {
      return "the caller has changed the record of face " + std::to_string(index) + " of polyhedron " +
             std::to_string(polyhedron);
    });
    return;
  }
  // From the face record as the host handed it out: the face as its caller sees it.
  *normal = hostmath::NewellNormal(face->vertices, face->hostHeader, found->vertices.data(),
                                   found->vertices.size());
}

// This call and the three after it only set a flag on the polyhedron. They compute nothing and
// change no vertex or face, and repeating one has no further effect on its flag.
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
