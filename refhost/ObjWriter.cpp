#include "refhost/ObjWriter.h"

#include <cmath>
#include <cstdint>

#include "refhost/FileReplace.h"
#include "refhost/NumberText.h"

namespace refhost {

namespace {

// %.9g, except that infinities and NaNs are spelt the same way by every C runtime.
void AppendNumber(std::string& text, float value) {
  if (std::isnan(value)) {
    text += "nan";
  } else if (std::isinf(value)) {
    text += value > 0 ? "inf" : "-inf";
  } else {
    AppendFloat9(text, value);
  }
}

} // namespace

void WriteObj(std::ostream& out, const PolyhedronView& polyhedron) {
  // Lines are gathered into chunks of about a megabyte: a skin has millions of them.
  constexpr size_t ChunkBytes = size_t{1} << 20;
  std::string chunk;
  chunk.reserve(ChunkBytes + 256);
  const auto endLine = [&] {
    chunk += '\n';
    if (chunk.size() >= ChunkBytes) {
      out << chunk;
      chunk.clear();
    }
  };
  for (const Vector3f& vertex : polyhedron.vertices) {
    chunk += 'v';
    for (float coordinate : {vertex.x, vertex.y, vertex.z}) {
      chunk += ' ';
      AppendNumber(chunk, coordinate);
    }
    endLine();
  }
  for (const std::vector<int32_t>& face : polyhedron.faces) {
    chunk += 'f';
    for (int32_t index : face) {
      chunk += ' ';
      AppendInteger(chunk, int64_t{index} + 1);
    }
    endLine();
  }
  out << chunk;
}

void WriteObjFile(const std::string& path, const PolyhedronView& polyhedron) {
  ReplaceFile(path, [&](std::ostream& out) { WriteObj(out, polyhedron); });
}

} // namespace refhost
