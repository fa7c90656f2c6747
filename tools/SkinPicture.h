// SkinPicture.h - a picture of a skin, or of the sections alone, as a PNG file.
//
// The skin is shaded with one light from a three-quarter view; where its inside faces the viewer it
// shows in a warning colour. Each section's ring is drawn over it (hidden parts dashed), with the
// start vertex marked and an arrow along the ring's direction. Without a skin the sections are drawn
// alone, the offending one highlighted, with the message written under them.
#ifndef VELDAMO_SKIN_PICTURE_H
#define VELDAMO_SKIN_PICTURE_H

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/RingGeometry.h"

namespace tsxskin {

struct PictureMesh {
  Ring vertices;
  std::vector<std::vector<int32_t>> faces; // indices into vertices; faces naming no vertex are skipped
};

struct PictureRing {
  std::string name;
  Ring points;    // in the section's vertex order
  int start = -1; // the start vertex, -1 when none is known
  bool highlighted = false;
};

struct PictureContent {
  std::optional<PictureMesh> skin;
  std::vector<PictureRing> rings;
  std::string title; // the first line under the picture
  std::string note;  // a second line, may be empty
  bool noteIsWarning = false;
  std::string message; // an error message, written in red; empty when there is none
};

struct PictureOptions {
  int width = 480, height = 360;
  double azimuthDegrees = 60;   // of the eye, about +Z from +X
  double elevationDegrees = 25; // of the eye above the XY plane
};

// Loads what drawing needs from the system (the fonts), once, on the calling thread. Gives "" when
// pictures can be drawn, else the reason. WriteSkinPicture calls it too.
std::string PrepareSkinPicture();

// Draws `content` and writes it to `path` as PNG. Gives "" when written, else the reason.
std::string WriteSkinPicture(const PictureContent& content, const PictureOptions& options,
                             const std::string& path);
// The same into `out`; a failed write of the stream is a failure too (its reason is the stream's to keep).
std::string WriteSkinPicture(const PictureContent& content, const PictureOptions& options, std::ostream& out);

} // namespace tsxskin

#endif
