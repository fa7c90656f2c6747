// SkinCommand.h - the Skin command: selected group -> one new skin object in the host's scene.
#ifndef VELDAMO_SKIN_COMMAND_H
#define VELDAMO_SKIN_COMMAND_H

#include "TsxApi.h"

namespace skin {

// Runs one Skin command to its end. Its outcome is a new object in the host's scene, or one reported
// error (message shown, code in LastErrorCode). May throw EConvertError (see QuantizeFloat.h), or
// pass on what the message handler throws, after giving every block of the command back to the host.
void BuildSkin(bool ApplyAxesRotation);

// Checks that `group` (the selection, 0 for none) is a group and walks it.
void CollectSections(TsxHandle group, bool ApplyAxesRotation);

// Walks a group's tree depth first, in the host's child order, capturing every polyhedron.
void WalkGroup(TsxHandle group, bool ApplyAxesRotation);

} // namespace skin

#endif
