#include "scenefile/SceneFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scenefile/JsonText.h"
#include "scenefile/NumberText.h"

namespace scenefile {

namespace {

// Lines go out in chunks of about a megabyte: a skin has millions of numbers.
class Chunked {
public:
  explicit Chunked(std::ostream& out) : out_(out) { text_.reserve(ChunkBytes + 256); }
  // What is left in the buffer reaches the stream only here, so the output is complete only once
  // the object has gone out of scope.
  ~Chunked() { Flush(); }

  // The reference stays valid across flushes, since Flush empties the string and never replaces
  // it; AppendNodeFields and WriteScene hold on to it.
  std::string& Text() { return text_; }
  void Flush() {
    out_ << text_;
    text_.clear();
  }
  void MaybeFlush() {
    if (text_.size() >= ChunkBytes) {
      Flush();
    }
  }

private:
  static constexpr size_t ChunkBytes = size_t{1} << 20;
  std::ostream& out_;
  std::string text_;
};

// By reference, and NaNs by their bits: a float passed by value through the x87 unit of a 32-bit build
// could come out with a signalling NaN made quiet.
void AppendNumber(std::string& text, const float& value) {
  if (std::isnan(value)) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    text += '"';
    AppendNanText(text, bits);
    text += '"';
  } else if (std::isinf(value)) {
    text += value > 0 ? "\"inf\"" : "\"-inf\"";
  } else if (value == 0 && std::signbit(value)) {
    text += "-0.0"; // "-0" would read as the integer 0 and lose its sign
  } else {
    AppendFloat9(text, value);
  }
}

void AppendVector(std::string& text, const float* values, size_t count) {
  text += '[';
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) {
      text += ", ";
    }
    AppendNumber(text, values[i]);
  }
  text += ']';
}

void AppendAxes(std::string& text, const Axes& axes) {
  text += "\"axes\": {\"position\": ";
  AppendVector(text, &axes.position.x, 3);
  text += ", \"orientation\": [";
  for (int axis = 0; axis < 3; ++axis) {
    if (axis > 0) {
      text += ", ";
    }
    AppendVector(text, &axes.orientation[axis].x, 3);
  }
  text += "]}";
}

// Two spaces a level, up to a bound: past it every level is indented alike, so that a file's size stays
// linear in the scene's at any depth (20,000 nested groups would otherwise take 400 MB of spaces).
constexpr size_t IndentedLevels = 16;

size_t IndentOf(size_t depth) {
  return 2 * std::min(depth, IndentedLevels) + 4;
}

void AppendIndent(std::string& text, size_t depth) {
  text += '\n';
  text.append(IndentOf(depth), ' ');
}

// Writes the node's fields, up to (not including) its children or its closing brace.
void AppendNodeFields(Chunked& out, const NodeDescription& node, size_t depth) {
  std::string& text = out.Text();
  AppendIndent(text, depth);
  text += '{';
  if (!node.name.empty()) {
    text += "\"name\": ";
    AppendJsonString(text, node.name);
    text += ", ";
  }
  text += "\"type\": ";
  switch (node.kind) {
  case NodeKind::Group:
    text += "\"group\"";
    break;
  case NodeKind::Polyhedron:
    text += "\"polyhedron\"";
    break;
  case NodeKind::Other:
    AppendInteger(text, node.otherType);
    break;
  }
  text += ", ";
  AppendAxes(text, node.axes);
  if (node.kind != NodeKind::Polyhedron) {
    return;
  }
  text += ",\n";
  text.append(IndentOf(depth) + 1, ' ');
  text += "\"transform\": [";
  for (int row = 0; row < 3; ++row) {
    if (row > 0) {
      text += ", ";
    }
    AppendVector(text, node.transform.m[row], 4);
  }
  text += "],\n";
  text.append(IndentOf(depth) + 1, ' ');
  text += "\"vertices\": [";
  for (size_t i = 0; i < node.vertices.size(); ++i) {
    if (i > 0) {
      text += ", ";
    }
    AppendVector(text, &node.vertices[i].x, 3);
    out.MaybeFlush();
  }
  text += "],\n";
  text.append(IndentOf(depth) + 1, ' ');
  text += "\"faces\": [";
  for (size_t f = 0; f < node.faces.size(); ++f) {
    text += f > 0 ? ", [" : "[";
    for (size_t c = 0; c < node.faces[f].size(); ++c) {
      if (c > 0) {
        text += ", ";
      }
      AppendInteger(text, node.faces[f][c]);
    }
    text += ']';
    out.MaybeFlush();
  }
  text += ']';
}

