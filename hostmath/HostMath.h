// HostMath.h - the host's vector math and its cylinder, as every host of this project computes them: in
// double, rounded once to float when a result is stored or given. The reference host's tsx functions
// and the library's own host both call these, so that their numbers cannot drift apart. Pure functions
// over the caller's memory: no state, any thread.
#ifndef VELDAMO_HOSTMATH_H
#define VELDAMO_HOSTMATH_H

#include <cstddef>
#include <cstdint>

#include "tsxapi/TsxApi.h"

namespace hostmath {

// tsxUnMatrix3f: `rotation` gets the columns of m's 3x3 part divided by their lengths (a zero column the
// unit axis), no translation; `scale24` the three lengths and three zeros. The outputs may overlap `m`.
void UnMatrix(const Transform3f* m, Transform3f* rotation, float* scale24);

// tsxRotateVecs3f: dst[i] = m's 3x3 part times src[i], for count >= 0 vectors; src may equal dst.
void RotateVectors(int32_t count, const Vector3f* src, Vector3f* dst, const Transform3f* m);

// tsxMakePureRotMx3f: the right-handed rotation by `angle` radians about `axis` (a zero axis gives the
// identity), and its transpose.
void PureRotation(const Vector3f* axis, float angle, Transform3f* m, Transform3f* inverse);

// tsxGetMxTranslation3f: column 3 of m.
Vector3f Translation(const Transform3f* m);

// tsxDistanceToPoint3f.
float Distance(const Vector3f* a, const Vector3f* b);

// tsxAngleBtwVecs3f: atan2(|u x v|, u . v) of u = a - origin, v = b - origin; 0 when either is zero.
float AngleBetween(const Vector3f* a, const Vector3f* b, const Vector3f* origin);

// tsxPolyhGetFaceNormal: Newell's normal of the face of `cornerCount` corners over `vertices`
// (`vertexCount` of them), normalised; (0, 0, 0) for a face without direction or corners, or with a
// corner that names no vertex.
Vector3f NewellNormal(const FaceVertexEntry* corners, size_t cornerCount, const Vector3f* vertices,
                      size_t vertexCount);

// --- The cylinder of tsxCreateCylinder ---

// The largest number of vertices a cylinder may have.
constexpr int64_t MaxCylinderVertices = 4'194'304;

// Whether the host makes a cylinder of these counts: perRing >= 3, rings >= 1, at most
// MaxCylinderVertices vertices.
bool CylinderFits(int32_t perRing, int32_t rings);

struct CosSin {
  double cos, sin;
};

// cos and sin of 2 pi m / n (0 <= m < n). The angle is reduced exactly, by octant and symmetry, so that
// the library's sin and cos only ever see arguments in [0, pi/4]: there every runtime we build with gives
// the same doubles, which it does not near multiples of pi/2. Multiples of pi/2 give exact 0 and 1,
// odd multiples of pi/4 the correctly rounded sqrt(1/2) for both.
CosSin UnitCirclePoint(int64_t m, int64_t n);

// The vertices of a cylinder that fits (CylinderFits), perRing * rings of them into `out`: vertex
// q * perRing + m lies at (r_q cos(2 pi m / perRing), r_q sin(2 pi m / perRing), z_q), r_q running
// linearly from r1 (ring 0) to r2 (ring rings - 1) and z_q = h q / (rings - 1), 0 for a single ring.
void CylinderVertices(int32_t perRing, int32_t rings, float r1, float r2, float h, Vector3f* out);

// Its faces: (rings - 1) * perRing quads of 4 corners (face f owns corners 4f to 4f + 3), then a cap of
// perRing corners on the first ring and one on the last (two opposite caps on a single ring), wound
// counter-clockwise seen from outside for h > 0 and positive radii. `corners` takes
// CylinderCornerCount entries.
size_t CylinderQuadCount(int32_t perRing, int32_t rings);
size_t CylinderCornerCount(int32_t perRing, int32_t rings);
void CylinderCorners(int32_t perRing, int32_t rings, int32_t* corners);

} // namespace hostmath

#endif
