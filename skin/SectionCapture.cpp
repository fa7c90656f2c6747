// SectionCapture.cpp - one section polyhedron into a new SectionRecord, with its start vertex.
//
// The start vertex is the ring vertex nearest the local YZ plane (smallest quantised |x|, the positive
// side preferred), then nearest RingReferencePoint, then the lowest index. All comparisons are made on
// QuantizeFloat keys, never on the floats themselves.
#include "skin/SectionCapture.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "skin/QuantizeFloat.h"
#include "skin/SinglePrecision.h"
#include "skin/SkinErrors.h"
#include "skin/SkinState.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

namespace {

// Gives the face whose ring becomes the section's ring: face 0, unless a face's normal points to
// positive z, the later such face winning. A NaN z is not positive.
const FaceRecord* ChooseRingFace(SkinHost& host, TsxHandle polyhedron, FaceRecord* const* faces) {
  const FaceRecord* ringFace = faces[0];
  for (int face = 0; face < 2; ++face) {
    Vector3f normal = {0, 0, 0};
    host.PolyhGetFaceNormal(polyhedron, faces[face], &normal);
    if (normal.z > 0.0f)
      ringFace = faces[face];
  }
  return ringFace;
}

// Copies the vertices named by the first `count` entries of the face into `ring`, bit for bit. False,
// with the ring partly written, when the face has no vertex list or an entry names no vertex of the
// polyhedron's array.
bool CopyRing(Vector3f* ring, const Vector3f* vertices, const FaceRecord* face, int count,
              int32_t vertexCount) {
  if (!face || !face->vertices)
    return false;
  // As unsigned, a negative index is at least 2^31: one comparison tests both ends.
  const auto limit = uint32_t(vertexCount);
  for (int i = 0; i < count; ++i) {
    const auto index = uint32_t(face->vertices[i].vertexIndex);
    if (index >= limit)
      return false;
    std::memcpy(&ring[i], &vertices[index], sizeof(Vector3f));
  }
  return true;
}

// Turns the ring and the reference point by the section's rotation against its own axes about Z.
// Reports errZAxisChanged when the transform turns the Z axis away from the axes' Z direction.
void ApplyAxesCorrection(SkinState& state, SkinHost& host, SectionRecord* record, Vector3f* reference) {
  if (TurnAgainstAxes(host, record->VertexTransform, record->AxesOrientation, record->Vertices,
                      state.RingVertexCount, reference)
          .zAxisChanged)
    ReportSkinError(state, host, errZAxisChanged);
}

// The keys of x and of |x| of the first `count` ring vertices, as QuantizeFloat gives them, the conversion
// failure included and raised at the same vertex. Where the build computes with SSE2, while both products
// of a pair lie well inside the 32-bit range, the pair is keyed at once in the two lanes of a register, by
// the operations of QuantizeFloat's fast path; from the first pair that does not, and throughout in the
// x87 build, vertex by vertex.
void QuantizeRingX(const Vector3f* ring, int count, int32_t* keyX, int32_t* keyAbsX) {
  int i = 0;
#if defined(__SSE2__)
  const __m128d scale = _mm_set1_pd(10000.0);
  const __m128d limit = _mm_set1_pd(2147483647.0);
  const __m128d signBit = _mm_set1_pd(-0.0);
  const __m128d half = _mm_set1_pd(0.5);
  for (; i + 1 < count; i += 2) {
    const __m128d product = _mm_mul_pd(_mm_cvtps_pd(_mm_setr_ps(ring[i].x, ring[i + 1].x, 0, 0)), scale);
    // |product| < limit, false for NaN: the range test of QuantizeFloat.
    if (_mm_movemask_pd(_mm_cmplt_pd(_mm_andnot_pd(signBit, product), limit)) != 3)
      break;
    const __m128d rounded = _mm_add_pd(product, _mm_or_pd(_mm_and_pd(product, signBit), half));
    const __m128i keys = _mm_cvttpd_epi32(rounded);
    // In this range no key is -2147483648, so each magnitude is (k ^ s) - s with s the sign of k.
    const __m128i sign = _mm_srai_epi32(keys, 31);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&keyX[i]), keys);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&keyAbsX[i]), _mm_sub_epi32(_mm_xor_si128(keys, sign), sign));
  }
