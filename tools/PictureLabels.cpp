// PictureLabels.cpp - the rings' names, the captions and the legend, written with pango.
#include "tools/PictureLabels.h"

#include <algorithm>
#include <cmath>

#include <fontconfig/fontconfig.h>

#include "scenefile/SceneFile.h"

namespace tsxskin::picture {

namespace {

// Writes the picture's words with pango. A text becomes a layout, which is measured in pixels,
// painted from its top left corner and then unreferenced by the function that made it. Ring names
// are placed one by one: each name's box, a Label in screen pixels with y growing downwards, is
// tested against the boxes already written, and a name that collides is dropped. The legend is a
// single line whose x moves right past each symbol and word.
struct Label {
  double x0, y0, x1, y1;
};

} // namespace

PangoLayout* MakeLayout(cairo_t* cr, const std::string& text, const char* font, int width) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* description = pango_font_description_from_string(font);
  pango_layout_set_font_description(layout, description);
  // The layout keeps its own copy of the description, so this one can go at once.
  pango_font_description_free(description);
  if (width > 0) {
    // Pango counts a layout's width in units of 1/PANGO_SCALE pixel.
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  // Pango takes UTF-8 only: every text of the picture passes here.
  const std::string shown = scenefile::ValidUtf8(text);
  pango_layout_set_text(layout, shown.c_str(), int(shown.size()));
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

void DrawRingLabels(cairo_t* cr, const std::vector<PictureRing>& rings, const Camera& camera, int width) {
  std::vector<Label> placed;
  std::vector<size_t> order; // the highlighted ring is named first, so that it keeps its name
  for (size_t i = 0; i < rings.size(); ++i)
    if (rings[i].highlighted)
      order.push_back(i);
  for (size_t i = 0; i < rings.size(); ++i)
    if (!rings[i].highlighted)
      order.push_back(i);
  // Here i is the ring's own index, not its place in the order, so a ring's colour does not change
  // when a highlighted one moves to the front.
  for (size_t i : order) {
    // With many rings only the first and the last are named.
    if (rings.size() > 14 && i != 0 && i + 1 != rings.size() && !rings[i].highlighted)
      continue;
    const PictureRing& ring = rings[i];
    // Any finite point beats minus infinity; a ring without one keeps it and gets no name.
    Eigen::Vector2d anchor(-INFINITY, 0);
    for (const Eigen::Vector3d& p : ring.points)
      if (Finite(p) && camera.Screen(p).x() > anchor.x())
        anchor = camera.Screen(p);
    if (!std::isfinite(anchor.x()))
      continue;
    PangoLayout* layout = MakeLayout(cr, ring.name, "DejaVu Sans 8", 0);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    // With the anchor at (100, 50) and a text of 30 by 12 the box runs from 107 to 137 across and
    // from 44 to 56 down.
    Label label{anchor.x() + 7, anchor.y() - h / 2.0, anchor.x() + 7 + w, anchor.y() + h / 2.0};
    if (label.x1 > width - 2) { // no room on the right: write it to the left of the ring's rightmost point
      // In a picture 200 wide, an anchor at x = 180 and a text of 30 would end at 217, past 198,
      // so the name starts at 103 instead.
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
    // Reached for dropped names too, so each layout made in the loop is released.
    g_object_unref(layout);
  }
}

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
    // Symbols and words are both centred on this height.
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

void ReleaseFontCaches() {
  pango_cairo_font_map_set_default(nullptr);
  cairo_debug_reset_static_data();
  FcFini();
}

} // namespace tsxskin::picture
