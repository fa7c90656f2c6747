// PictureProjection.h - the picture's view: an orthographic camera, the skin's faces projected in
// painter's order, and the depth test that tells which parts of a ring the skin hides.
#ifndef VELDAMO_PICTURE_PROJECTION_H
#define VELDAMO_PICTURE_PROJECTION_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tools/SkinPicture.h"

namespace tsxskin::picture {

inline bool Finite(const Eigen::Vector3d& p) {
  return p.allFinite();
}

// An orthographic view: world points to pixels, and their depth towards the eye.
class Camera {
public:
  Camera(double azimuthDegrees, double elevationDegrees) {
    const double az = azimuthDegrees * std::numbers::pi / 180;
    const double el = std::clamp(elevationDegrees, -89.0, 89.0) * std::numbers::pi / 180;
    toEye_ = {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
    right_ = Eigen::Vector3d::UnitZ().cross(toEye_).normalized();
    up_ = toEye_.cross(right_);
  }

  // Scales and centres the view so that `points` fill the box [x0, x0 + w] x [y0, y0 + h].
  void Fit(const std::vector<Eigen::Vector3d>& points, double x0, double y0, double w, double h) {
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const Eigen::Vector3d& p : points) {
      if (!Finite(p))
        continue;
      minX = std::min(minX, p.dot(right_));
      maxX = std::max(maxX, p.dot(right_));
      minY = std::min(minY, p.dot(up_));
      maxY = std::max(maxY, p.dot(up_));
    }
    if (minX > maxX)
      minX = maxX = minY = maxY = 0;
    const double spanX = std::max(maxX - minX, 1e-9), spanY = std::max(maxY - minY, 1e-9);
    scale_ = std::min(w / spanX, h / spanY);
    if (!std::isfinite(scale_) || scale_ > 1e9)
      scale_ = 1;
    originX_ = x0 + w / 2 - scale_ * (minX + maxX) / 2;
    originY_ = y0 + h / 2 + scale_ * (minY + maxY) / 2;
    depthTolerance_ = 2e-3 * std::max({spanX, spanY, 1e-9});
  }

  Eigen::Vector2d Screen(const Eigen::Vector3d& p) const {
    return {originX_ + scale_ * p.dot(right_), originY_ - scale_ * p.dot(up_)};
  }
  double Depth(const Eigen::Vector3d& p) const { return p.dot(toEye_); }
  const Eigen::Vector3d& ToEye() const { return toEye_; }
  Eigen::Vector3d Light() const { return (0.45 * right_ + 0.75 * up_ + 0.8 * toEye_).normalized(); }
  double DepthTolerance() const { return depthTolerance_; }

private:
  Eigen::Vector3d toEye_, right_, up_;
  double scale_ = 1, originX_ = 0, originY_ = 0, depthTolerance_ = 0;
};

struct ScreenFace {
  std::vector<Eigen::Vector2d> corners;
  std::vector<double> depths;
  double meanDepth = 0;
  Eigen::Vector3d normal; // world, unnormalised
  bool gridEdges = true;  // false for the pieces of a cap, whose inner edges are no edges of the skin
};

// Projects one face's corners.
ScreenFace Project(const Ring& corners, const Camera& camera);

// Projects the skin's faces in painter's order, far ones first. A face of more than four corners (a
// cap) goes in as triangles from its centre, so that its near parts sort near and its far parts far.
std::vector<ScreenFace> ProjectFaces(const PictureMesh& mesh, const Camera& camera);

// Answers whether a point on the skin is hidden behind a nearer face.
class Occluder {
public:
  Occluder(const std::vector<ScreenFace>& faces, int width, int height, double tolerance)
      : faces_(faces), tolerance_(tolerance) {
    // Cells of about two faces' width keep the lists short however finely the skin is divided.
    const double perFace = faces.empty() ? 256.0 : double(width) * height / double(faces.size());
    cell_ = std::clamp(2 * std::sqrt(perFace), 2.0, 16.0);
    for (const ScreenFace& face : faces) {
      Box box{INFINITY, -INFINITY, INFINITY, -INFINITY};
      for (const Eigen::Vector2d& c : face.corners) {
        box.x0 = std::min(box.x0, c.x()), box.x1 = std::max(box.x1, c.x());
        box.y0 = std::min(box.y0, c.y()), box.y1 = std::max(box.y1, c.y());
      }
      boxes_.push_back(box);
    }
    // Faces that span the picture would each take a place in every cell: past MaxEntries places the
    // cells grow until they fit, which costs the tests time but keeps the memory bounded.
    constexpr double MaxEntries = 1 << 24;
    for (;;) {
      columns_ = int(width / cell_) + 1;
      rows_ = int(height / cell_) + 1;
      double entries = 0;
      for (const Box& box : boxes_)
        entries += double(Cell(box.y1, rows_) - Cell(box.y0, rows_) + 1) *
                   double(Cell(box.x1, columns_) - Cell(box.x0, columns_) + 1);
      if (entries <= MaxEntries || (columns_ == 1 && rows_ == 1))
        break;
      cell_ *= 1.5;
    }
    cells_.resize(size_t(columns_) * size_t(rows_));
    for (size_t f = 0; f < boxes_.size(); ++f) {
      const Box& box = boxes_[f];
      for (int row = Cell(box.y0, rows_); row <= Cell(box.y1, rows_); ++row)
        for (int col = Cell(box.x0, columns_); col <= Cell(box.x1, columns_); ++col)
          cells_[size_t(row) * size_t(columns_) + size_t(col)].push_back(uint32_t(f));
    }
  }

  bool Hidden(const Eigen::Vector2d& at, double depth) const {
    const int col = Cell(at.x(), columns_), row = Cell(at.y(), rows_);
    for (uint32_t f : cells_[size_t(row) * size_t(columns_) + size_t(col)]) {
      const Box& box = boxes_[f];
      if (at.x() < box.x0 || at.x() > box.x1 || at.y() < box.y0 || at.y() > box.y1)
        continue;
      const ScreenFace& face = faces_[f];
      for (size_t k = 1; k + 1 < face.corners.size(); ++k) {
        const std::optional<double> d = DepthInTriangle(face, k, at);
        if (d && *d > depth + tolerance_)
          return true;
      }
    }
    return false;
  }

private:
  struct Box {
    double x0, x1, y0, y1;
  };

  int Cell(double v, int count) const { return std::clamp(int(std::floor(v / cell_)), 0, count - 1); }

  // The depth of the fan triangle (0, k, k+1) of `face` under `at`, if it covers `at`.
  static std::optional<double> DepthInTriangle(const ScreenFace& face, size_t k, const Eigen::Vector2d& at) {
    const Eigen::Vector2d a = face.corners[0], b = face.corners[k], c = face.corners[k + 1];
    const double area = (b - a).x() * (c - a).y() - (b - a).y() * (c - a).x();
    if (std::abs(area) < 1e-12)
      return std::nullopt;
    const double u = ((b - at).x() * (c - at).y() - (b - at).y() * (c - at).x()) / area;
    const double v = ((c - at).x() * (a - at).y() - (c - at).y() * (a - at).x()) / area;
    const double w = 1 - u - v;
    if (u < -1e-9 || v < -1e-9 || w < -1e-9)
      return std::nullopt;
    return u * face.depths[0] + v * face.depths[k] + w * face.depths[k + 1];
  }

  const std::vector<ScreenFace>& faces_;
  double tolerance_;
  double cell_ = 16;
  int columns_ = 1, rows_ = 1;
  std::vector<Box> boxes_;
  std::vector<std::vector<uint32_t>> cells_;
};

} // namespace tsxskin::picture

#endif
