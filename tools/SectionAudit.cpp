// SectionAudit.cpp - the audit of a scene: the real command's snapshot (CommandSnapshot), each
// section's measures (SectionMeasures) and the pairs' audits and warnings (PairAudits), put together.
#include "tools/SectionAudit.h"

#include <cstring>

#include "scenefile/SceneFile.h"
#include "skin/SkinCommand.h"
#include "tools/CommandSnapshot.h"
#include "tools/PairAudits.h"
#include "tools/SectionMeasures.h"

namespace tsxskin {

using namespace audit;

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
  audit.selection = scenefile::ValidUtf8(refhost::NameOf(selection));
  const std::vector<WalkEntry> walk = selection != 0 && tsxSobjGetType(selection) == ObjTypeGroup
                                          ? WalkSelection(selection)
                                          : std::vector<WalkEntry>{};
  if (walk.empty() && !audit.outcome.SkinMade())
    audit.outcome.stopsAt = selection == 0 ? std::nullopt : std::optional(audit.selection);

  const bool stoppedInWalk = !audit.outcome.SkinMade() && audit.outcome.code != skin::errCylinderFailed &&
                             audit.outcome.code != skin::errNoObjectSelected && !walk.empty();
  int firstVertexCount = 0;
  for (const WalkEntry& entry : walk) {
    const int index = int(audit.sections.size());
    const bool isSection = entry.type == ObjTypePolyhedron;
    // The command stops at the first entry after the sections it captured.
    if (stoppedInWalk && !audit.outcome.stopsAt && !(isSection && index < captured)) {
      audit.outcome.stopsAt = entry.path;
      if (isSection)
        audit.outcome.offendingSection = index;
    }
    if (!isSection) {
      audit.otherEntries.push_back(entry.path + (entry.emptyGroup
                                                     ? " (an empty group)"
                                                     : Format(" (an object of type %d)", entry.type)));
      continue;
    }
    SectionAudit s = AuditSection(entry, index, firstVertexCount, applyAxesRotation);
    if (index == 0)
      firstVertexCount = s.vertexCount;
    s.captured = index < captured;
    if (size_t(index) < snap.starts.size()) {
      s.commandStart = snap.starts[size_t(index)];
      const std::vector<Vector3f>& stored = snap.rings[size_t(index)];
      if (stored.size() != s.ring.size() ||
          std::memcmp(stored.data(), s.ring.data(), s.ring.size() * sizeof(Vector3f)) != 0)
        audit.warnings.push_back(
            {"rule-mismatch", index, s.name + ": the audit read another ring than the capture"});
    }
    audit.sections.push_back(std::move(s));
  }

  if (mapped)
    for (size_t i = 0; i + 1 < audit.sections.size(); ++i)
      audit.pairs.push_back(AuditPair(audit.sections[i], audit.sections[i + 1], audit.ringStartInSkin[i],
                                      audit.ringStartInSkin[i + 1]));
  CollectWarnings(audit);
  return audit;
}

} // namespace tsxskin