#endif
  for (; i < count; ++i) {
    keyX[i] = QuantizeFloat(ring[i].x);
    // Rounding halves away from zero is symmetric, so the key of |x| is the magnitude of the key of x,
    // except for -2147483648, whose magnitude does not fit: there QuantizeFloat raises the failure.
    keyAbsX[i] = keyX[i] != INT32_MIN ? std::abs(keyX[i]) : QuantizeFloat(std::fabs(ring[i].x));
  }
}

// Gives the index of the start vertex of `ring` (`count` vertices, at least one).
uint16_t ChooseStartVertex(SkinHost& host, const Vector3f* ring, int count, const Vector3f& reference) {
  // Every entry that is read is written first, so the tables need no clearing.
  int32_t xKeys[MaxRingVertices];
  int32_t absXKeys[MaxRingVertices];
  int32_t candidateList[MaxRingVertices];
  int32_t candidateDistances[MaxRingVertices];
  QuantizeRingX(ring, count, xKeys, absXKeys);

  // The vertices of smallest |x| key and, among them, of largest x key, in ascending order. Each vertex
  // is weighed against the list's last entry, whose keys are all that the comparison needs.
  int candidates = 1;
  candidateList[0] = 0;
  int32_t lastX = xKeys[0], lastAbsX = absXKeys[0];
  for (int i = 1; i < count; ++i) {
    const int32_t keyX = xKeys[i], keyAbsX = absXKeys[i];
    if (keyAbsX > lastAbsX || (keyAbsX == lastAbsX && keyX < lastX))
      continue;
    if (keyAbsX == lastAbsX && keyX == lastX) {
      candidateList[candidates++] = i;
      continue;
    }
    candidateList[0] = i; // a smaller |x| key, or the same with a larger x key
    candidates = 1;
    lastX = keyX;
    lastAbsX = keyAbsX;
  }

  for (int c = 0; c < candidates; ++c)
    candidateDistances[c] =
        QuantizeFloat(RoundToFloat(host.DistanceToPoint3f(&reference, &ring[candidateList[c]])));

  int best = 0; // equal distances keep the earlier, lower-indexed candidate
  for (int c = 1; c < candidates; ++c)
    if (candidateDistances[c] < candidateDistances[best])
      best = c;
  return uint16_t(candidateList[best]);
}

} // namespace

AxesTurn TurnAgainstAxes(SkinHost& host, const Transform3f& vertexTransform,
                         const Vector3f axesOrientation[3], Vector3f* ring, int32_t count,
                         Vector3f* reference) {
  Transform3f rotation;
  float scale[6];
  host.UnMatrix3f(&vertexTransform, &rotation, scale);

  Vector3f turnedY = {0, 1, 0};
  Vector3f turnedZ = {0, 0, 1};
  host.RotateVecs3f(1, &turnedY, &turnedY, &rotation);
  host.RotateVecs3f(1, &turnedZ, &turnedZ, &rotation);

  AxesTurn turn;
  const Vector3f origin = {0, 0, 0};
  // Both angles are taken in single precision, however the host computed them.
  const float zAngle = RoundToFloat(host.AngleBtwVecs3f(&turnedZ, &axesOrientation[2], &origin));
  if (QuantizeFloat(zAngle) != 0) {
    turn.zAxisChanged = true;
    return turn;
  }
  turn.yAngle = RoundToFloat(host.AngleBtwVecs3f(&turnedY, &axesOrientation[1], &origin));

  const Vector3f zAxis = {0, 0, 1};
  Transform3f correction, inverse;
  host.MakePureRotMx3f(&zAxis, -turn.yAngle, &correction, &inverse);
  host.RotateVecs3f(count, ring, ring, &correction);
  host.RotateVecs3f(1, reference, reference, &correction);
  return turn;
}

