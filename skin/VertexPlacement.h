// VertexPlacement.h - writing the captured rings into the skin and moving them by their transforms.
#ifndef VELDAMO_VERTEX_PLACEMENT_H
#define VELDAMO_VERTEX_PLACEMENT_H

#include "skin/SkinCommand.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

// Writes every section's ring into its block of the skin's vertex array (start vertex at the ring's
// start position), then scales, rotates and translates the block by the section's vertex transform
// and lowers it by CylinderHeight / 2. Requires BuildRingMaps on the same state and skin.
void PlaceSkinVertices(SkinState& state, SkinHost& host, TsxHandle skinObject);

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin

#endif
