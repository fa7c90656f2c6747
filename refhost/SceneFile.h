// SceneFile.h - reading a scene description from a JSON scene file.
//
// The reader checks the file's shape only: JSON syntax, field types, unique node names and a selection
// that exists. Geometry is taken as written (any index, any number of vertices or faces, non-finite
// coordinates, any depth), so that bad host data can be written down. The one exception: each face of
// a two-faced polyhedron must list one entry per vertex of it, as the host guarantees for such faces.
// Numbers are read as the float nearest to the written decimal.
#ifndef VELDAMO_REFHOST_SCENEFILE_H
#define VELDAMO_REFHOST_SCENEFILE_H

#include <stdexcept>
#include <string>
#include <string_view>

#include "refhost/RefHost.h"

namespace refhost {

// A refused scene file. The message names the file, the place (line:column for syntax errors, the
// node by its name and path such as nodes[0].children[2] otherwise) and what is wrong.
class SceneFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads the scene file at `path`; throws SceneFileError when it cannot be read or is malformed.
SceneDescription ReadSceneFile(const std::string& path);
// Reads a scene from `text`; `name` stands for the file in messages.
SceneDescription ReadSceneText(std::string_view text, const std::string& name);

} // namespace refhost

#endif
