// SectionCapture.cpp - one section polyhedron into a new SectionRecord, with its start vertex.
//
// The start vertex is the ring vertex nearest the local YZ plane (smallest quantised |x|, the positive
// side preferred), then nearest RingReferencePoint, then the lowest index. All comparisons are made on
// QuantizeFloat keys, never on the floats themselves.
#include "SectionCapture.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "QuantizeFloat.h"
#include "SkinErrors.h"
#include "SkinState.h"

namespace skin {

namespace {

// Gives the face whose ring becomes the section's ring: face 0, unless a face's normal points to
// positive z, the later such face winning. A NaN z is not positive.
const FaceRecord* ChooseRingFace(TsxHandle polyhedron, FaceRecord* const* faces) {
  const FaceRecord* ringFace = faces[0];
  for (int face = 0; face < 2; ++face) {
    Vector3f normal = {0, 0, 0};
    tsxPolyhGetFaceNormal(polyhedron, faces[face], &normal);
    if (normal.z > 0.0f)
      ringFace = faces[face];
  }
  return ringFace;
}

// True when the first `count` entries of the face name vertices inside the polyhedron's array.
bool RingIndicesValid(const FaceRecord* face, int count, int32_t vertexCount) {
  if (!face || !face->vertices)
    return false;
  for (int i = 0; i < count; ++i) {
    const int32_t index = face->vertices[i].vertexIndex;
    if (index < 0 || index >= vertexCount)
      return false;
  }
  return true;
}

void CopyRing(Vector3f* ring, const Vector3f* vertices, const FaceRecord* face, int count) {
  for (int i = 0; i < count; ++i)
    std::memcpy(&ring[i], &vertices[face->vertices[i].vertexIndex], sizeof(Vector3f)); // bit for bit
}

// Turns the ring and the reference point by the section's rotation against its own axes about Z.
// Reports errZAxisChanged when the transform turns the Z axis away from the axes' Z direction.
void ApplyAxesCorrection(SectionRecord* record, Vector3f* reference) {
  Transform3f rotation;
  float scale[6];
  tsxUnMatrix3f(&record->VertexTransform, &rotation, scale);

  Vector3f turnedY = {0, 1, 0};
  Vector3f turnedZ = {0, 0, 1};
  tsxRotateVecs3f(1, &turnedY, &turnedY, &rotation);
  tsxRotateVecs3f(1, &turnedZ, &turnedZ, &rotation);

  const Vector3f origin = {0, 0, 0};
  const float zAngle = tsxAngleBtwVecs3f(&turnedZ, &record->AxesOrientation[2], &origin);
  if (QuantizeFloat(zAngle) != 0) {
    ReportSkinError(errZAxisChanged);
    return;
  }
  const float yAngle = tsxAngleBtwVecs3f(&turnedY, &record->AxesOrientation[1], &origin);

  const Vector3f zAxis = {0, 0, 1};
  Transform3f correction, inverse;
  tsxMakePureRotMx3f(&zAxis, -yAngle, &correction, &inverse);
  tsxRotateVecs3f(RingVertexCount, record->Vertices, record->Vertices, &correction);
  tsxRotateVecs3f(1, reference, reference, &correction);
}

// Gives the index of the start vertex of `ring` (RingVertexCount vertices, at least one).
uint16_t ChooseStartVertex(const Vector3f* ring, const Vector3f& reference) {
  const int count = RingVertexCount;
  // Every entry that is read is written first, so the tables need no clearing.
  int32_t CandidateList[MaxRingVertices];
  int32_t CandidateDistance[MaxRingVertices];

  // Keep the vertices of smallest |x| key and, among them, of largest x key, in ascending order. Each
  // vertex is weighed against the list's last entry as soon as its keys are known; those of the last
  // entry are all that the comparison needs, so they are kept rather than the keys of every vertex.
  int candidates = 1;
  CandidateList[0] = 0;
  int32_t lastX = 0, lastAbsX = 0;
  for (int i = 0; i < count; ++i) {
    const int32_t keyX = QuantizeFloat(ring[i].x);
    // Rounding halves away from zero is symmetric, so the key of |x| is the magnitude of the key of x,
    // except for -2147483648, whose magnitude does not fit: there QuantizeFloat raises the failure.
    const int32_t keyAbsX = keyX != INT32_MIN ? std::abs(keyX) : QuantizeFloat(std::fabs(ring[i].x));
    if (i == 0) { // vertex 0 is the list's only entry
      lastX = keyX;
      lastAbsX = keyAbsX;
      continue;
    }
    if (keyAbsX > lastAbsX || (keyAbsX == lastAbsX && keyX < lastX))
      continue;
    if (keyAbsX == lastAbsX && keyX == lastX) {
      CandidateList[candidates++] = i;
      continue;
    }
    CandidateList[0] = i; // a smaller |x| key, or the same with a larger x key
    candidates = 1;
    lastX = keyX;
    lastAbsX = keyAbsX;
  }

  for (int c = 0; c < candidates; ++c)
    CandidateDistance[c] = QuantizeFloat(tsxDistanceToPoint3f(&reference, &ring[CandidateList[c]]));

  int best = 0; // equal distances keep the earlier, lower-indexed candidate
  for (int c = 1; c < candidates; ++c)
    if (CandidateDistance[c] < CandidateDistance[best])
      best = c;
  return uint16_t(CandidateList[best]);
}

} // namespace

void CaptureSection(TsxHandle polyhedron, bool ApplyAxesRotation) {
  const int n = SectionCount;
  // The tables have MaxSections slots; a larger group is refused before anything is written.
  if (n >= MaxSections) {
    ReportSkinError(errUnsuitableGrouping);
    return;
  }

  // The full host count is tested before it is cut to 16 bits, so 65,537 vertices never pass as 1.
  const int32_t vertexCount = tsxPolyhGetNbrVxs(polyhedron);
  if (n == 0) {
    if (vertexCount < 1 || vertexCount > MaxRingVertices) {
      ReportSkinError(errUnsuitableObject);
      return;
    }
    RingVertexCount = uint16_t(vertexCount);
  } else if (vertexCount != RingVertexCount) {
    ReportSkinError(errVertexCountMismatch);
    return;
  }

  void* recordBlock = tsxMalloc(int32_t(sizeof(SectionRecord)));
  if (!recordBlock) {
    ReportSkinError(errNoMemory);
    return;
  }
  void* vertexBlock = tsxMalloc(VertexBufferBytes);
  if (!vertexBlock) {
    tsxFree(recordBlock); // not yet in the table, so the release would not find it
    ReportSkinError(errNoMemory);
    return;
  }
  SectionRecord* record = new (recordBlock) SectionRecord{};
  record->Vertices = static_cast<Vector3f*>(vertexBlock); // zeroed below, before any read
  SectionTable[n] = record; // from here on the release finds the record and its buffer

  Transform3f workArea;
  const Transform3f* transform = tsxPolyhGetVxTxmx(polyhedron, &workArea);
  if (!transform) {
    ReportSkinError(errUnsuitableObject);
    return;
  }
  std::memcpy(&record->VertexTransform, transform, sizeof(Transform3f));
  tsxGNodeGetAxesPosition(polyhedron, &record->AxesPosition);
  tsxGNodeGetAxesOrientation(polyhedron, record->AxesOrientation);

  std::memset(record->Vertices, 0, VertexBufferBytes); // all bits zero: every coordinate +0.0
  record->StartIndex = 0;
  Vector3f reference = RingReferencePoint;

  const Vector3f* vertices = tsxPolyhGetVxArray(polyhedron);
  FaceRecord** faces = tsxPolyhGetFaceptrArray(polyhedron);
  const int32_t faceCount = tsxPolyhGetNbrFaces(polyhedron);
  if (faceCount != 2 || !vertices || !faces || !faces[0] || !faces[1]) {
    ReportSkinError(errUnsuitableObject);
    return;
  }

  const FaceRecord* ringFace = ChooseRingFace(polyhedron, faces);
  if (!RingIndicesValid(ringFace, RingVertexCount, vertexCount)) {
    ReportSkinError(errUnsuitableObject);
    return;
  }
  CopyRing(record->Vertices, vertices, ringFace, RingVertexCount);

  if (ApplyAxesRotation) {
    ApplyAxesCorrection(record, &reference);
    if (LastErrorCode != errNone)
      return;
  }

  record->StartIndex = ChooseStartVertex(record->Vertices, reference);

  if (ApplyAxesRotation)
    CopyRing(record->Vertices, vertices, ringFace, RingVertexCount); // the stored ring is never turned

  ++SectionCount;
}

} // namespace skin
