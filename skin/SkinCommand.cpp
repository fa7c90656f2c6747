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

void ResetCommandState(SkinState& state) {
  state.LastErrorCode = errNone;
  state.SectionCount = 0;
  state.RingVertexCount = 0;
  std::fill(std::begin(state.SectionTable), std::end(state.SectionTable), nullptr);
  std::fill(std::begin(state.RingStartInSkin), std::end(state.RingStartInSkin), 0);
}

void MakeSkin(SkinState& state, SkinHost& host, bool ApplyAxesRotation) {
  state.SelectedGroup = host.GetCurrentSelection();
  CollectSections(state, host, state.SelectedGroup, ApplyAxesRotation);
  if (state.LastErrorCode != errNone)
    return;

  state.CylinderHeight = 1.0f;
  state.CylinderRadius = 1.0f;
  state.SkinObject = host.CreateCylinder(state.RingVertexCount, state.SectionCount, state.CylinderRadius,
                                         state.CylinderRadius, state.CylinderHeight);
  if (state.SkinObject == 0) {
    ReportSkinError(state, host, errCylinderFailed);
    return;
  }

  BuildRingMaps(state, host, state.SkinObject);
  if (state.LastErrorCode != errNone)
    return; // the cylinder stays out of the scene
  PlaceSkinVertices(state, host, state.SkinObject);
  if (state.LastErrorCode != errNone)
    return;

  host.PolyhComputeFaceAdjacency(state.SkinObject);
  host.PolyhMarkTopologyChange(state.SkinObject);
  host.PolyhMarkGeomChange(state.SkinObject);
  host.PolyhInitializeMaterials(state.SkinObject);

  host.GNodeGetAxesPosition(state.SelectedGroup, &state.GroupAxesPosition);
  host.GNodeGetAxesOrientation(state.SelectedGroup, state.GroupAxesOrientation);
  host.MNodeSetAxesPosition(state.SkinObject, &state.GroupAxesPosition);
  host.MNodeSetAxesOrientation(state.SkinObject, state.GroupAxesOrientation);

  host.SceneAddObject(state.SkinObject, 0);
  ReleaseSections(state, host);
}

} // namespace

void BuildSkin(SkinState& state, SkinHost& host, bool ApplyAxesRotation) {
  ResetCommandState(state);
  try {
    MakeSkin(state, host, ApplyAxesRotation);
  } catch (...) {
    // The conversion failure ends the command without a report, and the user interface's message box
    // may raise one of its own before the report's release; either way the blocks must not outlive
    // the command, for the next one starts from empty tables without freeing.
    ReleaseSections(state, host);
    throw;
  }
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin
