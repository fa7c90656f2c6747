#include "scenefile/SceneFile.h"

#include <cmath>
#include <cstdint>

#include "scenefile/NumberText.h"

namespace scenefile {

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

void WriteObj(std::ostream& out, const std::vector<Vector3f>& vertices,
              const std::vector<std::vector<int32_t>>& faces) {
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
  for (const Vector3f& vertex : vertices) {
    chunk += 'v';
    for (float coordinate : {vertex.x, vertex.y, vertex.z}) {
      chunk += ' ';
      AppendNumber(chunk, coordinate);
    }
    endLine();
  }
  for (const std::vector<int32_t>& face : faces) {
    chunk += 'f';
    for (int32_t index : face) {
      chunk += ' ';
      AppendInteger(chunk, int64_t{index} + 1);
    }
    endLine();
  }
  out << chunk;
}

void WriteObjFile(const std::string& path, const std::vector<Vector3f>& vertices,
                  const std::vector<std::vector<int32_t>>& faces) {
  const std::string failure =
      WriteStreamWhole(path, [&](std::ostream& out) { WriteObj(out, vertices, faces); });
  if (!failure.empty())
    throw std::runtime_error(path + ": cannot be written: " + failure);
}

} // namespace scenefile
