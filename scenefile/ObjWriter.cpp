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

// The name as an `o` line can hold it: a line end, a NUL or a '#' (a comment) would cut it short, so each
// becomes '_', as does a last backslash (which would join the next line to it); spaces and tabs at its
// ends, which the reader drops, are left out. A name that leaves nothing becomes "_".
std::string ObjName(std::string_view name) {
  const size_t first = name.find_first_not_of(" \t");
  const size_t last = name.find_last_not_of(" \t");
  std::string written =
      first == std::string_view::npos ? "" : std::string(name.substr(first, last - first + 1));
  for (char& c : written)
    if (c == '\n' || c == '\r' || c == '\0' || c == '#')
      c = '_';
  if (written.empty())
    written = "_";
  else if (written.back() == '\\')
    written.back() = '_';
  return written;
}

} // namespace

void WriteObj(std::ostream& out, const std::vector<Vector3f>& vertices,
              const std::vector<std::vector<int32_t>>& faces, std::string_view name) {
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
  if (!name.empty()) {
    chunk += "o ";
    chunk += ObjName(name);
    endLine();
  }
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
                  const std::vector<std::vector<int32_t>>& faces, std::string_view name) {
  const WriteResult result =
      WriteStreamWhole(path, [&](std::ostream& out) { WriteObj(out, vertices, faces, name); });
  if (!result.Written())
    throw FileWriteError(path + ": cannot be written: " + result.reason, result.systemError);
}

} // namespace scenefile
