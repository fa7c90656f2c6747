// FloatArrays.h - axes and transforms as the C interface passes them: 12 floats each. Private to capi/.
#ifndef VELDAMO_CAPI_FLOATARRAYS_H
#define VELDAMO_CAPI_FLOATARRAYS_H

#include "scenefile/SceneFile.h"

namespace capi {

// The position, then the X, Y and Z directions; nullptr gives the identity axes.
scenefile::Axes AxesFrom(const float* axes);
void CopyAxes(const scenefile::Axes& axes, float* out);

// The 3 x 4 matrix row by row; nullptr gives the identity.
Transform3f TransformFrom(const float* transform);
void CopyTransform(const Transform3f& transform, float* out);

} // namespace capi

#endif
