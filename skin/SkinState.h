// SkinState.h - everything one Skin command works on, and the host it works with.
//
// The skin builder is plain procedures over a SkinState and a SkinHost, both passed in. Per-command
// memory (section records, their vertex buffers and the index maps) comes from the host's allocator and
// is referenced only from SectionTable and RingIndexMaps; ReleaseSections gives it back.
#ifndef VELDAMO_SKIN_STATE_H
#define VELDAMO_SKIN_STATE_H

#include <cstdint>

#include "skin/SkinCommand.h"

namespace skin {

// MaxSections (SkinCommand.h): slots of SectionTable, RingIndexMaps, RingStartInSkin.
// MaxRingVertices (SkinCommand.h): capacity of every vertex buffer and index map.

// One captured section, made by CaptureSection as one host block; it owns its vertex buffer.
struct SectionRecord {
  Vector3f* Vertices;          // MaxRingVertices entries (12,012 bytes, one host block); none once released
  uint16_t StartIndex;         // ring index of the start vertex
  Transform3f VertexTransform; // copy of the polyhedron's vertex transform
  Vector3f AxesPosition;
  Vector3f AxesOrientation[3]; // X, Y, Z axis directions
};

inline constexpr int32_t VertexBufferBytes = MaxRingVertices * int32_t(sizeof(Vector3f)); // 12,012
inline constexpr int32_t IndexMapBytes = MaxRingVertices * int32_t(sizeof(int32_t));      // 4,004

// Fixed tables, all zero (or none) when made: the same layout for every build, so that a state is a
// plain value that any build's steps work on.
struct SkinState {
  SectionRecord* SectionTable[MaxSections] = {};
  int32_t* RingIndexMaps[MaxSections] = {};
  int32_t RingStartInSkin[MaxSections] = {};
  uint16_t SectionCount = 0;
  uint16_t RingVertexCount = 0;
  TsxHandle SelectedGroup = 0;
  TsxHandle SkinObject = 0;
  int32_t LastErrorCode = 0;
  float CylinderHeight = 0.0f;
  float CylinderRadius = 0.0f;
  Vector3f GroupAxesPosition = {};
  Vector3f GroupAxesOrientation[3] = {};
};

VELDAMO_SKIN_BUILD_NAMESPACE

// The plug-in's state: one for the process (for each build of the plug-in, one of its own), in static
// storage, zero when the library is loaded.
SkinState& ProcessSkinState();

// The plug-in's host: each operation the host's own tsx function, each message to the handler of
// SetSkinMessageHandler.
SkinHost& TsxFunctions();

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin

#endif
