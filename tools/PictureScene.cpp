// PictureScene.cpp - from a run and its audit to the picture's content.
#include "tools/PictureScene.h"

#include <map>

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
// ring block S-1-i, position j at the block's index R-1-j.
Ring SkinRing(const PictureMesh& skin, int section, int sections, int perRing, int32_t startPosition) {
  Ring ring;
  const int block = sections - 1 - section;
  for (int t = 0; t < perRing; ++t) {
    const int position = (startPosition + t) % perRing;
    const size_t index = size_t(block) * size_t(perRing) + size_t(perRing - 1 - position);
    if (index < skin.vertices.size())
      ring.push_back(skin.vertices[index]);
  }
  return ring;
}

} // namespace

PictureContent MakePictureContent(const RunResult& result, const SceneAudit& audit,
                                  const std::string& sceneName) {
  PictureContent content;
  if (result.SkinMade()) {
    const refhost::PolyhedronView view = refhost::ViewPolyhedron(result.skin);
    PictureMesh skin{ToRing(view.vertices), view.faces};
    const int sections = result.sectionCount, perRing = result.ringVertexCount;
    // More rings than a picture can tell apart: every step-th is drawn, and the last.
    const int step = (sections + MaxDrawnRings - 1) / MaxDrawnRings;
    for (int i = 0; i < sections; ++i) {
      if (i % step != 0 && i + 1 != sections)
        continue;
      PictureRing ring;
      ring.name =
          size_t(i) < audit.sections.size() ? audit.sections[size_t(i)].name : "section " + std::to_string(i);
      ring.points = SkinRing(skin, i, sections, perRing, result.ringStartInSkin[size_t(i)]);
      ring.start = 0;
      content.rings.push_back(std::move(ring));
    }
    content.skin = std::move(skin);
    content.title = sceneName + ": skin of " + Counted(sections, "ring", "rings") + " of " +
                    Counted(perRing, "vertex", "vertices");
    content.note =
        (step > 1 ? "every " + std::to_string(step) + "th ring drawn; " : std::string()) + AuditNote(audit);
    content.noteIsWarning = !audit.warnings.empty();
    return content;
  }

  for (const SectionAudit& s : audit.sections) {
    if (s.worldRing.empty())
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
  if (audit.outcome.stopsAt)
    content.note = "the Skin command stops at " + *audit.outcome.stopsAt;
  return content;
}

} // namespace tsxskin
