// ObjWriter.h - a polyhedron as a Wavefront OBJ file: its vertex array as it stands, one `v` line per
// vertex with 9 significant digits (enough to give back every float exactly), then one `f` line per
// face with 1-based vertex numbers. Indices are written as stored, even ones outside the vertex array.
#ifndef VELDAMO_REFHOST_OBJWRITER_H
#define VELDAMO_REFHOST_OBJWRITER_H

#include <ostream>
#include <string>

#include "refhost/RefHost.h"

namespace refhost {

void WriteObj(std::ostream& out, const PolyhedronView& polyhedron);
// Throws std::runtime_error naming the file when it cannot be written; a failed write leaves no
// half-written file, and an earlier file as it was.
void WriteObjFile(const std::string& path, const PolyhedronView& polyhedron);

} // namespace refhost

#endif