// The selection by its name where that names it alone, else by its place, such as [0, 2] for
// nodes[0].children[2].
void AppendSelection(std::string& text, const SceneDescription& scene, const std::vector<size_t>& topLevel,
                     const std::vector<std::vector<size_t>>& children) {
  if (scene.selection < 0 || static_cast<size_t>(scene.selection) >= scene.nodes.size()) {
    text += "null";
    return;
  }
  const auto selected = static_cast<size_t>(scene.selection);
  const std::string& name = scene.nodes[selected].name;
  if (!name.empty() && std::count_if(scene.nodes.begin(), scene.nodes.end(),
                                     [&](const NodeDescription& node) { return node.name == name; }) == 1) {
    AppendJsonString(text, name);
    return;
  }
  std::vector<size_t> place;
  for (size_t node = selected;;) {
    const int parent = scene.nodes[node].parent;
    const std::vector<size_t>& siblings = parent < 0 ? topLevel : children[static_cast<size_t>(parent)];
    place.push_back(
        static_cast<size_t>(std::find(siblings.begin(), siblings.end(), node) - siblings.begin()));
    if (parent < 0) {
      break;
    }
    node = static_cast<size_t>(parent);
  }
  text += '[';
  for (size_t i = place.size(); i-- > 0;) {
    AppendInteger(text, static_cast<int64_t>(place[i]));
    text += i > 0 ? ", " : "";
  }
  text += ']';
}

} // namespace

void WriteScene(std::ostream& out, const SceneDescription& scene) {
  const size_t count = scene.nodes.size();
  // Children of each node, in order, so that the tree is written depth first without recursion.
  std::vector<std::vector<size_t>> children(count);
  std::vector<size_t> topLevel;
  for (size_t i = 0; i < count; ++i) {
    const int parent = scene.nodes[i].parent;
    if (parent < 0) {
      topLevel.push_back(i);
    } else {
      children[static_cast<size_t>(parent)].push_back(i);
    }
  }

  Chunked chunked(out);
  std::string& text = chunked.Text();
  text += "{\"selection\": ";
  AppendSelection(text, scene, topLevel, children);
  text += ",\n  \"nodes\": [";

  struct Level {
    const std::vector<size_t>* nodes;
    size_t next;
  };
  std::vector<Level> levels{{&topLevel, 0}};
  while (!levels.empty()) {
    Level& level = levels.back();
    const size_t depth = levels.size() - 1;
    if (level.next == level.nodes->size()) {
      levels.pop_back();
      text += ']';
      if (!levels.empty()) {
        text += '}'; // closes the group whose children these were
      }
      continue;
    }
    if (level.next > 0) {
      text += ',';
    }
    const size_t index = (*level.nodes)[level.next++];
    const NodeDescription& node = scene.nodes[index];
    AppendNodeFields(chunked, node, depth);
    if (node.kind == NodeKind::Group) {
      text += ", \"children\": [";
      levels.push_back({&children[index], 0}); // `level` is not used after this
    } else {
      text += '}';
    }
  }
  text += "}\n";
}

void WriteSceneFile(const std::string& path, const SceneDescription& scene) {
  const WriteResult result = WriteStreamWhole(path, [&](std::ostream& out) { WriteScene(out, scene); });
  if (!result.Written())
    throw FileWriteError(path + ": cannot be written: " + result.reason, result.systemError);
}

} // namespace scenefile
