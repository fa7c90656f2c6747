// RingGeometry.h - measures of one ring of points, and of two rings laid against each other.
//
// Plain functions over point lists in double precision. A ring is closed: its last point joins its
// first. These serve the audit and the picture; the Skin command itself computes none of them.
#ifndef VELDAMO_RING_GEOMETRY_H
#define VELDAMO_RING_GEOMETRY_H

#include <vector>

#include <Eigen/Core>

#include "tsxapi/TsxApi.h"

namespace tsxskin {

using Ring = std::vector<Eigen::Vector3d>;

Eigen::Vector3d ToVector(const Vector3f& v);
Ring ToRing(const std::vector<Vector3f>& points);

// The ring's points moved by a host vertex transform: M * p + t (row-major 3x4).
Ring TransformRing(const Ring& ring, const Transform3f& transform);

// Newell's normal: its direction is the side from which the ring runs counter-clockwise, its length
// twice the ring's area. Zero for fewer than three points or a ring without area.
Eigen::Vector3d NewellNormal(const Ring& ring);

Eigen::Vector3d Centroid(const Ring& ring); // zero for an empty ring

// The largest distance of a point from the least-squares plane through the ring's points; 0 for
// fewer than four points, which always lie in a plane.
double PlaneDeviation(const Ring& ring);

// Summed distance between a[j] and b[(j + shift) mod n], j = 0..n-1. Both rings hold n points.
double PairDistance(const Ring& a, const Ring& b, int shift);

struct BestShift {
  int shift = 0;
  double distance = 0;
};
// The shift of smallest summed distance; the lowest such shift when several tie exactly.
BestShift FindBestShift(const Ring& a, const Ring& b);

} // namespace tsxskin

#endif
