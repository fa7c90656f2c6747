// PictureLabels.h - the picture's words with pango: the rings' names, the captions and the legend.
#ifndef VELDAMO_PICTURE_LABELS_H
#define VELDAMO_PICTURE_LABELS_H

#include <string>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "tools/PictureDrawing.h"
#include "tools/PictureProjection.h"
#include "tools/SkinPicture.h"

namespace tsxskin::picture {

// A text laid out in `font`, wrapped at `width` pixels when width > 0. The caller unrefs it.
PangoLayout* MakeLayout(cairo_t* cr, const std::string& text, const char* font, int width);
void DrawLayout(cairo_t* cr, PangoLayout* layout, double x, double y, const Rgb& colour);
int LayoutHeight(PangoLayout* layout);

// Each ring's name beside its rightmost point, where it overlaps no name already written.
void DrawRingLabels(cairo_t* cr, const std::vector<PictureRing>& rings, const Camera& camera, int width);
// The legend's line: symbols drawn as in the picture, each with its word.
void DrawLegend(cairo_t* cr, double x, double y, bool withSkin);

// Loads fontconfig's configuration and the labels' fonts, on the calling thread. Gives "" when a font
// for the labels is there, else the reason. The caches pango, cairo and fontconfig keep stay for the
// life of the process: they are shared with pango's own threads, and giving them back while one of
// those still holds an entry aborts the program.
std::string PrepareFonts();

} // namespace tsxskin::picture

#endif
