/*
 * Turns JSON text into a SceneSpec, a flat list of nodes in which each node holds the index of its
 * parent. ReadSceneFile loads the bytes and passes them to ReadSceneText, which parses them and
 * hands the document to a SceneReader used for that one read. The reader walks the tree first,
 * noting names and array positions as it goes, and resolves the selection last, since that needs
 * the names of all nodes. A problem found in the text or its shape is thrown as SceneFileError, so
 * a caller gets a complete scene or none.
 */
#include "SceneFile.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <numeric>
#include <span>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "JsonText.h"

namespace refhost {

namespace {

using nlohmann::json;

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string Indexed(std::string_view field, size_t index) {
  return std::string(field) + "[" + std::to_string(index) + "]";
}

// Accepts a JSON number, or one of three exact strings for the values JSON has no number for;
// "NaN" or "+inf" is refused. On false, `out` is left as it was, and the caller words the error.
bool ToCoordinate(const json& value, float& out) {
  if (value.is_number()) {
    // Non-integers already hold their nearest float; integers convert to their nearest float here.
    out = value.is_number_float()      ? static_cast<float>(value.get<double>())
          : value.is_number_unsigned() ? static_cast<float>(value.get<uint64_t>())
                                       : static_cast<float>(value.get<int64_t>());
    return true;
  }
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text == "nan") {
      out = std::numeric_limits<float>::quiet_NaN();
      return true;
    }
    if (text == "inf" || text == "-inf") {
      out = text == "inf" ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
      return true;
    }
  }
  return false;
}

// Takes integers only: 3.0 is stored as a floating-point number and is refused, as are values
// outside the 32-bit range. On false, `out` is left as it was.
bool ToInt32(const json& value, int32_t& out) {
  // Tested first because is_number_integer is also true for unsigned values. A value such as
  // 18446744073709551615 must be compared as uint64_t; read as int64_t it would turn negative and
  // could pass the range check below.
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      return false;
    }
    out = static_cast<int32_t>(number);
    return true;
  }
  if (value.is_number_integer()) {
    const auto number = value.get<int64_t>();
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    out = static_cast<int32_t>(number);
    return true;
  }
  return false;
}

const char* KindName(NodeKind kind) {
  switch (kind) {
  case NodeKind::Group:
    return "a group";
  case NodeKind::Polyhedron:
    return "a polyhedron";
  case NodeKind::Other:
    break;
  }
  return "an object of another type";
}

// Turns a parsed scene document into a SceneSpec, checking its shape. Walks the tree with a stack of
// its own, so that any depth is fine.
class SceneReader {
public:
  explicit SceneReader(const std::string& name) : name_(name) {}

  // Good for one call per reader: the result is moved out of spec_, while names_ and positions_
  // keep their entries.
  SceneSpec Read(const json& document) {
    if (!document.is_object()) {
      Fail("the top level must be an object with \"nodes\"");
    }
    // Unknown fields are refused rather than skipped, so a misspelt "selection" gives an error
    // instead of a scene with nothing selected.
    for (const auto& [key, value] : document.items()) {
      if (key != "nodes" && key != "selection") {
        Fail("unknown top-level field " + Quoted(key));
      }
    }
    const auto nodes = document.find("nodes");
    if (nodes == document.end() || !nodes->is_array()) {
      Fail("\"nodes\" must be an array of nodes");
    }
    ReadTree(*nodes);
    // Has to follow ReadTree, which fills the names_ map that the selection is looked up in.
    const auto selection = document.find("selection");
    if (selection != document.end()) {
      ReadSelection(*selection);
    }
    return std::move(spec_);
  }

private:
  // One array of sibling nodes still being read: `next` is the position to read when the walk
  // comes back to it, and `parent` is the index in spec_.nodes that its nodes get, -1 at the top
  // level.
  struct Level {
    const json* nodes;
    size_t next;
    int parent;
  };

