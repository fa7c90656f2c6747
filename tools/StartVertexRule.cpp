// StartVertexRule.cpp - the start vertex rule with its keys laid open.
#include "tools/StartVertexRule.h"

#include <cmath>
#include <limits>

#include "skin/SkinCommand.h"

namespace tsxskin {

namespace {

// The capture's candidate table, row by row: the list keeps the vertices of smallest |x| key and,
// among those, of largest x key. Run as the capture runs it, against the list's last entry.
std::vector<int> CandidateVertices(const std::vector<int32_t>& absXKeys, const std::vector<int32_t>& xKeys) {
  std::vector<int> list{0};
  for (int i = 0; i < int(absXKeys.size()); ++i) {
    const int last = list.back();
    if (i == last || absXKeys[i] > absXKeys[last])
      continue;
    if (absXKeys[i] < absXKeys[last])
      list = {i};
    else if (xKeys[i] == xKeys[last])
      list.push_back(i);
    else if (xKeys[i] > xKeys[last])
      list = {i};
  }
  return list;
}

bool WithinOneFloatStep(float a, float b) {
  const float low = std::fmin(a, b), high = std::fmax(a, b);
  return std::nextafter(low, std::numeric_limits<float>::infinity()) >= high;
}

} // namespace

StartExplanation ExplainStartVertex(const std::vector<Vector3f>& ring, const Vector3f& reference) {
  StartExplanation out;
  for (const Vector3f& v : ring) {
    out.xKeys.push_back(skin::QuantizeFloatChecked(v.x));
    out.absXKeys.push_back(skin::QuantizeFloatChecked(std::fabs(v.x)));
  }

  for (int vertex : CandidateVertices(out.absXKeys, out.xKeys)) {
    const float distance = tsxDistanceToPoint3f(&reference, &ring[size_t(vertex)]);
    out.candidates.push_back({vertex, distance, skin::QuantizeFloatChecked(distance)});
  }
  size_t best = 0; // equal keys keep the earlier, lower-indexed candidate
  for (size_t c = 1; c < out.candidates.size(); ++c)
    if (out.candidates[c].distanceKey < out.candidates[best].distanceKey)
      best = c;
  const StartCandidate& winner = out.candidates[best];
  out.start = winner.vertex;

  const int32_t smallestAbsX = out.absXKeys[size_t(out.start)];
  for (int v = 0; v < int(ring.size()); ++v) {
    bool candidate = false;
    for (const StartCandidate& c : out.candidates)
      candidate |= c.vertex == v;
    // One quantum less in |x| would make this vertex the only candidate, or join it to them.
    const int64_t above = int64_t(out.absXKeys[size_t(v)]) - smallestAbsX;
    if (!candidate && above <= 1)
      out.nearTies.push_back(
          {above == 0 ? NearTieKind::Sign : NearTieKind::AbsX, v, out.absXKeys[size_t(v)], smallestAbsX});
  }
  for (const StartCandidate& c : out.candidates) {
    if (c.vertex == winner.vertex)
      continue;
    if (c.distanceKey == winner.distanceKey)
      out.nearTies.push_back({NearTieKind::Index, c.vertex, c.distanceKey, winner.distanceKey});
    else if (int64_t(c.distanceKey) - winner.distanceKey <= 1 ||
             WithinOneFloatStep(c.distance, winner.distance))
      out.nearTies.push_back({NearTieKind::Distance, c.vertex, c.distanceKey, winner.distanceKey});
  }
  return out;
}

TurnedRing TurnRingAgainstAxes(std::vector<Vector3f> ring, const Transform3f& transform,
                               const Vector3f axes[3]) {
  TurnedRing out;
  out.reference = skin::RingReferencePoint;
  // The capture's own turn, so that the audit can never drift from the command.
  const skin::AxesTurn turn =
      skin::TurnAgainstAxes(transform, axes, ring.data(), int32_t(ring.size()), &out.reference);
  out.zAxisChanged = turn.zAxisChanged;
  out.yAngle = turn.yAngle;
  out.ring = std::move(ring);
  return out;
}

} // namespace tsxskin
