// SelectionWalk.h - the walk of the selected group that hands each section polyhedron to CaptureSection.
#ifndef VELDAMO_SELECTION_WALK_H
#define VELDAMO_SELECTION_WALK_H

#include "skin/SkinCommand.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

// Checks that `group` (the selection, 0 for none) is a group and walks it.
void CollectSections(SkinState& state, SkinHost& host, TsxHandle group, bool ApplyAxesRotation);

// Walks a group's tree depth first, in the host's child order, capturing every polyhedron.
void WalkGroup(SkinState& state, SkinHost& host, TsxHandle group, bool ApplyAxesRotation);

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin

#endif
