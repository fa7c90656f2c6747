// FuzzCaseCodec.cpp - bytes to scenes and back; the format is described in FuzzCaseCodec.h.
#include "tests/support/FuzzCaseCodec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>

namespace skinfuzz {

namespace {

// The low three bits of a node's first byte pick the operation and the upper five are its
// parameter p. The eight values use up the three bits, so no byte is an unknown operation. The
// encoder writes polyhedra, groups, closings and other objects; rings, repeats and nests are
// shorthand that it spells out node by node.
enum Op : uint8_t {
  OpPolyhedron = 0,
  OpRingPolyhedron = 1,
  OpOpenGroup = 2,
  OpCloseGroup = 3,
  OpOther = 4,
  OpRepeat = 5,
  OpNest = 6,
  OpCloseAll = 7,
};

constexpr uint8_t FlagAxesRotation = 1;
constexpr uint8_t FlagFailAllAfter = 2;
constexpr uint8_t FlagFailCylinder = 4;
constexpr uint8_t FlagMessageBoxThrows = 8;

// Codes at the top of a byte's range switch to another form, and smaller bytes carry the value
// itself. A count of 200 is the single byte 200, while 240 collides with CountU16 and takes three
// bytes: 0xF0, 0xF0, 0x00. Codes from CountSpecial and CoordSpecial upwards are table indices, so
// SpecialCounts must cover 14 codes and SpecialCoordinateBits 15.
constexpr uint8_t SelectNothing = 0xFF;
constexpr uint8_t SelectWide = 0xFE;
constexpr uint8_t CountU16 = 0xF0;
constexpr uint8_t CountU32 = 0xF1;
constexpr uint8_t CountSpecial = 0xF2;
constexpr uint8_t CoordRaw = 0xF0;
constexpr uint8_t CoordSpecial = 0xF1;
constexpr uint8_t FacesWide = 0xFF;
constexpr uint8_t LengthWide = 0xFF;
constexpr uint8_t OtherRaw = 31;

// Codes for a face entry; smaller bytes are the entry itself. Bytes from 0xF7 up have no name and
// decode like EntryOwnPosition.
enum EntryCode : uint8_t {
  EntryMinusOne = 0xF0,
  EntryVertexCount = 0xF1,
  EntryIntMax = 0xF2,
  EntryIntMin = 0xF3,
  EntryOwnPosition = 0xF4,
  EntryMirrorPosition = 0xF5,
  EntryRaw = 0xF6,
};

enum TransformMode : uint8_t {
  TransformIdentity = 0,
  TransformTranslation = 1,
  TransformTurn = 2,
  TransformFull = 3
};
enum AxesMode : uint8_t { AxesIdentity = 0, AxesPosition = 1, AxesTurn = 2, AxesFull = 3 };

// Reads little-endian numbers and gives zeros past the end, so that a cut-off or empty input still
// decodes. It keeps a view of the bytes, which must outlive it.
class ByteReader {
public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool AtEnd() const { return next_ >= bytes_.size(); }
  uint8_t U8() { return AtEnd() ? 0 : bytes_[next_++]; }
  uint16_t U16() {
    // The low byte is read in a statement of its own because C++ does not fix the order in which
    // the two operands of | are evaluated.
    const uint16_t low = U8();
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

// Even codes count up and odd codes down in steps of 1/8: 0, 1, 2, 3 give 0, -0.125, 0.125, -0.25.
// The codes below CoordRaw reach from -15 (code 239) to 14.875 (code 238).
float GridCoordinate(uint8_t code) {
  const int steps = code % 2 == 0 ? code / 2 : -(code + 1) / 2;
  return float(steps) / 8.0f;
}

// The faces a polyhedron gets when none are given: the ring, and the ring reversed.
std::vector<std::vector<int32_t>> DefaultFaces(int32_t vertexCount) {
  // Four vertices give {0, 1, 2, 3} and {3, 2, 1, 0}; no vertices give two empty faces.
  std::vector<int32_t> ring(size_t(std::max(vertexCount, 0)));
  for (int32_t i = 0; i < vertexCount; ++i)
    ring[size_t(i)] = i;
  return {ring, std::vector<int32_t>(ring.rbegin(), ring.rend())};
}

size_t CornerCount(const refhost::NodeSpec& node) {
  size_t corners = 0;
  for (const std::vector<int32_t>& face : node.faces)
    corners += face.size();
  return corners;
}

float TurnAngle(uint8_t code) {
  return float(2.0 * std::numbers::pi * code / 256.0);
}

// Turns bytes into a scene by running operations on a little state: the stack of open groups, the
// last leaf, and running totals of vertices and corners that Add holds to the limits. A decoder is
// good for a single Decode, which moves the scene out.
class SceneDecoder {
public:
  explicit SceneDecoder(std::span<const uint8_t> bytes) : in_(bytes) {}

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

    while (!in_.AtEnd() && DecodeNode()) {
    }

    // Worked out after the nodes, because it needs their number. The remainder keeps the index
    // inside the scene: 7 with five nodes selects node 2.
    scene_.selection = selectionCode == SelectNothing || scene_.nodes.empty()
                           ? -1
                           : int(selection % uint32_t(scene_.nodes.size()));
    decoded.scene = std::move(scene_);
    return decoded;
  }

private:
  // False when the scene is full and decoding stops.
  bool DecodeNode() {
    const uint8_t op = in_.U8();
    const int p = op >> 3;
    switch (Op(op & 7)) {
    case OpPolyhedron:
      return AddLeaf(DecodePolyhedron());
    case OpRingPolyhedron:
      return AddLeaf(DecodeRingPolyhedron());
    case OpOpenGroup: {
      refhost::NodeSpec group = MakeNode(refhost::NodeKind::Group);
      group.axes = DecodeAxes();
      if (!Add(std::move(group)))
        return false;
      open_.push_back(int(scene_.nodes.size()) - 1);
      return true;
    }
    case OpCloseGroup:
      if (!open_.empty())
        open_.pop_back();
      return true;
    case OpOther: {
      refhost::NodeSpec other = MakeNode(refhost::NodeKind::Other);
      other.otherType = p < OtherRaw ? OtherTypes[p] : in_.I32();
      if (other.otherType == ObjTypePolyhedron || other.otherType == ObjTypeGroup)
        other.otherType = 0; // a polyhedron or a group always carries its data
      return AddLeaf(std::move(other));
    }
    case OpRepeat: {
      // Read even when there is no leaf to repeat, because p = 31 brings two more bytes that must
      // not be taken for the next operation.
      const int times = Multitude(p);
      if (lastLeaf_ < 0)
        return true;
      for (int i = 0; i < times; ++i) {
        // A copy by value, as Add may reallocate the node list. Parent and name are set anew, so
        // the copy goes into the group open now, which need not be the leaf's own.
        refhost::NodeSpec copy = scene_.nodes[size_t(lastLeaf_)];
        copy.parent = CurrentParent();
        copy.name = NextName();
        if (!Add(std::move(copy)))
          return false;
      }
      return true;
    }
    case OpNest: {
      // Opens one group inside the other with default axes, and leaves them open for the nodes
      // that follow.
      const int depth = Multitude(p);
      for (int i = 0; i < depth; ++i) {
        if (!Add(MakeNode(refhost::NodeKind::Group)))
          return false;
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

  refhost::NodeSpec DecodePolyhedron() {
    refhost::NodeSpec polyhedron = MakeNode(refhost::NodeKind::Polyhedron);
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

  refhost::NodeSpec DecodeRingPolyhedron() {
    refhost::NodeSpec polyhedron = MakeNode(refhost::NodeKind::Polyhedron);
    const size_t count = DecodeCount();
    const double radius = DecodeCoordinate();
    const double phase = in_.U8() / 256.0;
    const float z = DecodeCoordinate();
    polyhedron.vertices.resize(count);
    for (size_t i = 0; i < count; ++i) {
      // `phase` is a fraction of a turn: with 64 / 256 and four vertices the first one lies at 90
      // degrees. With no vertices the loop does not run, so nothing is divided by zero.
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
    // Cannot wrap below zero, since Add refuses nodes that would take vertices_ past MaxVertices.
    // A count beyond the room left is cut to it rather than ending the decoding.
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
    const size_t faceCount = code == FacesWide ? in_.U16() : code & 7;
    std::vector<std::vector<int32_t>> faces(faceCount);
    size_t cornersLeft = MaxCorners - corners_;
    for (size_t f = 0; f < faceCount; ++f) {
      size_t length = size_t(vertexCount); // the host's guarantee for a section's two faces
      // With two faces the input has no length bytes. EncodeFaces follows the same rule; if the
      // two disagreed, the decoder would lose its place in the bytes.
      if (faceCount != 2) {
        const uint8_t lengthCode = in_.U8();
        length = std::min<size_t>(lengthCode == LengthWide ? in_.U16() : lengthCode, cornersLeft);
      }
      // The length of two faces is not cut, so it can exceed what is left; the subtraction stops
      // at zero, and Add then turns the node down.
      cornersLeft -= std::min(length, cornersLeft);
      faces[f].resize(length);
      for (size_t i = 0; i < length; ++i)
        faces[f][i] = DecodeEntry(vertexCount, int32_t(i), f % 2 == 1);
    }
    return faces;
  }

  int32_t DecodeEntry(int32_t vertexCount, int32_t position, bool oddFace) {
    const int32_t mirror = vertexCount - 1 - position;
    // Past the end the entries become those of the default faces: the position itself in even
    // faces and, for four vertices, 3, 2, 1, 0 in odd ones.
    if (in_.AtEnd())
      return oddFace ? mirror : position;
    const uint8_t code = in_.U8();
    // Taken as it is, also when it lies beyond the polyhedron's last vertex.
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
    // The turn fills the upper left 2 x 2 part and then falls through to read a translation as
    // well.
    case TransformTurn: {
      const float angle = TurnAngle(in_.U8());
      transform.m[0][0] = std::cos(angle);
      transform.m[0][1] = -std::sin(angle);
      transform.m[1][0] = std::sin(angle);
      transform.m[1][1] = std::cos(angle);
      [[fallthrough]];
    }
    case TransformTranslation:
      for (int row = 0; row < 3; ++row)
        transform.m[row][3] = DecodeCoordinate();
      break;
    case TransformFull:
      // Twelve coordinates, row by row, with no check that they form a rotation or can be
      // inverted.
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

  // Has to be called before the node is added, because the name comes from the present number of
  // nodes.
  refhost::NodeSpec MakeNode(refhost::NodeKind kind) {
    refhost::NodeSpec node;
    node.kind = kind;
    node.name = NextName();
    node.parent = CurrentParent();
    return node;
  }

  std::string NextName() const { return "N" + std::to_string(scene_.nodes.size()); }
  int CurrentParent() const { return open_.empty() ? -1 : open_.back(); }

  // Takes the node with its data or leaves the scene unchanged. The sizes are compared with the
  // room left instead of being added to the totals first, so the comparison cannot overflow. A
  // false return ends the decoding in Decode.
  bool Add(refhost::NodeSpec node) {
    const size_t corners = CornerCount(node);
    if (scene_.nodes.size() >= MaxNodes || node.vertices.size() > MaxVertices - vertices_ ||
        corners > MaxCorners - corners_)
      return false;
    vertices_ += node.vertices.size();
    corners_ += corners;
    scene_.nodes.push_back(std::move(node));
    return true;
  }

  bool AddLeaf(refhost::NodeSpec node) {
    if (!Add(std::move(node)))
      return false;
    lastLeaf_ = int(scene_.nodes.size()) - 1;
    return true;
  }

  ByteReader in_;
  refhost::SceneSpec scene_;
  std::vector<int> open_; // the groups that new nodes go into, innermost last
  int lastLeaf_ = -1;
  size_t vertices_ = 0;
  size_t corners_ = 0;
};

class ByteWriter {
public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void U16(uint16_t value) {
    U8(uint8_t(value));
    U8(uint8_t(value >> 8));
  }
  void U32(uint32_t value) {
    U16(uint16_t(value));
    U16(uint16_t(value >> 16));
  }
  void I32(int32_t value) { U32(std::bit_cast<uint32_t>(value)); }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
  std::vector<uint8_t> bytes_;
};

// Compares bytes, not values, so 0 and -0 differ and a NaN equals its own bit pattern.
bool SameBits(const void* a, const void* b, size_t size) {
  return std::memcmp(a, b, size) == 0;
}

// Writes a scene in the form SceneDecoder reads: the header, then the nodes in list order with
// closing operations between them. Node names are not written, as the decoder makes them from the
// position. Sizes beyond the format's limits raise std::invalid_argument.
class SceneEncoder {
public:
  std::vector<uint8_t> Encode(const FuzzCase& fuzzCase) {
    const refhost::SceneSpec& scene = fuzzCase.scene;
    if (scene.nodes.size() > MaxNodes)
      throw std::invalid_argument("the scene has more than " + std::to_string(MaxNodes) + " nodes");
    if (fuzzCase.failAllocation > UINT16_MAX)
      throw std::invalid_argument("the allocation to fail is beyond 65535");
    out_.U8(uint8_t((fuzzCase.applyAxesRotation ? FlagAxesRotation : 0) |
                    (fuzzCase.failAllAfter ? FlagFailAllAfter : 0) |
                    (fuzzCase.failCylinder ? FlagFailCylinder : 0) |
                    (fuzzCase.messageBoxThrows ? FlagMessageBoxThrows : 0)));
    // 0 to 253 fit the byte; 254 and up take the wide form, since 0xFE and 0xFF have meanings of
    // their own.
    if (scene.selection < 0) {
      out_.U8(SelectNothing);
    } else if (scene.selection < SelectWide) {
      out_.U8(uint8_t(scene.selection));
    } else {
      out_.U8(SelectWide);
      out_.U32(uint32_t(scene.selection));
    }
    out_.U16(uint16_t(fuzzCase.failAllocation));

    // Mirrors the decoder's stack of open groups, so that the parent a node gets there is the one
    // it has here.
    std::vector<int> open;
    size_t vertices = 0;
    size_t corners = 0;
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
      const refhost::NodeSpec& node = scene.nodes[i];
      CloseUntil(open, node.parent, i);
      vertices += node.vertices.size();
      corners += CornerCount(node);
      if (vertices > MaxVertices || corners > MaxCorners)
        throw std::invalid_argument("the scene has more than " + std::to_string(MaxVertices) +
                                    " vertices or " + std::to_string(MaxCorners) + " face entries");
      switch (node.kind) {
      case refhost::NodeKind::Group:
        out_.U8(OpOpenGroup);
        EncodeAxes(node.axes);
        open.push_back(int(i));
        break;
      case refhost::NodeKind::Polyhedron:
        EncodePolyhedron(node);
        break;
      case refhost::NodeKind::Other:
        EncodeOther(node.otherType);
        break;
      }
    }
    return out_.Take();
  }

private:
  // Closes groups until `parent` is the innermost open one; a parent that is not open means the
  // scene is not in depth-first order.
  void CloseUntil(std::vector<int>& open, int parent, size_t node) {
    if (parent < 0) {
      if (!open.empty())
        out_.U8(OpCloseAll);
      open.clear();
      return;
    }
    // Checked before closing anything, because the loop below relies on finding the parent. With
    // groups 0, 1 and 4 open and parent 1, it closes just 4.
    if (std::find(open.begin(), open.end(), parent) == open.end())
      throw std::invalid_argument("node " + std::to_string(node) + " does not follow its group depth first");
    while (open.back() != parent) {
      out_.U8(OpCloseGroup);
      open.pop_back();
    }
  }

  // The fields go out in the order DecodePolyhedron reads them, with the count ahead of the faces
  // because their default form and mirrored entries depend on it.
  void EncodePolyhedron(const refhost::NodeSpec& node) {
    out_.U8(OpPolyhedron);
    const size_t count = node.vertices.size();
    EncodeCount(count);
    for (const Vector3f& vertex : node.vertices)
      EncodeVector(vertex);
    EncodeFaces(node.faces, count);
    EncodeTransform(node.transform);
    EncodeAxes(node.axes);
  }

  void EncodeOther(int32_t type) {
    if (type == ObjTypePolyhedron || type == ObjTypeGroup)
      throw std::invalid_argument("an other object with the type code of a polyhedron or a group");
    const auto known = std::find(std::begin(OtherTypes), std::end(OtherTypes), type);
    if (known != std::end(OtherTypes)) {
      // Index 2 becomes 4 | 2 << 3 = 20. The index must stay below OtherRaw, which marks the raw
      // form.
      out_.U8(uint8_t(OpOther | (known - std::begin(OtherTypes)) << 3));
    } else {
      out_.U8(uint8_t(OpOther | OtherRaw << 3));
      out_.I32(type);
    }
  }

  void EncodeCount(size_t count) {
    static_assert(MaxVertices <= UINT16_MAX, "every count the encoder meets fits 16 bits");
    if (count < CountU16) {
      out_.U8(uint8_t(count));
    } else {
      out_.U8(CountU16);
      out_.U16(uint16_t(count));
    }
  }

  void EncodeCoordinate(float value) {
    const float steps = value * 8.0f;
    // The range is tested before the conversion to int, which would be undefined for values too
    // large for it; NaN fails the test as well. 1.5 is 12 steps and code 24, -0.125 is -1 step and
    // code 1.
    if (steps >= -120.0f && steps <= 119.0f && steps == std::trunc(steps)) {
      const int k = int(steps);
      const uint8_t code = uint8_t(k >= 0 ? 2 * k : -2 * k - 1);
      const float decoded = GridCoordinate(code);
      if (SameBits(&decoded, &value, sizeof value)) { // -0 is no grid value
        out_.U8(code);
        return;
      }
    }
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const auto special = std::find(std::begin(SpecialCoordinateBits), std::end(SpecialCoordinateBits), bits);
    if (special != std::end(SpecialCoordinateBits)) {
      out_.U8(uint8_t(CoordSpecial + (special - std::begin(SpecialCoordinateBits))));
      return;
    }
    out_.U8(CoordRaw);
    out_.U32(bits);
  }

  void EncodeVector(const Vector3f& v) {
    EncodeCoordinate(v.x);
    EncodeCoordinate(v.y);
    EncodeCoordinate(v.z);
  }

  void EncodeFaces(const std::vector<std::vector<int32_t>>& faces, size_t vertexCount) {
    if (faces == DefaultFaces(int32_t(vertexCount))) {
      out_.U8(0);
      return;
    }
    const size_t faceCount = faces.size();
    if (faceCount >= 1 && faceCount <= 7) {
      out_.U8(uint8_t(faceCount));
    } else if (faceCount == 0) {
      out_.U8(8); // 8 & 7 = 0 faces, told apart from the default
    } else if (faceCount <= UINT16_MAX) {
      out_.U8(FacesWide);
      out_.U16(uint16_t(faceCount));
    } else {
      throw std::invalid_argument("more than 65535 faces");
    }
    for (const std::vector<int32_t>& face : faces) {
      if (faceCount == 2) {
        if (face.size() != vertexCount)
          throw std::invalid_argument("a face of a two-faced polyhedron does not list one entry per vertex");
      } else if (face.size() < LengthWide) {
        out_.U8(uint8_t(face.size()));
      } else if (face.size() <= UINT16_MAX) {
        out_.U8(LengthWide);
        out_.U16(uint16_t(face.size()));
      } else {
        throw std::invalid_argument("a face with more than 65535 entries");
      }
      for (int32_t entry : face) {
        // Other values, negative ones included, take five bytes; the encoder does not use the
        // named codes such as EntryMinusOne.
        if (entry >= 0 && entry < EntryMinusOne) {
          out_.U8(uint8_t(entry));
        } else {
          out_.U8(EntryRaw);
          out_.I32(entry);
        }
      }
    }
  }

  void EncodeTransform(const Transform3f& transform) {
    const Transform3f identity = refhost::IdentityTransform();
    if (SameBits(&transform, &identity, sizeof transform)) {
      out_.U8(TransformIdentity);
      return;
    }
    Transform3f translated = identity;
    // Puts the offsets into an identity; if that matches bit for bit, the three offsets are
    // enough. A turned transform goes out as twelve values, since the encoder does not look for an
    // angle code.
    for (int row = 0; row < 3; ++row)
      translated.m[row][3] = transform.m[row][3];
    if (SameBits(&transform, &translated, sizeof transform)) {
      out_.U8(TransformTranslation);
      for (int row = 0; row < 3; ++row)
        EncodeCoordinate(transform.m[row][3]);
      return;
    }
    out_.U8(TransformFull);
    for (const auto& row : transform.m)
      for (float value : row)
        EncodeCoordinate(value);
  }

  void EncodeAxes(const refhost::Axes& axes) {
    const refhost::Axes identity;
    // The orientation decides first: if it is the default, at most a position is needed. Otherwise
    // twelve coordinates follow, position first.
    const bool sameOrientation = SameBits(axes.orientation, identity.orientation, sizeof axes.orientation);
    if (sameOrientation && SameBits(&axes.position, &identity.position, sizeof axes.position)) {
      out_.U8(AxesIdentity);
    } else if (sameOrientation) {
      out_.U8(AxesPosition);
      EncodeVector(axes.position);
    } else {
      out_.U8(AxesFull);
      EncodeVector(axes.position);
      for (const Vector3f& axis : axes.orientation)
        EncodeVector(axis);
    }
  }

  ByteWriter out_;
};

} // namespace

FuzzCase DecodeFuzzCase(std::span<const uint8_t> bytes) {
  return SceneDecoder(bytes).Decode();
}

// Throws std::invalid_argument when the scene breaks a limit or is not in depth-first order.
std::vector<uint8_t> EncodeFuzzCase(const FuzzCase& fuzzCase) {
  return SceneEncoder().Encode(fuzzCase);
}

} // namespace skinfuzz