  // Appends nodes depth first, each parent before its children and siblings in file order. For a
  // top level of A, with child B, and then C, the result is A = 0, B = 1 with parent 0, C = 2 with
  // parent -1.
  void ReadTree(const json& topLevel) {
    std::vector<Level> levels{{&topLevel, 0, -1}};
    while (!levels.empty()) {
      Level& level = levels.back();
      if (level.next == level.nodes->size()) {
        levels.pop_back();
        continue;
      }
      // Advanced before the node is read, so that after a child level is finished the walk goes on
      // with the next sibling.
      const size_t position = level.next++;
      const int parent = level.parent;
      const json& value = (*level.nodes)[position];
      const int index = static_cast<int>(spec_.nodes.size());
      // The node, its parent and its position are stored before ReadNode runs, because an error in
      // ReadNode calls Path, which reads all three. spec_.nodes and positions_ must grow together,
      // as one index serves both.
      spec_.nodes.emplace_back();
      spec_.nodes.back().parent = parent;
      positions_.push_back(position);
      const json* children = ReadNode(value, index);
      if (children != nullptr && !children->empty()) {
        // The push may reallocate `levels` and leave the reference `level` dangling, so everything
        // needed from it was copied beforehand.
        levels.push_back(Level{children, 0, index}); // `level` is not used after this
      }
    }
  }

  // Fills node `index` from `value`; gives the node's children, if it is a group that has any.
  const json* ReadNode(const json& value, int index) {
    if (!value.is_object()) {
      FailAt(index, "a node must be an object");
    }
    // This reference stays valid because no node is appended until ReadNode has returned.
    NodeSpec& node = spec_.nodes[static_cast<size_t>(index)];
    // The order matters: with the name read first, later messages can quote it, and CheckFields
    // needs the kind that ReadType sets.
    ReadName(value, index);
    ReadType(value, index);
    CheckFields(value, index);
    if (const auto axes = value.find("axes"); axes != value.end()) {
      node.axes = ReadAxes(*axes, index);
    }
    if (node.kind == NodeKind::Polyhedron) {
      ReadPolyhedron(value, index);
    }
    const auto children = value.find("children");
    if (children == value.end()) {
      return nullptr;
    }
    if (!children->is_array()) {
      FailAt(index, "\"children\" must be an array of nodes");
    }
    // Points into the parsed document, which the caller of Read keeps alive and unchanged for the
    // whole walk. Only a group gets here, since CheckFields refuses "children" on the other kinds.
    return &*children;
  }

  // A missing or empty name leaves the node unnamed and out of names_, so any number of nodes may
  // go without one.
  void ReadName(const json& value, int index) {
    const auto name = value.find("name");
    if (name == value.end()) {
      return;
    }
    if (!name->is_string()) {
      FailAt(index, "\"name\" must be a string");
    }
    const std::string& text = name->get_ref<const std::string&>();
    if (text.empty()) {
      return;
    }
    // emplace leaves an existing entry alone, so on a duplicate `earlier` is the node that had the
    // name first. The name is stored in the node before the check so that the message can quote it
    // along with both paths.
    const auto [earlier, added] = names_.emplace(text, index);
    spec_.nodes[static_cast<size_t>(index)].name = text;
    if (!added) {
      FailAt(index, "the name is already used by " + Path(earlier->second));
    }
  }

  // Settles the node's kind, which decides the fields CheckFields allows and whether
  // ReadPolyhedron runs.
  void ReadType(const json& value, int index) {
    NodeSpec& node = spec_.nodes[static_cast<size_t>(index)];
    const auto type = value.find("type");
    if (type == value.end()) {
      FailAt(index, "the node has no \"type\"");
    }
    if (type->is_string() && *type == "group") {
      node.kind = NodeKind::Group;
    } else if (type->is_string() && *type == "polyhedron") {
      node.kind = NodeKind::Polyhedron;
    } else if (int32_t code = 0; ToInt32(*type, code)) {
      // The codes of the two kinds that have a word are refused as numbers. Otherwise such a node
      // would become NodeKind::Other, and its children or geometry would be rejected as unknown
      // fields.
      if (code == ObjTypeGroup || code == ObjTypePolyhedron) {
        FailAt(index, "type " + std::to_string(code) + " must be written " +
                          Quoted(code == ObjTypeGroup ? "group" : "polyhedron"));
      }
      node.kind = NodeKind::Other;
      node.otherType = code;
    } else {
      FailAt(index, "\"type\" must be \"group\", \"polyhedron\" or a 32-bit integer type code");
    }
  }

