// PictureScene.h - what the picture of one tsxskin run shows.
#ifndef VELDAMO_PICTURE_SCENE_H
#define VELDAMO_PICTURE_SCENE_H

#include <string>

#include "tools/SectionAudit.h"
#include "tools/SkinPicture.h"
#include "tools/SkinRun.h"

namespace tsxskin {

// With a skin: the skin as the host holds it (so call this before the host is loaded anew), each
// section's ring on it from its start position, and the audit's verdict. Without: the sections where
// they stand, the one the command stopped at highlighted, and the message the command showed. Either way
// at most 48 rings are drawn, evenly spread, and the note says how many are left out; a skin
// of a grid finer than the picture's pixels is drawn through a coarser grid of its own vertices.
PictureContent MakePictureContent(const RunResult& result, const SceneAudit& audit,
                                  const std::string& sceneName, const PictureOptions& picture);

} // namespace tsxskin

#endif
