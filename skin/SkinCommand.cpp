// SkinCommand.cpp - the Skin command: walk the selected group, make the cylinder, lay the rings into
// it, and hand the result to the host's scene.
#include "skin/SkinCommand.h"

#include <algorithm>

#include "skin/RingMapping.h"
#include "skin/SelectionWalk.h"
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

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin
