// FloatArrays.cpp - axes and transforms to and from the C interface's float arrays.
#include "capi/FloatArrays.h"

namespace capi {

// Converts between the C interface's runs of 12 floats and the program's axes and transform types,
// where reading turns a null pointer into the identity but writing does not test its pointer, so
// callers check it first.
scenefile::Axes AxesFrom(const float* axes) {
  scenefile::Axes result;
  if (axes != nullptr) {
    result.position = {axes[0], axes[1], axes[2]};
    // Direction i takes floats 3 + 3i to 5 + 3i: the Y direction, i = 1, comes from axes[6] to
    // axes[8].
    for (int i = 0; i < 3; ++i)
      result.orientation[i] = {axes[3 + 3 * i], axes[4 + 3 * i], axes[5 + 3 * i]};
  }
  return result;
}

void CopyAxes(const scenefile::Axes& axes, float* out) {
  out[0] = axes.position.x;
  out[1] = axes.position.y;
  out[2] = axes.position.z;
  for (int i = 0; i < 3; ++i) {
    out[3 + 3 * i] = axes.orientation[i].x;
    out[4 + 3 * i] = axes.orientation[i].y;
    out[5 + 3 * i] = axes.orientation[i].z;
  }
}

Transform3f TransformFrom(const float* transform) {
  Transform3f result = scenefile::IdentityTransform();
  if (transform != nullptr)
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 4; ++column)
        result.m[row][column] = transform[4 * row + column];
  return result;
}

void CopyTransform(const Transform3f& transform, float* out) {
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column)
      out[4 * row + column] = transform.m[row][column];
}

} // namespace capi
