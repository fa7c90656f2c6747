// FuzzCaseDecoder.cpp - any bytes to a scene; the format is described in FuzzCaseCodec.h.
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "tests/support/FuzzCaseCodec.h"
#include "tests/support/FuzzCaseFormat.h"

namespace skinfuzz {

namespace {

using namespace format;

// Turns a byte string into a FuzzCase in one forward pass: a cursor hands out bytes, and the
// decoder first reads the header, then one op at a time until the input ends or a node no longer
// fits. Each op reads its operands in format order, builds a node under the innermost open group
// and submits it to Add, which enforces the scene limits. The list of open groups, the last leaf
// and the running totals carry over from op to op. The selection is resolved last because it
// depends on the final node count.
class ByteReader {
public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool AtEnd() const { return next_ >= bytes_.size(); }
  uint8_t U8() { return AtEnd() ? 0 : bytes_[next_++]; }
  uint16_t U16() {
    const uint16_t low = U8();
    // The low byte is read in its own statement because the operands of | have no fixed order.
    // Bytes 34 12 (hex) give 0x1234; a lone final 34 gives 0x0034.
    return uint16_t(low | U8() << 8);
  }
  uint32_t U32() {
    const uint32_t low = U16();
    return low | uint32_t(U16()) << 16;
  }
  int32_t I32() { return std::bit_cast<int32_t>(U32()); }
  float F32() { return std::bit_cast<float>(U32()); }

private:
  std::span<const uint8_t> bytes_;
  size_t next_ = 0;
};

class SceneDecoder {
public:
  explicit SceneDecoder(std::span<const uint8_t> bytes) : in_(bytes) {}

  // Works once per decoder: the scene is moved out at the end, while the totals and the cursor
  // stay where they were.
  FuzzCase Decode() {
    FuzzCase decoded;
    const uint8_t flags = in_.U8();
    decoded.applyAxesRotation = flags & FlagAxesRotation;
    decoded.failAllAfter = flags & FlagFailAllAfter;
    decoded.failCylinder = flags & FlagFailCylinder;
    decoded.messageBoxThrows = flags & FlagMessageBoxThrows;
    const uint8_t selectionCode = in_.U8();
    const uint32_t selection = selectionCode == SelectWide ? in_.U32() : selectionCode;
    decoded.failAllocation = in_.U16();

    // Each pass consumes at least the op byte, so the loop ends. A node cut off by the end of the
    // input is still built, from zeros and defaults.
    while (!in_.AtEnd() && DecodeNode()) {
    }

    // The empty test also prevents a modulo by zero. Index 7 in a scene of 3 nodes selects node 1.
    scene_.selection = selectionCode == SelectNothing || scene_.nodes.empty()
                           ? -1
                           : int(selection % uint32_t(scene_.nodes.size()));
    decoded.scene = std::move(scene_);
    return decoded;
  }

private:
  // False when the scene is full and decoding stops.
  bool DecodeNode() {
    // For example, op 29 has low bits 5 and p = 3: repeat the last leaf four times.
    const uint8_t op = in_.U8();
    const int p = op >> 3;
    switch (Op(op & 7)) {
    case OpPolyhedron:
      return AddLeaf(DecodePolyhedron());
    case OpRingPolyhedron:
      return AddLeaf(DecodeRingPolyhedron());
    case OpOpenGroup: {
      refhost::NodeDescription group = MakeNode(refhost::NodeKind::Group);
      group.axes = DecodeAxes();
      if (!Add(std::move(group)))
        return false;
      // Pushed only after Add succeeded, when the group is the last node. Its own parent was taken
      // before this, so it never becomes its own parent.
      open_.push_back(int(scene_.nodes.size()) - 1);
      return true;
    }
    case OpCloseGroup:
      if (!open_.empty())
        open_.pop_back();
      return true;
    case OpOther: {
      refhost::NodeDescription other = MakeNode(refhost::NodeKind::Other);
      other.otherType = p < OtherRaw ? OtherTypes[p] : in_.I32();
      if (other.otherType == ObjTypePolyhedron || other.otherType == ObjTypeGroup)
        other.otherType = 0; // a polyhedron or a group always carries its data
      return AddLeaf(std::move(other));
    }
    case OpRepeat: {
      // Read before the test for a leaf, so that a wide count's two bytes are consumed even when
      // there is nothing to repeat and the next op starts at the right byte.
      const int times = Multitude(p);
      if (lastLeaf_ < 0)
        return true;
      for (int i = 0; i < times; ++i) {
        // A full copy, since Add may reallocate the node list. Copies made before a limit is hit
        // stay in the scene.
        refhost::NodeDescription copy = scene_.nodes[size_t(lastLeaf_)];
        copy.parent = CurrentParent();
        copy.name = NextName();
        if (!Add(std::move(copy)))
          return false;
      }
      return true;
    }
    case OpNest: {
      const int depth = Multitude(p);
      for (int i = 0; i < depth; ++i) {
        if (!Add(MakeNode(refhost::NodeKind::Group)))
          return false;
        // MakeNode takes the innermost open group as parent, so pushing here makes the next group
        // a child of this one. All of them remain open afterwards.
        open_.push_back(int(scene_.nodes.size()) - 1);
      }
      return true;
    }
    case OpCloseAll:
      open_.clear();
      return true;
    }
    return true;
  }

