// CylinderGeometry.h - the geometry of the host's cylinder, shared by tsxCreateCylinder and its tests.
#ifndef VELDAMO_REFHOST_CYLINDERGEOMETRY_H
#define VELDAMO_REFHOST_CYLINDERGEOMETRY_H

#include <cstdint>
#include <memory>

#include "hostmath/HostMath.h"
#include "refhost/Polyhedron.h"

namespace refhost {

// The cylinder's counts and its unit circle are the shared host math's.
using hostmath::CosSin;
using hostmath::MaxCylinderVertices;
using hostmath::UnitCirclePoint;

// A cylinder of `rings` rings of `perRing` vertices: vertex q * perRing + m lies at
// (r_q cos(2 pi m / perRing), r_q sin(2 pi m / perRing), z_q), r_q running linearly from r1 (ring 0) to
// r2 (ring rings - 1) and z_q = h q / (rings - 1), 0 for a single ring. Faces: one quad between rings q and
// q + 1 for each m, then a cap on the first ring and one on the last (two opposite caps on a single ring),
// all wound counter-clockwise seen from outside (for h > 0 and positive radii) so that the mesh is closed.
// nullptr when perRing < 3, rings < 1 or perRing * rings > MaxCylinderVertices.
std::unique_ptr<Polyhedron> MakeCylinder(int32_t perRing, int32_t rings, float r1, float r2, float h);

} // namespace refhost

#endif
