// RingGeometry.cpp - normals, planes and alignments of rings.
#include "tools/RingGeometry.h"

#include <Eigen/Eigenvalues>

namespace tsxskin {

Eigen::Vector3d ToVector(const Vector3f& v) {
  return {v.x, v.y, v.z};
}

Ring ToRing(const std::vector<Vector3f>& points) {
  Ring ring;
  ring.reserve(points.size());
  for (const Vector3f& p : points)
    ring.push_back(ToVector(p));
  return ring;
}

Ring TransformRing(const Ring& ring, const Transform3f& transform) {
  Eigen::Matrix3d m;
  Eigen::Vector3d t;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col)
      m(row, col) = transform.m[row][col];
    t[row] = transform.m[row][3];
  }
  Ring moved;
  moved.reserve(ring.size());
  for (const Eigen::Vector3d& p : ring)
    moved.push_back(m * p + t);
  return moved;
}

Eigen::Vector3d NewellNormal(const Ring& ring) {
  Eigen::Vector3d normal = Eigen::Vector3d::Zero();
  const size_t n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    const Eigen::Vector3d& a = ring[i];
    const Eigen::Vector3d& b = ring[(i + 1) % n];
    normal += Eigen::Vector3d((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                              (a.x() - b.x()) * (a.y() + b.y()));
  }
  return n < 3 ? Eigen::Vector3d::Zero() : normal;
}

Eigen::Vector3d Centroid(const Ring& ring) {
  Eigen::Vector3d sum = Eigen::Vector3d::Zero();
  for (const Eigen::Vector3d& p : ring)
    sum += p;
  return ring.empty() ? sum : Eigen::Vector3d(sum / double(ring.size()));
}

double PlaneDeviation(const Ring& ring) {
  if (ring.size() < 4)
    return 0;
  const Eigen::Vector3d centre = Centroid(ring);
  Eigen::Matrix3d scatter = Eigen::Matrix3d::Zero();
  for (const Eigen::Vector3d& p : ring)
    scatter += (p - centre) * (p - centre).transpose();
  // The plane's normal is the direction of least scatter: the eigenvector of the smallest eigenvalue
  // (Eigen sorts them in increasing order).
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(scatter);
  const Eigen::Vector3d normal = solver.eigenvectors().col(0);
  double largest = 0;
  for (const Eigen::Vector3d& p : ring)
    largest = std::max(largest, std::abs((p - centre).dot(normal)));
  return largest;
}

double PairDistance(const Ring& a, const Ring& b, int shift) {
  const size_t n = a.size();
  double sum = 0;
  for (size_t j = 0; j < n; ++j)
    sum += (a[j] - b[(j + size_t(shift)) % n]).norm();
  return sum;
}

BestShift FindBestShift(const Ring& a, const Ring& b) {
  const size_t n = a.size();
  BestShift best{0, PairDistance(a, b, 0)};
  for (size_t shift = 1; shift < n; ++shift) {
    // A shift is given up as soon as its partial sum passes the best, which most shifts do early.
    // In two runs, so that no index wraps: a[j] against b[j + shift], then the rest against b's start.
    double sum = 0;
    for (size_t j = 0, k = shift; k < n && sum < best.distance; ++j, ++k)
      sum += (a[j] - b[k]).norm();
    for (size_t j = n - shift, k = 0; j < n && sum < best.distance; ++j, ++k)
      sum += (a[j] - b[k]).norm();
    if (sum < best.distance)
      best = {int(shift), sum};
  }
  return best;
}

} // namespace tsxskin
