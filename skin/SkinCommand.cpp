// SkinCommand.cpp - the Skin command: walk the selected group, make the cylinder, lay the rings into
// it, and hand the result to the host's scene.
#include "skin/SkinCommand.h"

#include <algorithm>
#include <vector>

#include "skin/RingMapping.h"
#include "skin/SectionCapture.h"
#include "skin/SkinErrors.h"
#include "skin/SkinState.h"
#include "skin/VertexPlacement.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

namespace {

void ResetCommandState() {
  LastErrorCode = errNone;
  SectionCount = 0;
  RingVertexCount = 0;
  std::fill(std::begin(SectionTable), std::end(SectionTable), nullptr);
  std::fill(std::begin(RingStartInSkin), std::end(RingStartInSkin), 0);
}

void MakeSkin(bool ApplyAxesRotation) {
  SelectedGroup = tsxGetCurrentSelection();
  CollectSections(SelectedGroup, ApplyAxesRotation);
  if (LastErrorCode != errNone)
    return;

  CylinderHeight = 1.0f;
  CylinderRadius = 1.0f;
  SkinObject =
      tsxCreateCylinder(RingVertexCount, SectionCount, CylinderRadius, CylinderRadius, CylinderHeight);
  if (SkinObject == 0) {
    ReportSkinError(errCylinderFailed);
    return;
  }

  BuildRingMaps(SkinObject);
  if (LastErrorCode != errNone)
    return; // the cylinder stays out of the scene
  PlaceSkinVertices(SkinObject);
  if (LastErrorCode != errNone)
    return;

  tsxPolyhComputeFaceAdjacency(SkinObject);
  tsxPolyhMarkTopologyChange(SkinObject);
  tsxPolyhMarkGeomChange(SkinObject);
  tsxPolyhInitializeMaterials(SkinObject);

  tsxGNodeGetAxesPosition(SelectedGroup, &GroupAxesPosition);
  tsxGNodeGetAxesOrientation(SelectedGroup, GroupAxesOrientation);
  tsxMNodeSetAxesPosition(SkinObject, &GroupAxesPosition);
  tsxMNodeSetAxesOrientation(SkinObject, GroupAxesOrientation);

  tsxSceneAddObject(SkinObject, 0);
  ReleaseSections();
}

} // namespace

void BuildSkin(bool ApplyAxesRotation) {
  ResetCommandState();
  try {
    MakeSkin(ApplyAxesRotation);
  } catch (...) {
    // The conversion failure ends the command without a report, and the user interface's message box
    // may raise one of its own before the report's release; either way the blocks must not outlive
    // the command, for the next one starts from empty tables without freeing.
    ReleaseSections();
    throw;
  }
}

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
