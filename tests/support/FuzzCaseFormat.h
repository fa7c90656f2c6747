// FuzzCaseFormat.h - the codes of the fuzzer's byte format (described in FuzzCaseCodec.h) and the
// readings that its decoder and its encoder share.
#ifndef VELDAMO_FUZZ_CASE_FORMAT_H
#define VELDAMO_FUZZ_CASE_FORMAT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "refhost/RefHost.h"

namespace skinfuzz::format {

enum Op : uint8_t {
  OpPolyhedron = 0,
  OpRingPolyhedron = 1,
  OpOpenGroup = 2,
  OpCloseGroup = 3,
  OpOther = 4,
  OpRepeat = 5,
  OpNest = 6,
  OpCloseAll = 7,
};

inline constexpr uint8_t FlagAxesRotation = 1;
inline constexpr uint8_t FlagFailAllAfter = 2;
inline constexpr uint8_t FlagFailCylinder = 4;
inline constexpr uint8_t FlagMessageBoxThrows = 8;

inline constexpr uint8_t SelectNothing = 0xFF;
inline constexpr uint8_t SelectWide = 0xFE;
inline constexpr uint8_t CountU16 = 0xF0;
inline constexpr uint8_t CountU32 = 0xF1;
inline constexpr uint8_t CountSpecial = 0xF2;
inline constexpr uint8_t CoordRaw = 0xF0;
inline constexpr uint8_t CoordSpecial = 0xF1;
inline constexpr uint8_t FacesWide = 0xFF;
inline constexpr uint8_t LengthWide = 0xFF;
inline constexpr uint8_t OtherRaw = 31;

enum EntryCode : uint8_t {
  EntryMinusOne = 0xF0,
  EntryVertexCount = 0xF1,
  EntryIntMax = 0xF2,
  EntryIntMin = 0xF3,
  EntryOwnPosition = 0xF4,
  EntryMirrorPosition = 0xF5,
  EntryRaw = 0xF6,
};

enum TransformMode : uint8_t {
  TransformIdentity = 0,
  TransformTranslation = 1,
  TransformTurn = 2,
  TransformFull = 3
};
enum AxesMode : uint8_t { AxesIdentity = 0, AxesPosition = 1, AxesTurn = 2, AxesFull = 3 };

// The value of a grid coordinate byte (below CoordRaw).
inline float GridCoordinate(uint8_t code) {
  const int steps = code % 2 == 0 ? code / 2 : -(code + 1) / 2;
  return float(steps) / 8.0f;
}

// The faces a polyhedron gets when none are given: the ring, and the ring reversed.
inline std::vector<std::vector<int32_t>> DefaultFaces(int32_t vertexCount) {
  std::vector<int32_t> ring(size_t(std::max(vertexCount, 0)));
  for (int32_t i = 0; i < vertexCount; ++i)
    ring[size_t(i)] = i;
  return {ring, std::vector<int32_t>(ring.rbegin(), ring.rend())};
}

inline size_t CornerCount(const refhost::NodeDescription& node) {
  size_t corners = 0;
  for (const std::vector<int32_t>& face : node.faces)
    corners += face.size();
  return corners;
}

inline float TurnAngle(uint8_t code) {
  return float(2.0 * std::numbers::pi * code / 256.0);
}

} // namespace skinfuzz::format

#endif
