// CommandSnapshot.cpp - the real capture and ring mapping, read out.
#include "tools/CommandSnapshot.h"

#include "refhost/RefHost.h"
#include "scenefile/SceneFile.h"
#include "skin/SkinCommand.h"
#include "tools/WalkPaths.h"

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

void WalkSelection(TsxHandle group, const std::function<void(const WalkEntry&)>& visit) {
  // Each level keeps its path as an id into `paths`, never as text: at any depth the walk takes memory in
  // proportion to the number of nodes. Only the entries get their path's text, which has a bounded size.
  WalkPaths paths;
  struct Level {
    TsxHandle next;
    int path;
  };
  std::vector<Level> stack{
      {tsxGNodeGetFirstChild(group), paths.Add(WalkPaths::None, refhost::NameOf(group))}};
  if (stack.back().next == 0)
    visit({group, scenefile::ShownName(refhost::NameOf(group)), paths.Text(stack.back().path), ObjTypeGroup,
           true});
  while (!stack.empty()) {
    Level& level = stack.back();
    const TsxHandle node = level.next;
    if (node == 0) {
      stack.pop_back();
      continue;
    }
    level.next = tsxGNodeGetNext(node);
    // Names reach the audit's text, its JSON and the picture: bad bytes are replaced, controls escaped here.
    const std::string name = scenefile::ShownName(refhost::NameOf(node));
    const int path = paths.Add(level.path, refhost::NameOf(node));
    const int32_t type = tsxSobjGetType(node);
    if (type == ObjTypeGroup) {
      if (const TsxHandle first = tsxGNodeGetFirstChild(node); first != 0) {
        stack.push_back({first, path}); // `level` is not used after this
        continue;
      }
    }
    visit({node, name, paths.Text(path), type, type == ObjTypeGroup});
  }
}

} // namespace tsxskin::audit
