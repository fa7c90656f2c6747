// SectionAudit.cpp - the audit of a scene: the real command's snapshot (CommandSnapshot), each
// section's measures (SectionMeasures) and the pairs' audits and warnings (PairAudits), put together.
#include "tools/SectionAudit.h"

#include <cstring>
#include <deque>

#include "scenefile/SceneFile.h"
#include "skin/SkinCommand.h"
#include "tools/CommandSnapshot.h"
#include "tools/PairAudits.h"
#include "tools/SectionMeasures.h"

namespace tsxskin {

using namespace audit;

// Runs the command's walk and capture once for a snapshot, then walks the same selection again to
// measure its entries and compare their rings with those the capture stored. All steps share the
// loaded scene and the command's state, so the order counts: ring mapping follows the capture, and
// pairs need the starts that mapping returns. The outcome begins as the snapshot's code and
// message and turns into success only when the mapping delivers starts. Warnings are gathered
// last, from the filled audit.
SceneAudit AuditScene(const refhost::SceneDescription& scene, bool applyAxesRotation) {
  SceneAudit audit;
  audit.applyAxesRotation = applyAxesRotation;
  refhost::LoadScene(scene);
  refhost::SetCallLogging(false);

  const CaptureSnapshot snap = RunCaptureOnly(applyAxesRotation, audit.outcome.conversionFailure);
  const int captured = skin::CommandState().sectionCount;
  audit.ringVertexCount = skin::CommandState().ringVertexCount;
  bool mapped = false;
  if (!audit.outcome.conversionFailure) {
    audit.outcome.code = snap.code;
    audit.outcome.message = snap.message;
    if (snap.code == skin::errCylinderFailed) { // the refusal asked for above: every capture succeeded
      if (std::optional<std::vector<int32_t>> starts = RunRingMapping()) {
        audit.outcome = {};
        audit.ringStartInSkin = std::move(*starts);
        mapped = true;
      }
    }
  }

  const TsxHandle selection = tsxGetCurrentSelection();
  audit.selection = scenefile::ShownName(refhost::NameOf(selection));
  const bool walked = selection != 0 && tsxSobjGetType(selection) == ObjTypeGroup;
  // A conversion failure leaves the code at 0, but SkinMade() is false then, so it counts as a
  // stop in the walk too. A cylinder failure comes after the captures and has no entry to blame.
  const bool stoppedInWalk = !audit.outcome.SkinMade() && audit.outcome.code != skin::errCylinderFailed &&
                             audit.outcome.code != skin::errNoObjectSelected && walked;
  // Entries past the first `headEntries` wait among the last `KeptPastSectionLimit` until the walk ends.
  constexpr long headEntries = long(skin::MaxSections) + KeptPastSectionLimit;
  struct Waiting {
    WalkEntry entry;
    int index;
  };
  std::deque<Waiting> tail;
  long entries = 0;
  int firstVertexCount = 0, sectionIndex = 0;
  auto keep = [&](const WalkEntry& entry, int index) {
    if (entry.type != ObjTypePolyhedron) {
      audit.otherEntries.push_back(entry.path + (entry.emptyGroup
                                                     ? " (an empty group)"
                                                     : Format(" (an object of type %d)", entry.type)));
      return;
    }
    SectionAudit s = AuditSection(entry, index, firstVertexCount, applyAxesRotation);
    if (index == 0)
      firstVertexCount = s.vertexCount;
    s.captured = index < captured;
    if (size_t(index) < snap.starts.size()) {
      s.commandStart = snap.starts[size_t(index)];
      const std::vector<Vector3f>& stored = snap.rings[size_t(index)];
      // Sizes are compared first so that memcmp stays inside both rings. Comparing bytes lets a
      // NaN coordinate match itself, which == would not.
      if (stored.size() != s.ring.size() ||
          std::memcmp(stored.data(), s.ring.data(), s.ring.size() * sizeof(Vector3f)) != 0)
        audit.warnings.push_back(
            {"rule-mismatch", index, s.name + ": the audit read another ring than the capture"});
    }
    audit.sections.push_back(std::move(s));
  };
  if (walked)
    WalkSelection(selection, [&](const WalkEntry& entry) {
      const bool isSection = entry.type == ObjTypePolyhedron;
      // Only sections use up a number: a section, an empty group and a section get 0, 1 and 1, and
      // keep ignores the group's.
      const int index = sectionIndex;
      sectionIndex += isSection ? 1 : 0;
      // The command stops at the first entry after the sections it captured.
      if (stoppedInWalk && !audit.outcome.stopsAt && !(isSection && index < captured)) {
        audit.outcome.stopsAt = entry.path;
        if (isSection)
          audit.outcome.offendingSection = index;
      }
      if (entries++ < headEntries)
        return keep(entry, index);
      tail.push_back({entry, index});
      // With 20 entries past the head, the 12 oldest are counted as left out and the last 8 stay.
      if (tail.size() > size_t(KeptPastSectionLimit)) {
        ++(tail.front().entry.type == ObjTypePolyhedron ? audit.leftOutSections : audit.leftOutOtherEntries);
        tail.pop_front();
      }
    });
  for (const Waiting& waiting : tail)
    keep(waiting.entry, waiting.index);
  audit.walkSections = sectionIndex;
  // A walk without entries has nothing to name, so the selected node itself stands as the stopping
  // place.
  if (entries == 0 && !audit.outcome.SkinMade())
    audit.outcome.stopsAt = selection == 0 ? std::nullopt : std::optional(audit.selection);

  // The bound is written as i + 1 because size() - 1 would wrap on an empty list. Three sections
  // give the pairs 0-1 and 1-2.
  if (mapped)
    for (size_t i = 0; i + 1 < audit.sections.size(); ++i)
      audit.pairs.push_back(AuditPair(audit.sections[i], audit.sections[i + 1], audit.ringStartInSkin[i],
                                      audit.ringStartInSkin[i + 1]));
  CollectWarnings(audit);
  return audit;
}

} // namespace tsxskin