void CaptureSection(SkinState& state, SkinHost& host, TsxHandle polyhedron, bool ApplyAxesRotation) {
  const int n = state.SectionCount;
  // The tables have MaxSections slots; a larger group is refused before anything is written.
  if (n >= MaxSections) {
    ReportSkinError(state, host, errUnsuitableGrouping);
    return;
  }

  // The full host count is tested before it is cut to 16 bits, so 65,537 vertices never pass as 1.
  const int32_t vertexCount = host.PolyhGetNbrVxs(polyhedron);
  if (n == 0) {
    if (vertexCount < 1 || vertexCount > MaxRingVertices) {
      ReportSkinError(state, host, errUnsuitableObject);
      return;
    }
    state.RingVertexCount = uint16_t(vertexCount);
  } else if (vertexCount != state.RingVertexCount) {
    ReportSkinError(state, host, errVertexCountMismatch);
    return;
  }

  void* recordBlock = host.Malloc(int32_t(sizeof(SectionRecord)));
  if (!recordBlock) {
    ReportSkinError(state, host, errNoMemory);
    return;
  }
  void* vertexBlock = host.Malloc(VertexBufferBytes);
  if (!vertexBlock) {
    host.Free(recordBlock); // not yet in the table, so the release would not find it
    ReportSkinError(state, host, errNoMemory);
    return;
  }
  SectionRecord* record = new (recordBlock) SectionRecord{};
  record->Vertices = static_cast<Vector3f*>(vertexBlock); // zeroed below, before any read
  state.SectionTable[n] = record; // from here on the release finds the record and its buffer

  Transform3f workArea;
  const Transform3f* transform = host.PolyhGetVxTxmx(polyhedron, &workArea);
  if (!transform) {
    ReportSkinError(state, host, errUnsuitableObject);
    return;
  }
  std::memcpy(&record->VertexTransform, transform, sizeof(Transform3f));
  host.GNodeGetAxesPosition(polyhedron, &record->AxesPosition);
  host.GNodeGetAxesOrientation(polyhedron, record->AxesOrientation);

  // All bits zero, every coordinate +0.0, beyond the ring: the ring's own entries are copied in below
  // before anything reads them (a failure on the way gives the buffer back unread).
  std::memset(record->Vertices + state.RingVertexCount, 0,
              (MaxRingVertices - state.RingVertexCount) * sizeof(Vector3f));
  record->StartIndex = 0;
  Vector3f reference = RingReferencePoint;

  const Vector3f* vertices = host.PolyhGetVxArray(polyhedron);
  FaceRecord** faces = host.PolyhGetFaceptrArray(polyhedron);
  const int32_t faceCount = host.PolyhGetNbrFaces(polyhedron);
  if (faceCount != 2 || !vertices || !faces || !faces[0] || !faces[1]) {
    ReportSkinError(state, host, errUnsuitableObject);
    return;
  }

  const FaceRecord* ringFace = ChooseRingFace(host, polyhedron, faces);
  if (!CopyRing(record->Vertices, vertices, ringFace, state.RingVertexCount, vertexCount)) {
    ReportSkinError(state, host, errUnsuitableObject); // the buffer goes back with the record, unread
    return;
  }

  if (ApplyAxesRotation) {
    ApplyAxesCorrection(state, host, record, &reference);
    if (state.LastErrorCode != errNone)
      return;
  }

  record->StartIndex = ChooseStartVertex(host, record->Vertices, state.RingVertexCount, reference);

  if (ApplyAxesRotation) // the stored ring is never turned; the face was read above, so this copy succeeds
    CopyRing(record->Vertices, vertices, ringFace, state.RingVertexCount, vertexCount);

  ++state.SectionCount;
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin
