// SelectionWalk.cpp - the walk of the selected group, depth first, capturing every section on the way.
#include "skin/SelectionWalk.h"

#include <vector>

#include "skin/SectionCapture.h"
#include "skin/SkinErrors.h"
#include "skin/SkinState.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

void CollectSections(SkinState& state, SkinHost& host, TsxHandle group, bool ApplyAxesRotation) {
  if (group == 0) {
    ReportSkinError(state, host, errNoObjectSelected);
    return;
  }
  if (host.SobjGetType(group) != ObjTypeGroup) {
    ReportSkinError(state, host, errUnsuitableObject);
    return;
  }
  WalkGroup(state, host, group, ApplyAxesRotation);
}

void WalkGroup(SkinState& state, SkinHost& host, TsxHandle group, bool ApplyAxesRotation) {
  // Depth first in the host's child order, without recursion: `resume` holds the groups entered,
  // whose next siblings come after their contents. Groups can be nested as deep as the host allows.
  std::vector<TsxHandle> resume;
  TsxHandle child = host.GNodeGetFirstChild(group);
  if (child == 0) {
    ReportSkinError(state, host, errUnsuitableObject); // an empty group holds no section
    return;
  }
  for (;;) {
    const int32_t type = host.SobjGetType(child);
    if (type == ObjTypeGroup) {
      const TsxHandle first = host.GNodeGetFirstChild(child);
      if (first == 0) {
        ReportSkinError(state, host, errUnsuitableObject);
        return;
      }
      resume.push_back(child);
      child = first;
      continue;
    }
    if (type == ObjTypePolyhedron) {
      CaptureSection(state, host, child, ApplyAxesRotation);
      if (state.LastErrorCode != errNone)
        return;
    } else {
      ReportSkinError(state, host, errUnsuitableObject);
      return;
    }

    child = host.GNodeGetNext(child);
    while (child == 0 && !resume.empty()) {
      child = host.GNodeGetNext(resume.back());
      resume.pop_back();
    }
    if (child == 0)
      return;
  }
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin
