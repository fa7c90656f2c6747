// SceneWriter.h - a scene description as a scene file that the scene reader reads back to the same
// description: every float written with 9 significant digits (enough to give it back exactly), NaNs and
// infinities as "nan", "inf" and "-inf", every field written out, children nested as in the file format.
#ifndef VELDAMO_REFHOST_SCENEWRITER_H
#define VELDAMO_REFHOST_SCENEWRITER_H

#include <ostream>
#include <string>

#include "refhost/RefHost.h"

namespace refhost {

// Precondition: every parent comes before its children, as in any SceneDescription that LoadScene takes.
void WriteScene(std::ostream& out, const SceneDescription& scene);
// Writes beside `path` first and renames over it, so that a failed write leaves no half-written file
// (and an existing file as it was). Throws std::runtime_error naming the file when it cannot be written.
void WriteSceneFile(const std::string& path, const SceneDescription& scene);

} // namespace refhost

#endif
