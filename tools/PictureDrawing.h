// PictureDrawing.h - drawing the picture with cairo: the shaded skin, the sections' fills, and the
// rings with their start marks and direction arrows.
#ifndef VELDAMO_PICTURE_DRAWING_H
#define VELDAMO_PICTURE_DRAWING_H

#include <array>
#include <vector>

#include <Eigen/Core>
#include <cairo.h>

#include "tools/PictureProjection.h"
#include "tools/SkinPicture.h"

namespace tsxskin::picture {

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

void SetColour(cairo_t* cr, const Rgb& c, double alpha = 1);
Rgb Scaled(const Rgb& c, double k);

// The skin's faces, in the order given (painter's order), lit from the camera's light.
void DrawSkin(cairo_t* cr, const std::vector<ScreenFace>& faces, const Camera& camera);
// The sections' own faces, faintly, far ones first: the picture without a skin.
void DrawSectionFills(cairo_t* cr, const std::vector<PictureRing>& rings, const Camera& camera);
// One part of a ring's line, solid, or dashed and fainter when hidden.
void StrokePart(cairo_t* cr, const Eigen::Vector2d& a, const Eigen::Vector2d& b, const Rgb& colour,
                bool hidden, double width);
// An arrow from `from` pointing towards `toward`, with a white halo.
void DrawArrow(cairo_t* cr, const Eigen::Vector2d& from, const Eigen::Vector2d& toward, const Rgb& colour,
               double alpha);
void DrawStartMarker(cairo_t* cr, const Eigen::Vector2d& at, const Rgb& colour, double alpha);
// Every ring's line (hidden parts dashed, when `occluder` is given), then every start mark and arrow.
void DrawRings(cairo_t* cr, const std::vector<PictureRing>& rings, const Camera& camera,
               const Occluder* occluder);

} // namespace tsxskin::picture

#endif
