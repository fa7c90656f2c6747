// ObjSections.h - sections from a Wavefront OBJ file, as a scene that selects a group of them.
//
// Each `o` or `g` statement starts a section, named as written, which takes the polygon faces that
// follow it: one face (its reverse is added as the second, as scene files do) or two (taken as
// written). Coordinates are world coordinates; transforms and axes are identity. The sections go
// into one group, in file order, and the group is selected.
#ifndef VELDAMO_REFHOST_OBJSECTIONS_H
#define VELDAMO_REFHOST_OBJSECTIONS_H

#include <istream>
#include <stdexcept>
#include <string>

#include "refhost/RefHost.h"

namespace refhost {

// "FILE:LINE: reason".
class ObjSectionsError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads the OBJ text of `in`; `fileName` names it in messages. Throws ObjSectionsError.
refhost::SceneDescription ReadObjSections(std::istream& in, const std::string& fileName,
                                          const std::string& groupName);

// Reads the file at `path`; the group takes the file's name without its extension.
refhost::SceneDescription ReadObjSectionsFile(const std::string& path);

// True for a path ending in ".obj", in any letter case.
bool IsObjPath(const std::string& path);

} // namespace refhost

#endif