  // Compares each key with the list for the node's kind. A group with "vertices" is refused here,
  // as is a polyhedron with "children".
  void CheckFields(const json& value, int index) {
    const NodeKind kind = spec_.nodes[static_cast<size_t>(index)].kind;
    static constexpr std::string_view groupFields[] = {"name", "type", "axes", "children"};
    static constexpr std::string_view polyhedronFields[] = {"name",     "type",  "axes",
                                                            "vertices", "faces", "transform"};
    static constexpr std::string_view otherFields[] = {"name", "type", "axes"};
    const std::span<const std::string_view> allowed =
        kind == NodeKind::Group        ? std::span<const std::string_view>(groupFields)
        : kind == NodeKind::Polyhedron ? std::span<const std::string_view>(polyhedronFields)
                                       : std::span<const std::string_view>(otherFields);
    for (const auto& [key, field] : value.items()) {
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        FailAt(index, "unknown field " + Quoted(key) + " for " + KindName(kind));
      }
    }
  }

  void ReadPolyhedron(const json& value, int index) {
    NodeSpec& node = spec_.nodes[static_cast<size_t>(index)];
    const auto vertices = value.find("vertices");
    if (vertices == value.end() || !vertices->is_array()) {
      FailAt(index, "a polyhedron needs \"vertices\", an array of [x, y, z]");
    }
    node.vertices.resize(vertices->size());
    for (size_t i = 0; i < vertices->size(); ++i) {
      // Writes three consecutive floats starting at x, so x, y and z must lie next to each other
      // in the vertex type.
      ReadCoordinates((*vertices)[i], &node.vertices[i].x, 3, index, [&] { return Indexed("vertices", i); });
    }
    if (const auto transform = value.find("transform"); transform != value.end()) {
      node.transform = ReadTransform(*transform, index);
    }
    const auto faces = value.find("faces");
    // Only an absent field asks for the default faces; "faces": [] goes to ReadFaces and gives a
    // polyhedron with no faces. With 4 vertices the default is 0 1 2 3 and 3 2 1 0.
    if (faces == value.end()) {
      // The two sides of one polygon: the ring, and the ring reversed.
      std::vector<int32_t> ring(node.vertices.size());
      std::iota(ring.begin(), ring.end(), 0);
      node.faces = {ring, std::vector<int32_t>(ring.rbegin(), ring.rend())};
    } else {
      node.faces = ReadFaces(*faces, index);
    }
    // Applies to written faces and default ones alike, though the default rings have the right
    // length by construction. With 4 vertices, two faces of 4 and 3 entries are refused, while one
    // face or three faces of any length pass.
    if (node.faces.size() == 2) {
      for (size_t f = 0; f < 2; ++f) {
        if (node.faces[f].size() != node.vertices.size()) {
          FailAt(index, Indexed("faces", f) + " has " + std::to_string(node.faces[f].size()) +
                            " entries; each face of a two-faced polyhedron needs one per vertex (" +
                            std::to_string(node.vertices.size()) + ")");
        }
      }
    }
  }

  // Checks that each entry is a 32-bit integer but not that it names an existing vertex, so -1 or
  // 99 is kept as written. Empty faces are kept too.
  std::vector<std::vector<int32_t>> ReadFaces(const json& value, int index) {
    if (!value.is_array()) {
      FailAt(index, "\"faces\" must be an array of faces, each an array of vertex indices");
    }
    std::vector<std::vector<int32_t>> faces(value.size());
    for (size_t f = 0; f < value.size(); ++f) {
      const json& face = value[f];
      if (!face.is_array()) {
        FailAt(index, Indexed("faces", f) + " must be an array of vertex indices");
      }
      faces[f].resize(face.size());
      for (size_t c = 0; c < face.size(); ++c) {
        if (!ToInt32(face[c], faces[f][c])) {
          FailAt(index, Indexed(Indexed("faces", f), c) + " must be a 32-bit integer");
        }
      }
    }
    return faces;
  }

  Transform3f ReadTransform(const json& value, int index) {
    if (!value.is_array() || value.size() != 3) {
      FailAt(index, "\"transform\" must be an array of 3 rows of 4 numbers");
    }
    Transform3f transform{};
    for (size_t row = 0; row < 3; ++row) {
      ReadCoordinates(value[row], transform.m[row], 4, index, [&] { return Indexed("transform", row); });
    }
    return transform;
  }

  // Either key may be absent, and that part then keeps the value a new Axes has.
  Axes ReadAxes(const json& value, int index) {
    if (!value.is_object()) {
      FailAt(index, "\"axes\" must be an object with \"position\" and \"orientation\"");
    }
    Axes axes;
    for (const auto& [key, field] : value.items()) {
      if (key == "position") {
        ReadCoordinates(field, &axes.position.x, 3, index, [] { return std::string("axes.position"); });
      } else if (key == "orientation") {
        if (!field.is_array() || field.size() != 3) {
          FailAt(index, "\"axes.orientation\" must be an array of the 3 axis directions");
        }
        for (size_t axis = 0; axis < 3; ++axis) {
          ReadCoordinates(field[axis], &axes.orientation[axis].x, 3, index,
                          [&] { return Indexed("axes.orientation", axis); });
        }
      } else {
        FailAt(index, "unknown field " + Quoted(key) + " in \"axes\"");
      }
    }
    return axes;
  }

  // Reads an array of `count` coordinates into out[0 .. count - 1]; `where` names the array in messages.
  template <class Where>
  void ReadCoordinates(const json& value, float* out, size_t count, int index, Where where) {
    // The exact length is checked before anything is written, which keeps the writes within the
    // `count` floats that `out` has room for.
    if (!value.is_array() || value.size() != count) {
      FailAt(index, where() + " must be an array of " + std::to_string(count) + " numbers");
    }
    for (size_t i = 0; i < count; ++i) {
      if (!ToCoordinate(value[i], out[i])) {
        FailAt(index, Indexed(where(), i) + " must be a number, \"nan\", \"inf\" or \"-inf\"");
      }
    }
  }

  // null means the same as leaving the field out: spec_.selection keeps its initial value. Unnamed
  // nodes cannot be selected, as they are not in names_.
  void ReadSelection(const json& value) {
    if (value.is_null()) {
      return;
    }
    if (!value.is_string()) {
      Fail("\"selection\" must be a node's name or null");
    }
    const auto found = names_.find(value.get<std::string>());
    if (found == names_.end()) {
      Fail("the selection " + Quoted(value.get<std::string>()) + " names no node");
    }
    spec_.selection = found->second;
  }

  // The node's place in the file, such as nodes[0].children[2]; the middle of a very deep path is left out.
  std::string Path(int index) const {
    std::vector<size_t> chain;
    // Climbs from the node to the top level, so the positions come out innermost first and are
    // reversed below.
    for (int node = index; node >= 0; node = spec_.nodes[static_cast<size_t>(node)].parent) {
      chain.push_back(positions_[static_cast<size_t>(node)]);
    }
    std::reverse(chain.begin(), chain.end());
    constexpr size_t shown = 6;
    std::string path;
    for (size_t level = 0; level < chain.size(); ++level) {
      // Paths of up to 12 levels are shown whole. With 15, levels 0 to 5 are written, then "(3
      // levels)"; `level` is set to 8, the loop's increment makes it 9, and levels 9 to 14 follow.
      if (chain.size() > 2 * shown && level == shown) {
        path += " ... (" + std::to_string(chain.size() - 2 * shown) + " levels) ...";
        level = chain.size() - shown - 1;
        continue;
      }
      path += Indexed(level == 0 ? "nodes" : ".children", chain[level]);
    }
    return path;
  }

  std::string Describe(int index) const {
    const std::string& name = spec_.nodes[static_cast<size_t>(index)].name;
    return name.empty() ? "node " + Path(index) : "node " + Quoted(name) + " (" + Path(index) + ")";
  }

  [[noreturn]] void Fail(const std::string& problem) const { throw SceneFileError(name_ + ": " + problem); }
  [[noreturn]] void FailAt(int index, const std::string& problem) const {
    Fail(Describe(index) + ": " + problem);
  }

  // A reference, not a copy: the string given to the constructor must outlive the reader, as it
  // does in ReadSceneText.
  const std::string& name_;
  SceneSpec spec_;
  std::vector<size_t> positions_; // each node's index in its array
  std::unordered_map<std::string, int> names_;
};

} // namespace

// Syntax errors are rethrown as SceneFileError with line and column, so callers have one type to
// catch for both syntax and shape.
SceneSpec ReadSceneText(std::string_view text, const std::string& name) {
  json document;
  try {
    document = ParseJsonText(text);
  } catch (const JsonTextError& error) {
    throw SceneFileError(name + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
                         error.what());
  }
  return SceneReader(name).Read(document);
}

SceneSpec ReadSceneFile(const std::string& path) {
  // Binary mode keeps the bytes as they are in the file, with no line-end translation before
  // parsing.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw SceneFileError(path + ": cannot be opened");
  }
  // In blocks, not character by character: scene files can be tens of megabytes.
  std::ostringstream contents;
  contents << file.rdbuf();
  // Calling str() on an rvalue lets the stream give up its buffer, which saves a second copy of a
  // large file.
  const std::string text = std::move(contents).str();
  if (file.bad()) {
    throw SceneFileError(path + ": cannot be read");
  }
  return ReadSceneText(text, path);
}

} // namespace refhost
