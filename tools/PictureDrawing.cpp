// PictureDrawing.cpp - the skin and its rings, drawn with cairo.
#include "tools/PictureDrawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tsxskin::picture {

void SetColour(cairo_t* cr, const Rgb& c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

Rgb Scaled(const Rgb& c, double k) {
  return {c.r * k, c.g * k, c.b * k};
}

// Faces are painted in the order given, without a depth test, so a later face covers an earlier
// one and the caller must order them far to near.
void DrawSkin(cairo_t* cr, const std::vector<ScreenFace>& faces, const Camera& camera) {
  const Eigen::Vector3d light = camera.Light();
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const ScreenFace& face : faces) {
    const double length = face.normal.norm();
    // A face seen edge-on, or one whose normal is zero, counts as outside. The zero normal is then
    // lit as if it faced the viewer, which avoids a division by zero.
    const bool outside = face.normal.dot(camera.ToEye()) >= 0;
    // Light falls on the side that faces the viewer, whichever side of the face that is.
    const Eigen::Vector3d seen =
        length > 0 ? Eigen::Vector3d((outside ? 1 : -1) * face.normal / length) : camera.ToEye();
    // Half the brightness is ambient, so a face turned away from the light keeps 0.5 of its
    // colour; a dot product of 0.6 gives 0.8.
    const double shade = 0.5 + 0.5 * std::max(0.0, seen.dot(light));
    const Rgb colour = Scaled(outside ? Outside : Inside, shade);
    cairo_new_path(cr);
    for (const Eigen::Vector2d& c : face.corners)
      cairo_line_to(cr, c.x(), c.y());
    cairo_close_path(cr);
    SetColour(cr, colour);
    // The preserving fill keeps the path, which the stroke below needs for the edge.
    cairo_fill_preserve(cr);
    // A slightly darker edge covers the seams between faces and shows the skin's grid.
    SetColour(cr, face.gridEdges ? Scaled(colour, 0.86) : colour);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
  }
}

// Indices are sorted instead of the rings, so each ring keeps the colour that its index gives it
// in DrawRings. The fills are translucent, so painting order, from the smallest depth up, affects
// how they blend.
void DrawSectionFills(cairo_t* cr, const std::vector<PictureRing>& rings, const Camera& camera) {
  std::vector<size_t> order(rings.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  auto depth = [&](size_t i) { return camera.Depth(Centroid(rings[i].points)); };
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth(a) < depth(b); });
  for (size_t i : order) {
    const PictureRing& ring = rings[i];
    cairo_new_path(cr);
    // Points that are not finite are left out and their neighbours joined directly. If the first
    // point is left out, cairo_line_to acts as a move, since the new path has no current point.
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
  // A hidden part is dashed, fainter and thinner: a width of 2.0 becomes 1.1.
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
  // The dash pattern stays in the cairo context, so it is cleared for the strokes that follow.
  cairo_set_dash(cr, nullptr, 0, 0);
}

void DrawArrow(cairo_t* cr, const Eigen::Vector2d& from, const Eigen::Vector2d& toward, const Rgb& colour,
               double alpha) {
  const Eigen::Vector2d along = toward - from;
  const double length = along.norm();
  // This also keeps a zero length out of the division below.
  if (length < 8)
    return; // too short on screen to show a direction
  const Eigen::Vector2d unit = along / length, side(-unit.y(), unit.x());
  // The arrow covers three quarters of the way, up to 30 pixels: a length of 20 gives 15, and from
  // 40 on it stays at 30.
  const double reach = std::min(0.75 * length, 30.0);
  const Eigen::Vector2d tip = from + reach * unit, base = tip - 9 * unit;
  for (int pass = 0; pass < 2; ++pass) { // a white halo first, so that the arrow reads on any colour
    // For the halo the shaft widens from 2.6 to 5.8 and the head grows by 1.6 along and across;
    // the second pass paints the coloured arrow over it.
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
  // Butt caps are restored because round ones would lengthen the short dashes of StrokePart and
  // close up their gaps.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void DrawStartMarker(cairo_t* cr, const Eigen::Vector2d& at, const Rgb& colour, double alpha) {
  // Without a new path, cairo_arc would draw a line from any current point to the start of the
  // circle.
  cairo_new_path(cr);
  cairo_arc(cr, at.x(), at.y(), 4.6, 0, 2 * std::numbers::pi);
  SetColour(cr, colour, alpha);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, alpha);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
}

void DrawRings(cairo_t* cr, const std::vector<PictureRing>& rings, const Camera& camera,
               const Occluder* occluder) {
  // Without an occluder nothing counts as hidden, and every ring is drawn solid.
  auto hidden = [&](const Eigen::Vector3d& p) {
    return occluder && occluder->Hidden(camera.Screen(p), camera.Depth(p));
  };
  for (size_t i = 0; i < rings.size(); ++i) {
    const PictureRing& ring = rings[i];
    const Rgb colour = ring.highlighted ? Alarm : RingColours[i % RingColours.size()];
    const double width = ring.highlighted ? 3.2 : 2.0;
    const size_t n = ring.points.size();
    // The modulo below closes the ring from its last point to its first; a single point has no
    // edge to draw.
    for (size_t t = 0; t < n && n > 1; ++t) {
      const Eigen::Vector3d a = ring.points[t], b = ring.points[(t + 1) % n];
      if (!Finite(a) || !Finite(b))
        continue;
      // Each part is drawn solid or dashed by the visibility of its middle; parts of a few pixels suffice.
      const double screenLength = (camera.Screen(b) - camera.Screen(a)).norm();
      // A length of 10 pixels gives 2 parts, 20 gives 4, and longer edges stay at 4. The lower
      // bound gives an edge of zero length one part, so that the divisions by `parts` hold.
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
    // A negative or out-of-range start means that the ring gets no marker or arrow.
    if (ring.start < 0 || size_t(ring.start) >= ring.points.size())
      continue;
    const Rgb colour = ring.highlighted ? Alarm : RingColours[i % RingColours.size()];
    const Eigen::Vector3d start = ring.points[size_t(ring.start)];
    const Eigen::Vector3d next = ring.points[(size_t(ring.start) + 1) % ring.points.size()];
    if (!Finite(start) || !Finite(next))
      continue;
    const double alpha = hidden(start) ? 0.5 : 1.0;
    // The arrow points to the next vertex and so shows which way the ring runs. The marker is
    // drawn after it and covers its tail.
    DrawArrow(cr, camera.Screen(start), camera.Screen(next), colour, alpha);
    DrawStartMarker(cr, camera.Screen(start), colour, alpha);
  }
}

} // namespace tsxskin::picture
