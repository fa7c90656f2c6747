#include "ObjWriter.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace refhost {

namespace {

// %.9g, except that infinities and NaNs are spelt the same way by every C runtime.
void AppendNumber(std::string& line, float value) {
  if (std::isnan(value)) {
    line += "nan";
  } else if (std::isinf(value)) {
    line += value > 0 ? "inf" : "-inf";
  } else {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    line += text;
  }
}

} // namespace

void WriteObj(std::ostream& out, const PolyhedronView& polyhedron) {
  std::string line;
  for (const Vector3f& vertex : polyhedron.vertices) {
    line = "v";
    for (float coordinate : {vertex.x, vertex.y, vertex.z}) {
      line += ' ';
      AppendNumber(line, coordinate);
    }
    line += '\n';
    out << line;
  }
  for (const std::vector<int32_t>& face : polyhedron.faces) {
    line = "f";
    for (int32_t index : face) {
      line += ' ';
      line += std::to_string(int64_t{index} + 1);
    }
    line += '\n';
    out << line;
  }
}

void WriteObjFile(const std::string& path, const PolyhedronView& polyhedron) {
  std::ofstream file(path, std::ios::binary);
  if (!file) {
    throw std::runtime_error(path + ": cannot be opened for writing");
  }
  WriteObj(file, polyhedron);
  file.close();
  if (!file) {
    throw std::runtime_error(path + ": cannot be written");
  }
}

} // namespace refhost
