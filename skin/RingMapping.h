// RingMapping.h - where each section's vertices go in the skin's vertex array.
#ifndef VELDAMO_RING_MAPPING_H
#define VELDAMO_RING_MAPPING_H

#include <cstdint>

#include "skin/SkinCommand.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

// Makes one index map per section of the state (RingIndexMaps[0..S-1]; section i -> block S-1-i,
// positions running down through the block) and picks each ring's start position
// (RingStartInSkin[0..S-1]) on the skin's own vertices. The skin's vertex array must hold at least S*R
// vertices. Reports errNoMemory when the host has no block for a map.
void BuildRingMaps(SkinState& state, SkinHost& host, TsxHandle skinObject);

// Gives the ring position (0..R-1, 0 when R is 0) whose skin vertex is nearest RingReferencePoint by
// quantised distance; ties go to the later position with x > 0. Reads only; `indexMap` holds R entries,
// R being the state's RingVertexCount.
int32_t FindSkinRingStart(const SkinState& state, SkinHost& host, const int32_t* indexMap,
                          const Vector3f* skinVertices);

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin

#endif