  // How many nodes a repeat or a nest makes: mostly a few, on request many.
  int Multitude(int p) { return (p < 31 ? p : in_.U16()) + 1; }

  refhost::NodeDescription DecodePolyhedron() {
    refhost::NodeDescription polyhedron = MakeNode(refhost::NodeKind::Polyhedron);
    const size_t count = DecodeCount();
    polyhedron.vertices.resize(count);
    for (Vector3f& vertex : polyhedron.vertices) {
      if (in_.AtEnd())
        break; // the rest stay at the origin, so that large counts cost no bytes
      vertex = DecodeVector();
    }
    polyhedron.faces = DecodeFaces(int32_t(count));
    polyhedron.transform = DecodeTransform();
    polyhedron.axes = DecodeAxes();
    return polyhedron;
  }

  refhost::NodeDescription DecodeRingPolyhedron() {
    refhost::NodeDescription polyhedron = MakeNode(refhost::NodeKind::Polyhedron);
    const size_t count = DecodeCount();
    const double radius = DecodeCoordinate();
    const double phase = in_.U8() / 256.0;
    const float z = DecodeCoordinate();
    polyhedron.vertices.resize(count);
    for (size_t i = 0; i < count; ++i) {
      // A count of 0 never gets here, so the division is defined. With radius 1, phase byte 64 and
      // count 4, vertex 0 lies a quarter turn round, at about (0, 1).
      const double angle = 2.0 * std::numbers::pi * (phase + double(i) / double(count));
      polyhedron.vertices[i] = {float(radius * std::cos(angle)), float(radius * std::sin(angle)), z};
    }
    polyhedron.faces = DefaultFaces(int32_t(count));
    polyhedron.transform = DecodeTransform();
    polyhedron.axes = DecodeAxes();
    return polyhedron;
  }

  size_t DecodeCount() {
    const uint8_t code = in_.U8();
    uint32_t count = code;
    if (code == CountU16)
      count = in_.U16();
    else if (code == CountU32)
      count = in_.U32();
    else if (code >= CountSpecial)
      count = SpecialCounts[code - CountSpecial];
    // Cannot wrap, because Add keeps vertices_ within MaxVertices. With 19,000 vertices used, a
    // request for 1001 is cut to 1000.
    const size_t left = MaxVertices - vertices_;
    return std::min<size_t>(count, left);
  }

  float DecodeCoordinate() {
    const uint8_t code = in_.U8();
    if (code < CoordRaw)
      return GridCoordinate(code);
    if (code == CoordRaw)
      return in_.F32();
    return std::bit_cast<float>(SpecialCoordinateBits[code - CoordSpecial]);
  }

  Vector3f DecodeVector() {
    const float x = DecodeCoordinate();
    const float y = DecodeCoordinate();
    return {x, y, DecodeCoordinate()};
  }

  std::vector<std::vector<int32_t>> DecodeFaces(int32_t vertexCount) {
    const uint8_t code = in_.U8();
    if (code == 0)
      return DefaultFaces(vertexCount);
    // Code 8 also has low bits 0 but gives no faces at all, unlike code 0, which gives the default
    // pair.
    const size_t faceCount = code == FacesWide ? in_.U16() : code & 7;
    std::vector<std::vector<int32_t>> faces(faceCount);
    size_t cornersLeft = MaxCorners - corners_;
    for (size_t f = 0; f < faceCount; ++f) {
      // This length is not cut to the room left, as that would break the guarantee. If the two
      // faces don't fit, Add rejects the whole node and decoding stops.
      size_t length = size_t(vertexCount); // the host's guarantee for a section's two faces
      if (faceCount != 2) {
        const uint8_t lengthCode = in_.U8();
        length = std::min<size_t>(lengthCode == LengthWide ? in_.U16() : lengthCode, cornersLeft);
      }
      // Two uncut faces can ask for more than is left; the min stops the unsigned subtraction from
      // wrapping.
      cornersLeft -= std::min(length, cornersLeft);
      faces[f].resize(length);
      for (size_t i = 0; i < length; ++i)
        faces[f][i] = DecodeEntry(vertexCount, int32_t(i), f % 2 == 1);
    }
    return faces;
  }

