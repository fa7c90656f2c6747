// SkinPicture.cpp - drawing the skin and its rings with cairo, the captions with pango.
//
// Faces are drawn back to front (painter's order). The rings lie on the skin's surface, so their
// hidden parts are found by a depth test against the projected faces, binned in a screen grid.
#include "tools/SkinPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include <Eigen/Geometry>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

namespace tsxskin {

namespace {

struct Rgb {
  double r, g, b;
};

constexpr Rgb Background{0.985, 0.985, 0.98};
constexpr Rgb Outside{0.62, 0.71, 0.82};
constexpr Rgb Inside{0.95, 0.58, 0.28};
constexpr Rgb Alarm{0.82, 0.08, 0.08};
constexpr Rgb Ink{0.15, 0.15, 0.17};
constexpr std::array<Rgb, 8> RingColours{{{0.12, 0.36, 0.75},
                                          {0.80, 0.15, 0.45},
                                          {0.10, 0.55, 0.30},
                                          {0.55, 0.25, 0.75},
                                          {0.85, 0.40, 0.05},
                                          {0.05, 0.50, 0.60},
                                          {0.45, 0.45, 0.05},
                                          {0.40, 0.20, 0.10}}};

constexpr double Margin = 14;

bool Finite(const Eigen::Vector3d& p) {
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

// Answers whether a point on the skin is hidden behind a nearer face.
class Occluder {
public:
  Occluder(const std::vector<ScreenFace>& faces, int width, int height, double tolerance)
      : faces_(faces), tolerance_(tolerance) {
    // Cells of about two faces' width keep the lists short however finely the skin is divided.
    const double perFace = faces.empty() ? 256.0 : double(width) * height / double(faces.size());
    cell_ = std::clamp(2 * std::sqrt(perFace), 2.0, 16.0);
    columns_ = int(width / cell_) + 1;
    rows_ = int(height / cell_) + 1;
    cells_.resize(size_t(columns_) * size_t(rows_));
    for (size_t f = 0; f < faces.size(); ++f) {
      Box box{INFINITY, -INFINITY, INFINITY, -INFINITY};
      for (const Eigen::Vector2d& c : faces[f].corners) {
        box.x0 = std::min(box.x0, c.x()), box.x1 = std::max(box.x1, c.x());
        box.y0 = std::min(box.y0, c.y()), box.y1 = std::max(box.y1, c.y());
      }
      boxes_.push_back(box);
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

void SetColour(cairo_t* cr, const Rgb& c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

Rgb Scaled(const Rgb& c, double k) {
  return {c.r * k, c.g * k, c.b * k};
}

ScreenFace Project(const Ring& corners, const Camera& camera) {
  ScreenFace out;
  for (const Eigen::Vector3d& p : corners) {
    out.corners.push_back(camera.Screen(p));
    out.depths.push_back(camera.Depth(p));
    out.meanDepth += out.depths.back() / double(corners.size());
  }
  out.normal = NewellNormal(corners);
  return out;
}

// Projects the skin's faces in painter's order, far ones first. A face of more than four corners (a
// cap) goes in as triangles from its centre, so that its near parts sort near and its far parts far.
std::vector<ScreenFace> ProjectFaces(const PictureMesh& mesh, const Camera& camera) {
  std::vector<ScreenFace> faces;
  for (const std::vector<int32_t>& face : mesh.faces) {
    Ring corners;
    bool usable = face.size() >= 3;
    for (int32_t index : face) {
      if (index < 0 || size_t(index) >= mesh.vertices.size() || !Finite(mesh.vertices[size_t(index)])) {
        usable = false;
        break;
      }
      corners.push_back(mesh.vertices[size_t(index)]);
    }
    if (!usable)
      continue;
    if (corners.size() <= 4) {
      faces.push_back(Project(corners, camera));
      continue;
    }
    const Eigen::Vector3d normal = NewellNormal(corners), centre = Centroid(corners);
    for (size_t k = 0; k < corners.size(); ++k) {
      ScreenFace piece = Project({centre, corners[k], corners[(k + 1) % corners.size()]}, camera);
      piece.normal = normal; // the whole face's side, not the sliver's
      piece.gridEdges = false;
      faces.push_back(std::move(piece));
    }
  }
  std::sort(faces.begin(), faces.end(),
            [](const ScreenFace& a, const ScreenFace& b) { return a.meanDepth < b.meanDepth; });
  return faces;
}

void DrawSkin(cairo_t* cr, const std::vector<ScreenFace>& faces, const Camera& camera) {
  const Eigen::Vector3d light = camera.Light();
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const ScreenFace& face : faces) {
    const double length = face.normal.norm();
    const bool outside = face.normal.dot(camera.ToEye()) >= 0;
    // Light falls on the side that faces the viewer, whichever side of the face that is.
    const Eigen::Vector3d seen =
        length > 0 ? Eigen::Vector3d((outside ? 1 : -1) * face.normal / length) : camera.ToEye();
    const double shade = 0.5 + 0.5 * std::max(0.0, seen.dot(light));
    const Rgb colour = Scaled(outside ? Outside : Inside, shade);
    cairo_new_path(cr);
    for (const Eigen::Vector2d& c : face.corners)
      cairo_line_to(cr, c.x(), c.y());
    cairo_close_path(cr);
    SetColour(cr, colour);
    cairo_fill_preserve(cr);
    // A slightly darker edge covers the seams between faces and shows the skin's grid.
    SetColour(cr, face.gridEdges ? Scaled(colour, 0.86) : colour);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
  }
}

void DrawSectionFills(cairo_t* cr, const std::vector<PictureRing>& rings, const Camera& camera) {
  std::vector<size_t> order(rings.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  auto depth = [&](size_t i) { return camera.Depth(Centroid(rings[i].points)); };
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth(a) < depth(b); });
  for (size_t i : order) {
    const PictureRing& ring = rings[i];
    cairo_new_path(cr);
    for (const Eigen::Vector3d& p : ring.points)
      if (Finite(p))
        cairo_line_to(cr, camera.Screen(p).x(), camera.Screen(p).y());
    cairo_close_path(cr);
    SetColour(cr, ring.highlighted ? Alarm : RingColours[i % RingColours.size()],
              ring.highlighted ? 0.22 : 0.10);
    cairo_fill(cr);
  }
}

void StrokePart(cairo_t* cr, const Eigen::Vector2d& a, const Eigen::Vector2d& b, const Rgb& colour,
                bool hidden, double width) {
  cairo_new_path(cr);
  cairo_move_to(cr, a.x(), a.y());
  cairo_line_to(cr, b.x(), b.y());
  if (hidden) {
    const double dash[] = {3.0, 3.0};
    cairo_set_dash(cr, dash, 2, 0);
    SetColour(cr, colour, 0.55);
    cairo_set_line_width(cr, width * 0.55);
  } else {
    cairo_set_dash(cr, nullptr, 0, 0);
    SetColour(cr, colour);
    cairo_set_line_width(cr, width);
  }
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

void DrawArrow(cairo_t* cr, const Eigen::Vector2d& from, const Eigen::Vector2d& toward, const Rgb& colour,
               double alpha) {
  const Eigen::Vector2d along = toward - from;
  const double length = along.norm();
  if (length < 8)
    return; // too short on screen to show a direction
  const Eigen::Vector2d unit = along / length, side(-unit.y(), unit.x());
  const double reach = std::min(0.75 * length, 30.0);
  const Eigen::Vector2d tip = from + reach * unit, base = tip - 9 * unit;
  for (int pass = 0; pass < 2; ++pass) { // a white halo first, so that the arrow reads on any colour
    const double grow = pass == 0 ? 1.6 : 0;
    pass == 0 ? cairo_set_source_rgba(cr, 1, 1, 1, 0.9 * alpha) : SetColour(cr, colour, alpha);
    cairo_set_line_width(cr, 2.6 + 2 * grow);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, from.x(), from.y());
    cairo_line_to(cr, base.x(), base.y());
    cairo_stroke(cr);
    const Eigen::Vector2d t = tip + grow * unit, l = base + (4.5 + grow) * side - grow * unit,
                          r = base - (4.5 + grow) * side - grow * unit;
    cairo_move_to(cr, t.x(), t.y());
    cairo_line_to(cr, l.x(), l.y());
    cairo_line_to(cr, r.x(), r.y());
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void DrawStartMarker(cairo_t* cr, const Eigen::Vector2d& at, const Rgb& colour, double alpha) {
  cairo_new_path(cr);
  cairo_arc(cr, at.x(), at.y(), 4.6, 0, 2 * std::numbers::pi);
  SetColour(cr, colour, alpha);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, alpha);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
}

struct Label {
  double x0, y0, x1, y1;
};

PangoLayout* MakeLayout(cairo_t* cr, const std::string& text, const char* font, int width) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* description = pango_font_description_from_string(font);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  if (width > 0) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_text(layout, text.c_str(), int(text.size()));
  return layout;
}

void DrawLayout(cairo_t* cr, PangoLayout* layout, double x, double y, const Rgb& colour) {
  SetColour(cr, colour);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
}

int LayoutHeight(PangoLayout* layout) {
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  return h;
}

void DrawRings(cairo_t* cr, const std::vector<PictureRing>& rings, const Camera& camera,
               const Occluder* occluder) {
  auto hidden = [&](const Eigen::Vector3d& p) {
    return occluder && occluder->Hidden(camera.Screen(p), camera.Depth(p));
  };
  for (size_t i = 0; i < rings.size(); ++i) {
    const PictureRing& ring = rings[i];
    const Rgb colour = ring.highlighted ? Alarm : RingColours[i % RingColours.size()];
    const double width = ring.highlighted ? 3.2 : 2.0;
    const size_t n = ring.points.size();
    for (size_t t = 0; t < n && n > 1; ++t) {
      const Eigen::Vector3d a = ring.points[t], b = ring.points[(t + 1) % n];
      if (!Finite(a) || !Finite(b))
        continue;
      // Each part is drawn solid or dashed by the visibility of its middle; parts of a few pixels suffice.
      const double screenLength = (camera.Screen(b) - camera.Screen(a)).norm();
      const int parts = std::clamp(int(std::ceil(screenLength / 6)), 1, 4);
      for (int k = 0; k < parts; ++k) {
        const Eigen::Vector3d p0 = a + (b - a) * (double(k) / parts),
                              p1 = a + (b - a) * (double(k + 1) / parts);
        StrokePart(cr, camera.Screen(p0), camera.Screen(p1), colour, hidden((p0 + p1) / 2), width);
      }
    }
  }
  // Marks go over every line.
  for (size_t i = 0; i < rings.size(); ++i) {
    const PictureRing& ring = rings[i];
    if (ring.start < 0 || size_t(ring.start) >= ring.points.size())
      continue;
    const Rgb colour = ring.highlighted ? Alarm : RingColours[i % RingColours.size()];
    const Eigen::Vector3d start = ring.points[size_t(ring.start)];
    const Eigen::Vector3d next = ring.points[(size_t(ring.start) + 1) % ring.points.size()];
    if (!Finite(start) || !Finite(next))
      continue;
    const double alpha = hidden(start) ? 0.5 : 1.0;
    DrawArrow(cr, camera.Screen(start), camera.Screen(next), colour, alpha);
    DrawStartMarker(cr, camera.Screen(start), colour, alpha);
  }
}

void DrawRingLabels(cairo_t* cr, const std::vector<PictureRing>& rings, const Camera& camera, int width) {
  std::vector<Label> placed;
  std::vector<size_t> order; // the highlighted ring is named first, so that it keeps its name
  for (size_t i = 0; i < rings.size(); ++i)
    if (rings[i].highlighted)
      order.push_back(i);
  for (size_t i = 0; i < rings.size(); ++i)
    if (!rings[i].highlighted)
      order.push_back(i);
  for (size_t i : order) {
    // With many rings only the first and the last are named.
    if (rings.size() > 14 && i != 0 && i + 1 != rings.size() && !rings[i].highlighted)
      continue;
    const PictureRing& ring = rings[i];
    Eigen::Vector2d anchor(-INFINITY, 0);
    for (const Eigen::Vector3d& p : ring.points)
      if (Finite(p) && camera.Screen(p).x() > anchor.x())
        anchor = camera.Screen(p);
    if (!std::isfinite(anchor.x()))
      continue;
    PangoLayout* layout = MakeLayout(cr, ring.name, "DejaVu Sans 8", 0);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    Label label{anchor.x() + 7, anchor.y() - h / 2.0, anchor.x() + 7 + w, anchor.y() + h / 2.0};
    if (label.x1 > width - 2) { // no room on the right: write it to the left of the ring's rightmost point
      label.x0 = std::max(2.0, anchor.x() - 7 - w - 40);
      label.x1 = label.x0 + w;
    }
    const bool overlaps = std::any_of(placed.begin(), placed.end(), [&](const Label& o) {
      return label.x0 < o.x1 && o.x0 < label.x1 && label.y0 < o.y1 && o.y0 < label.y1;
    });
    if (!overlaps) {
      DrawLayout(cr, layout, label.x0, label.y0,
                 ring.highlighted ? Alarm : RingColours[i % RingColours.size()]);
      placed.push_back(label);
    }
    g_object_unref(layout);
  }
}

// The legend's line: symbols drawn as in the picture, each with its word.
void DrawLegend(cairo_t* cr, double x, double y, bool withSkin) {
  struct Item {
    int symbol;
    const char* text;
  };
  std::vector<Item> items{{0, "start vertex"}, {1, "ring direction"}, {2, "hidden"}};
  if (withSkin)
    items.push_back({3, "inside of the skin"});
  const Rgb colour = RingColours[0];
  for (const Item& item : items) {
    const double cy = y + 7;
    switch (item.symbol) {
    case 0:
      DrawStartMarker(cr, {x + 5, cy}, colour, 1);
      x += 13;
      break;
    case 1:
      DrawArrow(cr, {x, cy}, {x + 22, cy}, colour, 1);
      x += 21;
      break;
    case 2:
      StrokePart(cr, {x, cy}, {x + 18, cy}, colour, true, 2.0);
      x += 22;
      break;
    default:
      SetColour(cr, Inside);
      cairo_rectangle(cr, x, cy - 5, 12, 10);
      cairo_fill(cr);
      x += 16;
      break;
    }
    PangoLayout* layout = MakeLayout(cr, item.text, "DejaVu Sans 8", 0);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    DrawLayout(cr, layout, x, cy - h / 2.0, Ink);
    g_object_unref(layout);
    x += w + 14;
  }
}

// A picture is the tool's last act: the font caches that pango, cairo and fontconfig keep for the
// life of the process are given back, so that nothing of them outlives it unaccounted.
void ReleaseFontCaches() {
  pango_cairo_font_map_set_default(nullptr);
  cairo_debug_reset_static_data();
  FcFini();
}

} // namespace

std::string WriteSkinPicture(const PictureContent& content, const PictureOptions& options,
                             const std::string& path) {
  const int width = options.width, height = options.height;
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
  cairo_t* cr = context.get();
  SetColour(cr, Background);
  cairo_paint(cr);

  // The captions take what they need at the bottom; the drawing gets the rest.
  const int textWidth = width - 2 * int(Margin);
  std::vector<std::pair<PangoLayout*, Rgb>> lines;
  lines.push_back({MakeLayout(cr, content.title, "DejaVu Sans Bold 9", textWidth), Ink});
  if (!content.message.empty())
    lines.push_back({MakeLayout(cr, content.message, "DejaVu Sans Bold 9", textWidth), Alarm});
  if (!content.note.empty())
    lines.push_back({MakeLayout(cr, content.note, "DejaVu Sans 8", textWidth),
                     content.noteIsWarning ? Rgb{0.70, 0.30, 0.0} : Rgb{0.30, 0.30, 0.33}});
  constexpr int LegendHeight = 16;
  int captionHeight = LegendHeight + 8;
  for (const auto& line : lines)
    captionHeight += LayoutHeight(line.first) + 2;
  const double drawHeight = std::max(20.0, height - captionHeight - 2 * Margin);

  Camera camera(options.azimuthDegrees, options.elevationDegrees);
  std::vector<Eigen::Vector3d> everything;
  if (content.skin)
    everything.insert(everything.end(), content.skin->vertices.begin(), content.skin->vertices.end());
  for (const PictureRing& ring : content.rings)
    everything.insert(everything.end(), ring.points.begin(), ring.points.end());
  camera.Fit(everything, Margin + 40, Margin, width - 2 * Margin - 80, drawHeight);

  std::vector<ScreenFace> faces;
  if (content.skin) {
    faces = ProjectFaces(*content.skin, camera);
    DrawSkin(cr, faces, camera);
  } else {
    DrawSectionFills(cr, content.rings, camera);
  }
  const Occluder occluder(faces, width, height, camera.DepthTolerance());
  DrawRings(cr, content.rings, camera, content.skin ? &occluder : nullptr);
  DrawRingLabels(cr, content.rings, camera, width);

  double y = height - captionHeight;
  cairo_set_source_rgba(cr, 0.85, 0.85, 0.86, 1);
  cairo_rectangle(cr, 0, y - 4, width, 1);
  cairo_fill(cr);
  for (const auto& [layout, colour] : lines) {
    DrawLayout(cr, layout, Margin, y, colour);
    y += LayoutHeight(layout) + 2;
    g_object_unref(layout);
  }
  DrawLegend(cr, Margin, y + 2, content.skin.has_value());

  cairo_surface_flush(surface.get());
  const cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
  context.reset();
  surface.reset();
  ReleaseFontCaches();
  return status == CAIRO_STATUS_SUCCESS ? "" : cairo_status_to_string(status);
}

} // namespace tsxskin
