// CommandSnapshot.cpp - the real capture and ring mapping, read out.
#include "tools/CommandSnapshot.h"

#include "refhost/RefHost.h"
#include "skin/SkinCommand.h"

namespace tsxskin::audit {

namespace {

CaptureSnapshot* CurrentSnapshot = nullptr;

// The command's report shows the message before it gives the sections back, so the handler still
// reads every counted section.
void TakeSnapshot(const char* text, skin::SkinMessageKind) {
  CaptureSnapshot& snap = *CurrentSnapshot;
  snap.seen = true;
  const skin::CommandStateView state = skin::CommandState();
  snap.code = state.lastErrorCode;
  snap.message = text;
  for (int n = 0; n < state.sectionCount; ++n) {
    const skin::CapturedSection section = skin::CapturedSectionAt(n);
    snap.starts.push_back(section.startIndex);
    snap.rings.emplace_back(section.ring, section.ring + state.ringVertexCount);
  }
}

} // namespace

CaptureSnapshot RunCaptureOnly(bool applyAxesRotation, std::optional<std::string>& conversionFailure) {
  CaptureSnapshot snap;
  CurrentSnapshot = &snap;
  refhost::FailCylinder(true);
  skin::SetSkinMessageHandler(&TakeSnapshot);
  try {
    skin::BuildSkin(applyAxesRotation);
  } catch (const skin::EConvertError& failure) {
    conversionFailure = failure.what();
  }
  skin::SetSkinMessageHandler(nullptr);
  refhost::FailCylinder(false);
  CurrentSnapshot = nullptr;
  return snap;
}

std::optional<std::vector<int32_t>> RunRingMapping() {
  const skin::CommandStateView state = skin::CommandState();
  const TsxHandle cylinder = tsxCreateCylinder(state.ringVertexCount, state.sectionCount, 1.0f, 1.0f, 1.0f);
  if (cylinder == 0)
    return std::nullopt;
  return skin::MapRingStarts(cylinder);
}

std::vector<WalkEntry> WalkSelection(TsxHandle group) {
  std::vector<WalkEntry> entries;
  struct Level {
    TsxHandle next;
    std::string path;
  };
  std::vector<Level> stack{{tsxGNodeGetFirstChild(group), refhost::NameOf(group)}};
  if (stack.back().next == 0)
    entries.push_back({group, refhost::NameOf(group), refhost::NameOf(group), ObjTypeGroup, true});
  while (!stack.empty()) {
    Level& level = stack.back();
    const TsxHandle node = level.next;
    if (node == 0) {
      stack.pop_back();
      continue;
    }
    level.next = tsxGNodeGetNext(node);
    WalkEntry entry{node, refhost::NameOf(node), level.path + "/" + refhost::NameOf(node),
                    tsxSobjGetType(node)};
    if (entry.type == ObjTypeGroup) {
      const TsxHandle first = tsxGNodeGetFirstChild(node);
      if (first == 0) {
        entry.emptyGroup = true;
        entries.push_back(entry);
      } else {
        stack.push_back({first, entry.path});
      }
      continue;
    }
    entries.push_back(entry);
  }
  return entries;
}

} // namespace tsxskin::audit