  int32_t DecodeEntry(int32_t vertexCount, int32_t position, bool oddFace) {
    const int32_t mirror = vertexCount - 1 - position;
    // Tested before reading, since U8 would give 0 and turn every missing entry into index 0. With
    // 4 vertices, an even face becomes 0 1 2 3 and an odd one 3 2 1 0.
    if (in_.AtEnd())
      return oddFace ? mirror : position;
    const uint8_t code = in_.U8();
    if (code < EntryMinusOne)
      return code;
    switch (code) {
    case EntryMinusOne:
      return -1;
    case EntryVertexCount:
      return vertexCount;
    case EntryIntMax:
      return INT32_MAX;
    case EntryIntMin:
      return INT32_MIN;
    case EntryMirrorPosition:
      return mirror;
    case EntryRaw:
      return in_.I32();
    default:
      return position;
    }
  }

  Transform3f DecodeTransform() {
    Transform3f transform = refhost::IdentityTransform();
    switch (TransformMode(in_.U8() & 3)) {
    case TransformIdentity:
      break;
    case TransformTurn: {
      const float angle = TurnAngle(in_.U8());
      transform.m[0][0] = std::cos(angle);
      transform.m[0][1] = -std::sin(angle);
      transform.m[1][0] = std::sin(angle);
      transform.m[1][1] = std::cos(angle);
      // A turn is followed by the same three translation coordinates, stored in the last column.
      [[fallthrough]];
    }
    case TransformTranslation:
      for (int row = 0; row < 3; ++row)
        transform.m[row][3] = DecodeCoordinate();
      break;
    case TransformFull:
      for (auto& row : transform.m)
        for (float& value : row)
          value = DecodeCoordinate();
      break;
    }
    return transform;
  }

  refhost::Axes DecodeAxes() {
    refhost::Axes axes;
    switch (AxesMode(in_.U8() & 3)) {
    case AxesIdentity:
      break;
    case AxesPosition:
      axes.position = DecodeVector();
      break;
    case AxesTurn: {
      const float angle = TurnAngle(in_.U8());
      // Byte 64 is a quarter turn: X becomes about (0, 1, 0) and Y about (-1, 0, 0). Both stay
      // perpendicular to the untouched Z.
      axes.orientation[0] = {std::cos(angle), std::sin(angle), 0};
      axes.orientation[1] = {-std::sin(angle), std::cos(angle), 0};
      break;
    }
    case AxesFull:
      axes.position = DecodeVector();
      for (Vector3f& axis : axes.orientation)
        axis = DecodeVector();
      break;
    }
    return axes;
  }

  refhost::NodeDescription MakeNode(refhost::NodeKind kind) {
    refhost::NodeDescription node;
    node.kind = kind;
    // The name carries the index the node will get, which holds only if it is added before another
    // node is.
    node.name = NextName();
    node.parent = CurrentParent();
    return node;
  }

  std::string NextName() const { return "N" + std::to_string(scene_.nodes.size()); }
  int CurrentParent() const { return open_.empty() ? -1 : open_.back(); }

  // All or nothing: a node that breaks a limit leaves the scene and the totals unchanged.
  // Comparing with the room left, rather than adding first, avoids overflow.
  bool Add(refhost::NodeDescription node) {
    const size_t corners = CornerCount(node);
    if (scene_.nodes.size() >= MaxNodes || node.vertices.size() > MaxVertices - vertices_ ||
        corners > MaxCorners - corners_)
      return false;
    // The totals are updated before the move below, which may empty the node's vertices.
    vertices_ += node.vertices.size();
    corners_ += corners;
    scene_.nodes.push_back(std::move(node));
    return true;
  }

  bool AddLeaf(refhost::NodeDescription node) {
    if (!Add(std::move(node)))
      return false;
    // Only polyhedra and other objects come through here, so a repeat never copies a group. An
    // index stays valid when the node list grows.
    lastLeaf_ = int(scene_.nodes.size()) - 1;
    return true;
  }

  ByteReader in_;
  refhost::SceneDescription scene_;
  std::vector<int> open_; // the groups that new nodes go into, innermost last
  int lastLeaf_ = -1;
  size_t vertices_ = 0;
  size_t corners_ = 0;
};

} // namespace

// A fresh decoder per call keeps calls independent. Empty input gives an empty scene with nothing
// selected and no flags set.
FuzzCase DecodeFuzzCase(std::span<const uint8_t> bytes) {
  return SceneDecoder(bytes).Decode();
}

} // namespace skinfuzz
