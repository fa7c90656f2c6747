// SkinPicture.cpp - the picture of the skin and its rings: laid out, projected, drawn and captioned
// (PictureProjection, PictureDrawing, PictureLabels), and written as PNG.
//
// Faces are drawn back to front (painter's order). The rings lie on the skin's surface, so their
// hidden parts are found by a depth test against the projected faces, binned in a screen grid.
#include "tools/SkinPicture.h"

#include <algorithm>
#include <memory>
#include <ostream>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "tools/PictureDrawing.h"
#include "tools/PictureLabels.h"
#include "tools/PictureProjection.h"

namespace tsxskin {

namespace {

using namespace picture;

constexpr double Margin = 14;

} // namespace

std::string PrepareSkinPicture() {
  static const std::string failure = PrepareFonts();
  return failure;
}

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Draws the picture into a new surface, or gives the reason it cannot.
Surface DrawSkinPicture(const PictureContent& content, const PictureOptions& options, std::string& failure) {
  Surface surface(nullptr, &cairo_surface_destroy);
  if (failure = PrepareSkinPicture(); !failure.empty())
    return surface;
  const int width = options.width, height = options.height;
  surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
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
  return surface;
}

cairo_status_t WriteToStream(void* closure, const unsigned char* data, unsigned int length) {
  std::ostream& out = *static_cast<std::ostream*>(closure);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(length));
  return out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

std::string WriteSkinPicture(const PictureContent& content, const PictureOptions& options,
                             const std::string& path) {
  std::string failure;
  const Surface surface = DrawSkinPicture(content, options, failure);
  if (!failure.empty())
    return failure;
  const cairo_status_t status = cairo_surface_write_to_png(surface.get(), path.c_str());
  return status == CAIRO_STATUS_SUCCESS ? "" : cairo_status_to_string(status);
}

std::string WriteSkinPicture(const PictureContent& content, const PictureOptions& options,
                             std::ostream& out) {
  std::string failure;
  const Surface surface = DrawSkinPicture(content, options, failure);
  if (!failure.empty())
    return failure;
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), &WriteToStream, &out);
  return status == CAIRO_STATUS_SUCCESS ? "" : cairo_status_to_string(status);
}

} // namespace tsxskin

// gcc says so with __SANITIZE_ADDRESS__, clang with __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELDAMO_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VELDAMO_ADDRESS_SANITIZER)
// The caches fontconfig, pango and cairo keep for the life of the process are never given back (doing so
// while pango's font thread may hold them aborts the program): the leak checker is told to expect them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\nleak:libpangocairo-1.0.so\n"
         "leak:libcairo.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libharfbuzz.so\n"
         "leak:libfreetype.so\n";
}
#endif
