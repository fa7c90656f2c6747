// PictureScene.cpp - from a run and its audit to the picture's content.
#include "tools/PictureScene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "tools/Counted.h"

namespace tsxskin {

namespace {

constexpr int MaxDrawnRings = 48;

std::string AuditNote(const SceneAudit& audit) {
  if (audit.warnings.empty())
    return "audit: passes - rings aligned, winding agrees, no near-ties";
  std::map<std::string, int> kinds;
  for (const AuditWarning& w : audit.warnings)
    ++kinds[w.kind];
  std::string note = "audit: " + Counted(long(audit.warnings.size()), "warning", "warnings") + ":";
  for (const auto& [kind, count] : kinds)
    note += " " + std::to_string(count) + " " + kind + ",";
  note.back() = ' ';
  return note + "(tsxskin --audit tells more)";
}

// Section i's ring in the skin, from its start position on, following the section's vertex order:
// ring block S-1-i, position j at the block's index R-1-j. Only the block indices in `kept` when it is given.
Ring SkinRing(const PictureMesh& skin, int section, int sections, int perRing, int32_t startPosition,
              const std::vector<bool>* kept = nullptr) {
  Ring ring;
  const int block = sections - 1 - section;
  for (int t = 0; t < perRing; ++t) {
    const int position = (startPosition + t) % perRing;
    if (kept && !(*kept)[size_t(perRing - 1 - position)])
      continue;
    const size_t index = size_t(block) * size_t(perRing) + size_t(perRing - 1 - position);
    if (index < skin.vertices.size())
      ring.push_back(skin.vertices[index]);
  }
  return ring;
}

// True when `faces` are the cylinder's: per pair of neighbouring rings q, q + 1 the quads (q, m), (q, m + 1),
// (q + 1, m + 1), (q + 1, m) of vertex q * perRing + m, then the first ring's cap backwards, the last's
// forwards.
bool IsCylinderGrid(const std::vector<std::vector<int32_t>>& faces, int rings, int perRing) {
  if (rings < 2 || faces.size() != size_t(rings - 1) * size_t(perRing) + 2)
    return false;
  size_t f = 0;
  for (int q = 0; q + 1 < rings; ++q)
    for (int m = 0; m < perRing; ++m, ++f) {
      const int32_t ring = q * perRing, above = ring + perRing, next = (m + 1) % perRing;
      if (faces[f] != std::vector<int32_t>{ring + m, ring + next, above + next, above + m})
        return false;
    }
  const std::vector<int32_t>& first = faces[f];
  const std::vector<int32_t>& last = faces[f + 1];
  if (first.size() != size_t(perRing) || last.size() != size_t(perRing))
    return false;
  for (int m = 0; m < perRing; ++m)
    if (first[size_t(m)] != perRing - 1 - m || last[size_t(m)] != (rings - 1) * perRing + m)
      return false;
  return true;
}

// Every step-th of 0 .. count - 1 with the last, and those of `also`.
std::vector<int> Sampled(int count, int step, const std::set<int>& also = {}) {
  std::set<int> kept(also);
  for (int i = 0; i < count; i += step)
    kept.insert(i);
  kept.insert(count - 1);
  return std::vector<int>(kept.begin(), kept.end());
}

// The cylinder grid of `rings` rings of `perRing` vertices over the rings and positions given, in the
// same orientation: quads between neighbouring kept rings, and the two caps through the kept positions.
std::vector<std::vector<int32_t>> CoarseGrid(const std::vector<int>& rings, const std::vector<int>& positions,
                                             int perRing) {
  std::vector<std::vector<int32_t>> faces;
  faces.reserve((rings.size() - 1) * positions.size() + 2);
  for (size_t a = 0; a + 1 < rings.size(); ++a) {
    const int32_t ring = rings[a] * perRing, above = rings[a + 1] * perRing;
    for (size_t b = 0; b < positions.size(); ++b) {
      const int32_t m = positions[b], next = positions[(b + 1) % positions.size()];
      faces.push_back({ring + m, ring + next, above + next, above + m});
    }
  }
  std::vector<int32_t> first, last;
  for (auto m = positions.rbegin(); m != positions.rend(); ++m)
    first.push_back(*m);
  for (int m : positions)
    last.push_back(rings.back() * perRing + m);
  faces.push_back(std::move(first));
  faces.push_back(std::move(last));
  return faces;
}

} // namespace

PictureContent MakePictureContent(const RunResult& result, const SceneAudit& audit,
                                  const std::string& sceneName, const PictureOptions& picture) {
  PictureContent content;
  if (result.SkinMade()) {
    refhost::PolyhedronView view = refhost::ViewPolyhedron(result.skin);
    const int sections = result.sectionCount, perRing = result.ringVertexCount;
    // More rings than a picture can tell apart: every step-th is drawn, and the last.
    const int step = (sections + MaxDrawnRings - 1) / MaxDrawnRings;
    std::set<int> drawn;
    for (int i = 0; i < sections; ++i)
      if (i % step == 0 || i + 1 == sections)
        drawn.insert(i);
    PictureMesh skin{ToRing(view.vertices), {}};
    // A grid finer than the picture's pixels shows nothing more and takes long to draw: the skin is then
    // drawn from a coarser grid of its own vertices, which keeps the drawn rings on its surface.
    const int gridLimit = std::max(2, std::max(picture.width, picture.height) / 2);
    // The faces drawn are also kept in proportion to the picture's area (one per FacePixels pixels, at most
    // MaxFaces): faces that span the picture cost their area each to fill and a place in every cell they
    // cover to test.
    constexpr double FacePixels = 32, MaxFaces = 16384;
    const double faceBudget = std::clamp(double(picture.width) * picture.height / FacePixels, 16.0, MaxFaces);
    const double factor = std::max(1.0, std::sqrt(double(sections) * perRing / faceBudget));
    const int ringLimit = std::min(gridLimit, std::max(2, int(sections / factor)));
    const int vertexLimit = std::min(gridLimit, std::max(3, int(perRing / factor)));
    std::string coarseNote;
    std::vector<bool> keptPositions; // by index in a ring's block, those drawn; empty for all
    if ((sections > ringLimit || perRing > vertexLimit) && IsCylinderGrid(view.faces, sections, perRing)) {
      const int ringStep = (sections - 2) / (ringLimit - 1) + 1,
                vertexStep = (perRing - 2) / (vertexLimit - 1) + 1;
      std::set<int> drawnBlocks; // section i's ring is the skin's ring S - 1 - i
      for (int i : drawn)
        drawnBlocks.insert(sections - 1 - i);
      // The rings drawn follow the same positions, their starts among them, so that they lie on the edges
      // of the skin as drawn; drawn whole, each of their parts that spans the picture costs its length.
      std::set<int> starts;
      for (int i : drawn)
        starts.insert(perRing - 1 - result.ringStartInSkin[size_t(i)] % perRing);
      const std::vector<int> positions = Sampled(perRing, vertexStep, starts);
      keptPositions.assign(size_t(perRing), false);
      for (int m : positions)
        keptPositions[size_t(m)] = true;
      skin.faces = CoarseGrid(Sampled(sections, ringStep, drawnBlocks), positions, perRing);
      coarseNote = "skin and rings drawn through every " + Ordinal(ringStep) + " ring and every " +
                   Ordinal(vertexStep) + " vertex; ";
    } else {
      skin.faces = std::move(view.faces);
    }
    for (int i : drawn) {
      PictureRing ring;
      ring.name =
          size_t(i) < audit.sections.size() ? audit.sections[size_t(i)].name : "section " + std::to_string(i);
      ring.points = SkinRing(skin, i, sections, perRing, result.ringStartInSkin[size_t(i)],
                             keptPositions.empty() ? nullptr : &keptPositions);
      ring.start = 0;
      content.rings.push_back(std::move(ring));
    }
    content.skin = std::move(skin);
    content.title = sceneName + ": skin of " + Counted(sections, "ring", "rings") + " of " +
                    Counted(perRing, "vertex", "vertices");
    content.note = (step > 1 ? "every " + Ordinal(step) + " ring drawn; " : std::string()) + coarseNote +
                   AuditNote(audit);
    content.noteIsWarning = !audit.warnings.empty();
    return content;
  }

  // As many rings as the skin picture draws at most: every step-th, the last, and the offending one.
  size_t usable = 0;
  for (const SectionAudit& s : audit.sections)
    usable += s.worldRing.empty() ? 0 : 1;
  // The offending ring takes one place of the spread.
  const bool offends = audit.outcome.offendingSection.has_value();
  const size_t spread = MaxDrawnRings - (offends ? 1 : 0);
  const size_t step = std::max<size_t>(1, (usable + spread - 1) / spread);
  size_t seen = 0;
  for (const SectionAudit& s : audit.sections) {
    if (s.worldRing.empty())
      continue;
    const size_t position = seen++;
    const bool offending = audit.outcome.offendingSection == s.index;
    if (position % step != 0 && position + 1 != usable && !offending)
      continue;
    PictureRing ring;
    ring.name = s.name;
    ring.points = s.worldRing;
    ring.start = s.commandStart ? *s.commandStart : s.start ? s.start->start : -1;
    ring.highlighted = audit.outcome.offendingSection == s.index;
    content.rings.push_back(std::move(ring));
  }
  content.title = sceneName + ": no skin";
  if (result.conversionFailure)
    content.message = "conversion failure: " + *result.conversionFailure;
  else if (!result.messages.empty())
    content.message = result.messages.back().text;
  // Sections past the command's limit that the audit only counted are left out of the picture too.
  const size_t walked = usable + size_t(audit.leftOutSections);
  if (content.rings.size() < walked)
    content.note = Counted(long(content.rings.size()), "section", "sections") + " of " +
                   std::to_string(walked) + " drawn, every " + Ordinal(long(step)) + "; " +
                   std::to_string(walked - content.rings.size()) + " left out";
  if (audit.leftOutSections > 0)
    content.note +=
        ", " + std::to_string(audit.leftOutSections) + " of them past the command's limit unaudited";
  if (audit.outcome.stopsAt)
    content.note += (content.note.empty() ? "" : "; ") + std::string("the Skin command stops at ") +
                    *audit.outcome.stopsAt;
  return content;
}

} // namespace tsxskin
