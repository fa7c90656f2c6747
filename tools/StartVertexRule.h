// StartVertexRule.h - the capture's start vertex rule, run again on a captured ring so that every
// key it compares can be shown, with the near-ties that make its choice fragile.
//
// The keys come from skin::QuantizeFloatChecked and the distances from the host's own tsxDistanceToPoint3f,
// so they are the values the capture compares. The audit checks the chosen vertex against the
// StartIndex that the real capture stored.
#ifndef VELDAMO_START_VERTEX_RULE_H
#define VELDAMO_START_VERTEX_RULE_H

#include <cstdint>
#include <vector>

#include "tsxapi/TsxApi.h"

namespace tsxskin {

struct StartCandidate {
  int vertex = 0;
  float distance = 0;      // to the reference point, as the host gives it
  int32_t distanceKey = 0; // QuantizeFloat(distance)
};

enum class NearTieKind {
  AbsX,     // a vertex outside the candidates whose |x| key is one quantum above the smallest
  Sign,     // a vertex outside the candidates with the smallest |x| key, lost on the sign of x alone
  Distance, // a candidate whose distance is within one quantum or one single-precision step
  Index,    // a candidate whose distance key equals the start vertex's: the lower index decided
};

struct NearTie {
  NearTieKind kind = NearTieKind::AbsX;
  int vertex = 0;
  int32_t key = 0;       // the vertex's |x| key or distance key
  int32_t winnerKey = 0; // the same key of the start vertex
};

struct StartExplanation {
  std::vector<int32_t> xKeys, absXKeys;   // one per ring vertex
  std::vector<StartCandidate> candidates; // ascending vertex order
  int start = 0;
  std::vector<NearTie> nearTies;
};

// Runs the rule on `ring` (at least one vertex) against `reference`. Throws skin::EConvertError where
// the capture would.
StartExplanation ExplainStartVertex(const std::vector<Vector3f>& ring, const Vector3f& reference);

// The ring and the reference point as "Apply Rotation of Axes" turns them before the choice, by the
// capture's own skin::TurnAgainstAxes. `zAxisChanged` is set, and nothing turned, where the capture
// refuses the section.
struct TurnedRing {
  std::vector<Vector3f> ring;
  Vector3f reference{};
  float yAngle = 0; // radians
  bool zAxisChanged = false;
};
TurnedRing TurnRingAgainstAxes(std::vector<Vector3f> ring, const Transform3f& transform,
                               const Vector3f axes[3]);

} // namespace tsxskin

#endif
