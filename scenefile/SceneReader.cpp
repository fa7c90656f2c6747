/*
 * Turns scene text in JSON into a flat SceneDescription, or throws SceneFileError naming the place
 * of the fault. ReadSceneFile loads the text and hands it to ReadSceneText, which parses it into a
 * document and lets one SceneReader walk that document. The reader appends nodes in depth-first
 * order and keeps two side tables in step with them: each node's position among its siblings, for
 * messages, and a map from names to nodes, for the selection. The selection is therefore resolved
 * last, once the tree is complete. The first fault ends the read, so no partly filled scene
 * reaches the caller.
 */
#include "scenefile/SceneFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scenefile/InputFile.h"
#include "scenefile/JsonText.h"

namespace scenefile {

namespace {

using Value = JsonValue;

// Takes the length from the value and not from a terminator, so a string holding a NUL byte keeps
// its tail. The view borrows the document's memory.
std::string_view Text(const Value& string) {
  return std::string_view(string.GetString(), string.GetStringLength());
}

bool IsString(const Value& value, std::string_view text) {
  return value.IsString() && Text(value) == text;
}

// The member `name` of `object`, or null. Keys are unique: the parser refuses a key written twice.
const Value* Field(const Value& object, std::string_view name) {
  // A field written as null still gives a pointer, to a null value; a null result means that the
  // key is absent.
  for (const auto& member : object.GetObject()) {
    if (Text(member.name) == name) {
      return &member.value;
    }
  }
  return nullptr;
}

// The members of `object` in the order of their keys, the order in which the checks take them: of two
// faults in one object, the same one is named whatever order the file writes them in.
std::vector<const Value::Member*> MembersByKey(const Value& object) {
  // Sorts pointers and leaves the document as it is; they stay good as long as the document does.
  std::vector<const Value::Member*> members;
  members.reserve(object.MemberCount());
  for (const auto& member : object.GetObject()) {
    members.push_back(&member);
  }
  std::sort(members.begin(), members.end(),
            [](const Value::Member* a, const Value::Member* b) { return Text(a->name) < Text(b->name); });
  return members;
}

// Names and keys in messages: short and escaped, however they are written in the file.
std::string Quoted(std::string_view text) {
  return "\"" + Excerpt(text) + "\"";
}

// Calls nest for deeper places: Indexed(Indexed("faces", 1), 2) gives faces[1][2].
std::string Indexed(std::string_view field, size_t index) {
  return std::string(field) + "[" + std::to_string(index) + "]";
}

// Leaves `out` untouched when it returns false. Unsigned is tried before signed, so integers above
// the signed 64-bit range convert properly and the last case is left with the negative ones.
bool ToCoordinate(const Value& value, float& out) {
  if (value.IsNumber()) {
    // Non-integers already hold their nearest float; integers convert to their nearest float here.
    out = value.IsDouble()   ? static_cast<float>(value.GetDouble())
          : value.IsUint64() ? static_cast<float>(value.GetUint64())
                             : static_cast<float>(value.GetInt64());
    return true;
  }
  if (value.IsString()) {
    const std::string_view text = Text(value);
    if (const std::optional<uint32_t> nan = NanBitsOfText(text)) {
      std::memcpy(&out, &*nan, sizeof out); // by its bits, so that no x87 unit can make it quiet
      return true;
    }
    if (text == "inf" || text == "-inf") {
      out = text == "inf" ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
      return true;
    }
  }
  return false;
}

// An integer (never a float, even with an integral value) that fits 32 bits.
bool ToInt32(const Value& value, int32_t& out) {
  // IsInt goes by how the number was parsed: 3.0 is held as a double and 2147483648 does not fit,
  // so both are refused and `out` keeps its value.
  if (!value.IsInt()) {
    return false;
  }
  out = value.GetInt();
  return true;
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

// Turns a parsed scene document into a SceneDescription, checking its shape. Walks the tree with a stack of
// its own, so that any depth is fine.
class SceneReader {
public:
  explicit SceneReader(const std::string& name) : name_(name) {}

  // The tree has to be read before the selection, which looks up nodes and names that ReadTree
  // collects. The result is moved out of the reader, so one SceneReader serves one document.
  SceneDescription Read(const Value& document) {
    if (!document.IsObject()) {
      Fail("the top level must be an object with \"nodes\"");
    }
    for (const Value::Member* member : MembersByKey(document)) {
      if (const std::string_view key = Text(member->name); key != "nodes" && key != "selection") {
        Fail("unknown top-level field " + Quoted(key));
      }
    }
    const Value* nodes = Field(document, "nodes");
    if (nodes == nullptr || !nodes->IsArray()) {
      Fail("\"nodes\" must be an array of nodes");
    }
    ReadTree(*nodes);
    if (const Value* selection = Field(document, "selection"); selection != nullptr) {
      ReadSelection(*selection);
    }
    return std::move(scene_);
  }

private:
  // One array of siblings that is partly read: `next` is the position to read next, and `parent`
  // is the index in scene_.nodes of the group holding the array, or -1 for the top level.
  struct Level {
    const Value* nodes;
    size_t next;
    int parent;
  };

  // A group's children go on top of the stack, so they are read before the group's next sibling.
  // For nodes [A with child B, C] the result is A, B, C at 0, 1, 2 with parents -1, 0, -1, which
  // keeps each parent ahead of its children.
  void ReadTree(const Value& topLevel) {
    std::vector<Level> levels{{&topLevel, 0, -1}};
    while (!levels.empty()) {
      Level& level = levels.back();
      if (level.next == level.nodes->Size()) {
        levels.pop_back();
        continue;
      }
      // Advanced before a child level is pushed: the push may move the stack's storage and leave
      // `level` dangling, and on return the loop must resume at the next sibling.
      const size_t position = level.next++;
      const int parent = level.parent;
      const Value& value = level.nodes->Begin()[position];
      const int index = static_cast<int>(scene_.nodes.size());
      // The node, its parent and its position are stored before the value is checked, because the
      // message for a fault in it is built from them by Describe and Path.
      scene_.nodes.emplace_back();
      scene_.nodes.back().parent = parent;
      positions_.push_back(position);
      const Value* children = ReadNode(value, index);
      if (children != nullptr && !children->Empty()) {
        levels.push_back(Level{children, 0, index}); // `level` is not used after this
      }
    }
  }

  // Fills node `index` from `value`; gives the node's children, if it is a group that has any.
  const Value* ReadNode(const Value& value, int index) {
    if (!value.IsObject()) {
      FailAt(index, "a node must be an object");
    }
    // This reference stays valid throughout, since nodes are appended in ReadTree and not by the
    // calls below.
    NodeDescription& node = scene_.nodes[static_cast<size_t>(index)];
    // The name comes first so that later messages can quote it, and the type comes before
    // CheckFields, which picks the permitted fields by kind.
    ReadName(value, index);
    ReadType(value, index);
    CheckFields(value, index);
    if (const Value* axes = Field(value, "axes"); axes != nullptr) {
      node.axes = ReadAxes(*axes, index);
    }
    if (node.kind == NodeKind::Polyhedron) {
      ReadPolyhedron(value, index);
    }
    // Non-null here means a group: CheckFields has already refused "children" on the other kinds.
    const Value* children = Field(value, "children");
    if (children != nullptr && !children->IsArray()) {
      FailAt(index, "\"children\" must be an array of nodes");
    }
    return children;
  }

  void ReadName(const Value& value, int index) {
    const Value* name = Field(value, "name");
    if (name == nullptr) {
      return;
    }
    if (!name->IsString()) {
      FailAt(index, "\"name\" must be a string");
    }
    // A missing or empty name leaves the node unnamed and out of names_, so it can be selected by
    // place but not by name.
    std::string text = BytesOfJsonString(Text(*name));
    if (text.empty()) {
      return;
    }
    // Names need not be unique (OBJ sections may share one); a selection by name must name one node.
    const auto [earlier, added] = names_.emplace(text, index);
    // emplace changes nothing when the name is already there, so the entry is overwritten by hand:
    // two nodes named "A" leave "A" mapped to SharedName, and a third keeps it so. The map holds
    // its own copy of the text, which may thus be moved into the node afterwards.
    if (!added) {
      earlier->second = SharedName;
    }
    scene_.nodes[static_cast<size_t>(index)].name = std::move(text);
  }

  void ReadType(const Value& value, int index) {
    NodeDescription& node = scene_.nodes[static_cast<size_t>(index)];
    const Value* type = Field(value, "type");
    if (type == nullptr) {
      FailAt(index, "the node has no \"type\"");
    }
    if (IsString(*type, "group")) {
      node.kind = NodeKind::Group;
    } else if (IsString(*type, "polyhedron")) {
      node.kind = NodeKind::Polyhedron;
    } else if (int32_t code = 0; ToInt32(*type, code)) {
      // Keeps a single spelling for these two kinds; otherwise a node with a group's code would be
      // stored as Other, and its children refused as an unknown field.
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

  void CheckFields(const Value& value, int index) {
    const NodeKind kind = scene_.nodes[static_cast<size_t>(index)].kind;
    static constexpr std::string_view groupFields[] = {"name", "type", "axes", "children"};
    static constexpr std::string_view polyhedronFields[] = {"name",     "type",  "axes",
                                                            "vertices", "faces", "transform"};
    static constexpr std::string_view otherFields[] = {"name", "type", "axes"};
    const std::span<const std::string_view> allowed =
        kind == NodeKind::Group        ? std::span<const std::string_view>(groupFields)
        : kind == NodeKind::Polyhedron ? std::span<const std::string_view>(polyhedronFields)
                                       : std::span<const std::string_view>(otherFields);
    for (const Value::Member* member : MembersByKey(value)) {
      if (const std::string_view key = Text(member->name);
          std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        FailAt(index, "unknown field " + Quoted(key) + " for " + KindName(kind));
      }
    }
  }

  void ReadPolyhedron(const Value& value, int index) {
    NodeDescription& node = scene_.nodes[static_cast<size_t>(index)];
    const Value* vertices = Field(value, "vertices");
    if (vertices == nullptr || !vertices->IsArray()) {
      FailAt(index, "a polyhedron needs \"vertices\", an array of [x, y, z]");
    }
    // Sized once up front, so the loop fills each vertex in place. The coordinates are written as
    // three floats starting at x, which needs x, y and z to lie next to each other in that order.
    node.vertices.resize(vertices->Size());
    for (size_t i = 0; i < vertices->Size(); ++i) {
      ReadCoordinates(vertices->Begin()[i], &node.vertices[i].x, 3, index,
                      [&] { return Indexed("vertices", i); });
    }
    if (const Value* transform = Field(value, "transform"); transform != nullptr) {
      node.transform = ReadTransform(*transform, index);
    }
    const Value* faces = Field(value, "faces");
    if (faces == nullptr) {
      // The two sides of one polygon: the ring, and the ring reversed.
      std::vector<int32_t> ring(node.vertices.size());
      // Four vertices give the faces {0, 1, 2, 3} and {3, 2, 1, 0}. This happens when "faces" is
      // absent; an empty array written in the file gives a polyhedron without faces.
      std::iota(ring.begin(), ring.end(), 0);
      node.faces = {ring, std::vector<int32_t>(ring.rbegin(), ring.rend())};
    } else {
      node.faces = ReadFaces(*faces, index);
    }
    // With four vertices, faces of 4 and 3 entries fail at faces[1]. Polyhedra with any other
    // number of faces skip this check, and the default pair passes it by construction.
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

  // Checks that entries are 32-bit integers but does not compare them with the vertex count, so
  // negative or too large indices are kept, as are empty faces.
  std::vector<std::vector<int32_t>> ReadFaces(const Value& value, int index) {
    if (!value.IsArray()) {
      FailAt(index, "\"faces\" must be an array of faces, each an array of vertex indices");
    }
    std::vector<std::vector<int32_t>> faces(value.Size());
    for (size_t f = 0; f < value.Size(); ++f) {
      const Value& face = value.Begin()[f];
      if (!face.IsArray()) {
        FailAt(index, Indexed("faces", f) + " must be an array of vertex indices");
      }
      faces[f].resize(face.Size());
      for (size_t c = 0; c < face.Size(); ++c) {
        if (!ToInt32(face.Begin()[c], faces[f][c])) {
          FailAt(index, Indexed(Indexed("faces", f), c) + " must be a 32-bit integer");
        }
      }
    }
    return faces;
  }

  // Runs when the field is present, and then replaces the identity completely: the three rows of
  // four overwrite each entry.
  Transform3f ReadTransform(const Value& value, int index) {
    if (!value.IsArray() || value.Size() != 3) {
      FailAt(index, "\"transform\" must be an array of 3 rows of 4 numbers");
    }
    Transform3f transform{};
    for (size_t row = 0; row < 3; ++row) {
      ReadCoordinates(value.Begin()[row], transform.m[row], 4, index,
                      [&] { return Indexed("transform", row); });
    }
    return transform;
  }

  // Starts from the default axes, so a part left out keeps its default. Unknown keys are refused
  // here because CheckFields looks at the node's own keys and not inside "axes".
  Axes ReadAxes(const Value& value, int index) {
    if (!value.IsObject()) {
      FailAt(index, "\"axes\" must be an object with \"position\" and \"orientation\"");
    }
    Axes axes;
    for (const Value::Member* member : MembersByKey(value)) {
      const std::string_view key = Text(member->name);
      const Value& field = member->value;
      if (key == "position") {
        ReadCoordinates(field, &axes.position.x, 3, index, [] { return std::string("axes.position"); });
      } else if (key == "orientation") {
        if (!field.IsArray() || field.Size() != 3) {
          FailAt(index, "\"axes.orientation\" must be an array of the 3 axis directions");
        }
        for (size_t axis = 0; axis < 3; ++axis) {
          ReadCoordinates(field.Begin()[axis], &axes.orientation[axis].x, 3, index,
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
  void ReadCoordinates(const Value& value, float* out, size_t count, int index, Where where) {
    // `out` must have room for `count` floats; the size check comes before the first write.
    // `where` is a callable so that the label's string is built when a check fails and not for
    // each good vertex.
    if (!value.IsArray() || value.Size() != count) {
      FailAt(index, where() + " must be an array of " + std::to_string(count) + " numbers");
    }
    for (size_t i = 0; i < count; ++i) {
      if (!ToCoordinate(value.Begin()[i], out[i])) {
        FailAt(index, Indexed(where(), i) + " must be a number, \"inf\", \"-inf\" or a NaN (\"nan\", "
                                            "\"-nan\", \"nan:0x\" and 8 hex digits)");
      }
    }
  }

  void ReadSelection(const Value& value) {
    // Null means the same as no "selection" at all: scene_.selection stays -1.
    if (value.IsNull()) {
      return;
    }
    if (value.IsArray()) {
      ReadSelectionPlace(value);
      return;
    }
    if (!value.IsString()) {
      Fail("\"selection\" must be a node's name, its place (such as [0, 2]) or null");
    }
    // Decoded the same way as the names in ReadName, so that the two compare byte for byte.
    const std::string name = BytesOfJsonString(Text(value));
    const auto found = names_.find(name);
    if (found == names_.end()) {
      Fail("the selection " + Quoted(name) + " names no node");
    }
    if (found->second == SharedName) {
      Fail("the selection " + Quoted(name) +
           " names more than one node; give the place of one instead (such as [0, 2] for "
           "nodes[0].children[2])");
    }
    scene_.selection = found->second;
  }

  // A place: the node's position in "nodes", then in its group's "children", and so on down.
  void ReadSelectionPlace(const Value& place) {
    // Rebuilds the sibling lists from the parent links. Nodes are in depth-first order, so each
    // list comes out in file order and its positions match those in the file. The place [0, 2]
    // takes topLevel[0], then entry 2 of that node's children.
    std::vector<std::vector<int>> children(scene_.nodes.size());
    std::vector<int> topLevel;
    for (size_t i = 0; i < scene_.nodes.size(); ++i) {
      const int parent = scene_.nodes[i].parent;
      (parent < 0 ? topLevel : children[static_cast<size_t>(parent)]).push_back(static_cast<int>(i));
    }
    const std::vector<int>* level = &topLevel;
    int node = -1;
    for (size_t depth = 0; depth < place.Size(); ++depth) {
      const Value& position = place.Begin()[depth];
      if (!position.IsUint64()) {
        Fail("the selection's " + Indexed("place", depth) + " must be a position: 0, 1, ...");
      }
      // Compared at 64 bits before the cast below, so a huge position cannot wrap to a valid one.
      // A node without children has an empty list, so a place that goes on below it ends here too.
      if (position.GetUint64() >= level->size()) {
        Fail("the selection's place names no node: " + Indexed("place", depth) + " is " +
             std::to_string(position.GetUint64()) + ", where there " +
             (level->size() == 1 ? "is 1 node" : "are " + std::to_string(level->size()) + " nodes"));
      }
      node = (*level)[static_cast<size_t>(position.GetUint64())];
      level = &children[static_cast<size_t>(node)];
    }
    // Still -1 only when the loop did not run, that is for the place [].
    if (node < 0) {
      Fail("the selection's place names no node: it is empty");
    }
    scene_.selection = node;
  }

  // The node's place in the file, such as nodes[0].children[2]; the middle of a very deep path is left out.
  std::string Path(int index) const {
    // Follows parent links from the node up to the top, so the positions are gathered innermost
    // first and then reversed.
    std::vector<size_t> chain;
    for (int node = index; node >= 0; node = scene_.nodes[static_cast<size_t>(node)].parent) {
      chain.push_back(positions_[static_cast<size_t>(node)]);
    }
    std::reverse(chain.begin(), chain.end());
    constexpr size_t shown = 6;
    std::string path;
    for (size_t level = 0; level < chain.size(); ++level) {
      // Paths of up to 12 levels are written in full. With 15, levels 0 to 5 are shown, 3 are
      // counted as left out, and `level` is set to 8 so that the loop's increment resumes at 9 and
      // shows the last six.
      if (chain.size() > 2 * shown && level == shown) {
        const size_t left = chain.size() - 2 * shown;
        path += " ... (" + std::to_string(left) + (left == 1 ? " level" : " levels") + ") ...";
        level = chain.size() - shown - 1;
        continue;
      }
      path += Indexed(level == 0 ? "nodes" : ".children", chain[level]);
    }
    return path;
  }

  // Before ReadName has stored the name, or for an unnamed node, the path alone identifies it.
  std::string Describe(int index) const {
    const std::string& name = scene_.nodes[static_cast<size_t>(index)].name;
    return name.empty() ? "node " + Path(index) : "node " + Quoted(name) + " (" + Path(index) + ")";
  }

  // No system error number is passed, so these faults report 0: their cause is the file's content.
  [[noreturn]] void Fail(const std::string& problem) const {
    throw SceneFileError(FileNameText(name_) + ": " + problem);
  }
  [[noreturn]] void FailAt(int index, const std::string& problem) const {
    Fail(Describe(index) + ": " + problem);
  }

  // A reference and not a copy: the caller's string must outlive the reader.
  const std::string& name_;
  SceneDescription scene_;
  std::vector<size_t> positions_;              // each node's index in its array
  std::unordered_map<std::string, int> names_; // each name's node, SharedName for a name of several
  // Cannot be mistaken for a node, whose index is 0 or more.
  static constexpr int SharedName = -1;
};

} // namespace

// The inner handler adds file, line and column to a syntax error. The outer one covers both
// parsing and building the scene, and lets a SceneFileError from either pass through unchanged.
SceneDescription ReadSceneText(std::string_view text, const std::string& name) {
  try {
    JsonDocument document;
    try {
      document = ParseJsonText(text);
    } catch (const JsonTextError& error) {
      throw SceneFileError(FileNameText(name) + ":" + std::to_string(error.line) + ":" +
                           std::to_string(error.column) + ": " + error.what());
    }
    // The reader holds pointers into `document` while it works; the scene it returns owns its
    // strings and arrays and outlives it.
    return SceneReader(name).Read(document);
  } catch (const std::bad_alloc&) {
    // The document and the scene it describes take several times the text's size.
    throw SceneFileError(FileNameText(name) + ": is too large to read into memory (" +
                         std::to_string(text.size()) + " bytes)");
  }
}

// A failed read keeps the system's error number for the caller. The same path is passed on as the
// name, so faults in the content and faults in reading name the file alike.
SceneDescription ReadSceneFile(const std::string& path) {
  std::string text;
  try {
    text = InputFile(path).ReadAll();
  } catch (const InputFileError& error) {
    throw SceneFileError(FileNameText(path) + ": " + error.what(), error.SystemError());
  }
  return ReadSceneText(text, path);
}

} // namespace scenefile
