// SelectionWalk.cpp - the walk of the selected group, depth first, capturing every section on the way.
#include "skin/SelectionWalk.h"

#include <vector>

#include "skin/SectionCapture.h"
#include "skin/SkinErrors.h"
#include "skin/SkinState.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

void CollectSections(TsxHandle group, bool ApplyAxesRotation) {
  if (group == 0) {
    ReportSkinError(errNoObjectSelected);
    return;
  }
  if (tsxSobjGetType(group) != ObjTypeGroup) {
    ReportSkinError(errUnsuitableObject);
    return;
  }
  WalkGroup(group, ApplyAxesRotation);
}

void WalkGroup(TsxHandle group, bool ApplyAxesRotation) {
  // Depth first in the host's child order, without recursion: `resume` holds the groups entered,
  // whose next siblings come after their contents. Groups can be nested as deep as the host allows.
  std::vector<TsxHandle> resume;
  TsxHandle child = tsxGNodeGetFirstChild(group);
  if (child == 0) {
    ReportSkinError(errUnsuitableObject); // an empty group holds no section
    return;
  }
  for (;;) {
    const int32_t type = tsxSobjGetType(child);
    if (type == ObjTypeGroup) {
      const TsxHandle first = tsxGNodeGetFirstChild(child);
      if (first == 0) {
        ReportSkinError(errUnsuitableObject);
        return;
      }
      resume.push_back(child);
      child = first;
      continue;
    }
    if (type == ObjTypePolyhedron) {
      CaptureSection(child, ApplyAxesRotation);
      if (LastErrorCode != errNone)
        return;
    } else {
      ReportSkinError(errUnsuitableObject);
      return;
    }

    child = tsxGNodeGetNext(child);
    while (child == 0 && !resume.empty()) {
      child = tsxGNodeGetNext(resume.back());
      resume.pop_back();
    }
    if (child == 0)
      return;
  }
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin
