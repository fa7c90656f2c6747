// SkinState.h - everything one Skin command works on: fixed tables in static storage.
//
// The skin builder is plain procedures over this state. Per-command memory (section records, their
// vertex buffers and the index maps) comes from the host's allocator and is referenced only from
// SectionTable and RingIndexMaps; ReleaseSections gives it back.
#ifndef VELDAMO_SKIN_STATE_H
#define VELDAMO_SKIN_STATE_H

#include <cstdint>

#include "skin/SkinCommand.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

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

extern SectionRecord* SectionTable[MaxSections];
extern int32_t* RingIndexMaps[MaxSections];
extern int32_t RingStartInSkin[MaxSections];
extern uint16_t SectionCount;
extern uint16_t RingVertexCount;
extern TsxHandle SelectedGroup;
extern TsxHandle SkinObject;
extern int32_t LastErrorCode;
extern float CylinderHeight;
extern float CylinderRadius;
extern Vector3f GroupAxesPosition;
extern Vector3f GroupAxesOrientation[3];

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin

#endif
