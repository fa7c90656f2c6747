// PairAudits.cpp - consecutive rings against each other, and the warnings of the audit.
#include "tools/PairAudits.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/Counted.h"
#include "tools/SectionMeasures.h"

namespace tsxskin::audit {

namespace {

// C++ gives a remainder the sign of its dividend, so `n` is added before the second `%` to land in
// 0..n-1: -3 with n = 8 becomes -3 + 8 = 5. `n` must be above 0.
int Modulo(int64_t value, int n) {
  return int(((value % n) + n) % n);
}

// The largest distance of a vertex from the centroid, by which CollectWarnings scales its flatness
// limit. A NaN distance leaves `size` unchanged, because std::max keeps its first argument when
// the comparison is false.
double RingSize(const Ring& ring) {
  const Eigen::Vector3d centre = Centroid(ring);
  double size = 0;
  for (const Eigen::Vector3d& p : ring)
    size = std::max(size, (p - centre).norm());
  return size;
}

// " has 2 vertices whose place is not a finite number, the first vertex 3 at (nan, 0, inf)" for a ring
// whose points, moved by the section's transform as the skin takes them, are not all finite; "" when they
// are.
std::string NotFiniteText(const SectionAudit& s) {
  // `count++` is reached only for a vertex that is not finite, so `first` is set once: with
  // vertices 3 and 5 not finite, count ends at 2 and first at 3.
  int count = 0, first = -1;
  for (size_t i = 0; i < s.worldRing.size(); ++i)
    if (!s.worldRing[i].allFinite() && count++ == 0)
      first = int(i);
  if (count == 0)
    return "";
  // The message shows the point as it was before the transform. If that point is finite, the
  // transform made its place non-finite, and the suffix says so.
  const Vector3f& p = s.ring[size_t(first)];
  const bool moved = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  return " has " + Counted(count, "vertex", "vertices") + " whose place is not a finite number" +
         Format(", the first vertex %d at (%g, %g, %g)%s", first, double(p.x), double(p.y), double(p.z),
                moved ? " moved by its vertex transform" : "");
}

} // namespace

// Both sections need a commandStart, which is dereferenced here, and a ring of at least one
// vertex, since shifts are taken modulo its size.
PairAudit AuditPair(const SectionAudit& a, const SectionAudit& b, int32_t startPosA, int32_t startPosB) {
  const int n = int(a.worldRing.size());
  PairAudit pair;
  pair.from = a.index;
  pair.to = b.index;
  // Position j of a ring holds section vertex (StartIndex + j - start position) mod R, and the skin's
  // faces join equal positions of consecutive rings.
  pair.chosenShift = Modulo(int64_t(*b.commandStart - startPosB) - (*a.commandStart - startPosA), n);
  // With 8 vertices, a's start 2 at position 0 and b's start 7 at position 3, the shift is (7 - 3)
  // - (2 - 0) = 2: position 0 joins a's vertex 2 to b's vertex 4.
  pair.chosenDistance = PairDistance(a.worldRing, b.worldRing, pair.chosenShift);
  pair.best = FindBestShift(a.worldRing, b.worldRing);
  // The relative margin absorbs rounding on large distances, the absolute one on a best distance
  // at or near 0. An alignment that ties with the best is thus not reported as a twist.
  pair.twisted = pair.chosenDistance > pair.best.distance * (1 + 1e-6) + 1e-9;
  if (pair.twisted) {
    // The twist is turned into the shorter way round, with a sign: for n = 8, chosen shift 1 and
    // best shift 3 give 6 steps, stored as -2. Exactly half a turn stays positive.
    const int steps = Modulo(int64_t(pair.chosenShift) - pair.best.shift, n);
    pair.twistSteps = steps <= n / 2 ? steps : steps - n;
  }
  const Eigen::Vector3d na = NewellNormal(a.worldRing), nb = NewellNormal(b.worldRing);
  pair.windsAgainst = na.dot(nb) < 0;
  // The skin's faces point outward where the rings run counter-clockwise about the direction in
  // which the walk stacks them.
  const Eigen::Vector3d rise = Centroid(b.worldRing) - Centroid(a.worldRing);
  // The sum of the normals stands for the rings' common direction, which has no meaning when they
  // oppose each other, so windsAgainst excludes this flag. Normals along +z with a rise along -z
  // give a negative product: inward.
  pair.facesInward = !pair.windsAgainst && (na + nb).dot(rise) < 0;
  return pair;
}

// Outcome, sections and pairs must be filled in before this call. Warnings are appended in that
// order, so a second call would add them all again.
void CollectWarnings(SceneAudit& audit) {
  auto warn = [&](const char* kind, int section, std::string text) {
    audit.warnings.push_back({kind, section, std::move(text)});
  };
  if (!audit.outcome.SkinMade()) {
    const std::string what = audit.outcome.conversionFailure
                                 ? "ends with a conversion failure: " + *audit.outcome.conversionFailure
                                 : "reports \"" + audit.outcome.message + "\"";
    warn("error", audit.outcome.offendingSection.value_or(-1),
         "the Skin command " + what + (audit.outcome.stopsAt ? " at " + *audit.outcome.stopsAt : ""));
  }
  for (const SectionAudit& s : audit.sections) {
    for (const std::string& problem : s.problems)
      warn("refused", s.index, s.name + " " + problem);
    // A section without a ring still gets its refusals above, but the checks below need points.
    if (s.ring.empty())
      continue;
    if (const std::string notFinite = NotFiniteText(s); !notFinite.empty())
      warn("not-finite", s.index,
           s.name + notFinite +
               (audit.outcome.conversionFailure && audit.outcome.offendingSection == s.index
                    ? "; the Skin command's conversion of its keys to integers refuses them: " +
                          *audit.outcome.conversionFailure
                : audit.outcome.SkinMade()
                    ? "; the Skin command carries them into the skin as they are, and its OBJ writes them as "
                      "nan or inf, which tsxskin's OBJ reader refuses"
                    : "; the Skin command stops before it makes a skin of them"));
    // A ring without area skips the flatness check. Otherwise the limit grows with the ring: a
    // size of 50 allows 0.05.
    if (s.area == 0)
      warn("no-area", s.index, s.name + " encloses no area");
    else if (s.planarity > 1e-3 * RingSize(ToRing(s.ring)))
      warn("not-flat", s.index,
           Format("%s is not flat: a vertex lies %.6g from its best-fit plane", s.name.c_str(), s.planarity));
    if (s.start && s.commandStart && *s.commandStart != s.start->start)
      warn("rule-mismatch", s.index,
           Format("%s: the command chose vertex %d, the audit's reading of its rule vertex %d",
                  s.name.c_str(), *s.commandStart, s.start->start));
    if (s.start)
      for (const NearTie& tie : s.start->nearTies) {
        const char* why =
            tie.kind == NearTieKind::AbsX    ? "its |x| key %d is one quantum above %d"
            : tie.kind == NearTieKind::Sign  ? "its |x| key %d equals %d and only the sign of x decided"
            : tie.kind == NearTieKind::Index ? "its distance key %d equals %d; the lower index decided"
                                             : "its distance key %d is within one step of %d";
        warn("near-tie", s.index,
             Format("%s: vertex %d nearly won the start against vertex %d: ", s.name.c_str(), tie.vertex,
                    s.start->start) +
                 Format(why, tie.key, tie.winnerKey));
      }
  }
  for (const PairAudit& pair : audit.pairs) {
    // The pair's section indices are used as positions in audit.sections, so the two must agree.
    const std::string names =
        audit.sections[size_t(pair.from)].name + " -> " + audit.sections[size_t(pair.to)].name;
    // twistSteps may be negative, and so may the angle: -2 steps of 8 read as -90 degrees.
    if (pair.twisted)
      warn("twist", pair.from,
           names + ": twisted by " + Counted(pair.twistSteps, "vertex step", "vertex steps") +
               Format(", about %.0f degrees: summed distance %.6g at the chosen alignment, %.6g at the best",
                      360.0 * pair.twistSteps / double(audit.ringVertexCount), pair.chosenDistance,
                      pair.best.distance));
    if (pair.windsAgainst)
      warn("winds-against", pair.from, names + ": the rings wind against each other");
    if (pair.facesInward)
      warn("faces-inward", pair.from, names + ": the skin's faces between these rings will point inward");
  }
}

} // namespace tsxskin::audit
