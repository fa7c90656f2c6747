// FuzzCaseEncoder.cpp - a scene to the bytes that decode back to it; the format is described in
// FuzzCaseCodec.h.
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tests/support/FuzzCaseCodec.h"
#include "tests/support/FuzzCaseFormat.h"

namespace skinfuzz {

namespace {

using namespace format;

// Collects output bytes with the low byte first, whatever the byte order of the machine: the wider
// writers split a value and pass the low half down first, so U32(0x01020304) appends 04 03 02 01.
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
  // Moves the buffer out, so a writer is good for one result.
  std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
  std::vector<uint8_t> bytes_;
};

// Compares representations, not values: 0 and -0 differ, and a NaN equals a NaN of the same bits.
// Float == would get both wrong for an exact round trip.
bool SameBits(const void* a, const void* b, size_t size) {
  return std::memcmp(a, b, size) == 0;
}

// Writes a header and then one operation per node, with closing operations between them where the
// depth drops. What the format cannot hold throws std::invalid_argument, and the bytes written so
// far are lost with the encoder. Encode empties out_ at its end, so each scene needs a new
// encoder.
class SceneEncoder {
public:
  std::vector<uint8_t> Encode(const FuzzCase& fuzzCase) {
    const refhost::SceneDescription& scene = fuzzCase.scene;
    if (scene.nodes.size() > MaxNodes)
      throw std::invalid_argument("the scene has more than " + std::to_string(MaxNodes) + " nodes");
    if (fuzzCase.failAllocation > UINT16_MAX)
      throw std::invalid_argument("the allocation to fail is beyond 65535");
    out_.U8(uint8_t((fuzzCase.applyAxesRotation ? FlagAxesRotation : 0) |
                    (fuzzCase.failAllAfter ? FlagFailAllAfter : 0) |
                    (fuzzCase.failCylinder ? FlagFailCylinder : 0) |
                    (fuzzCase.messageBoxThrows ? FlagMessageBoxThrows : 0)));
    // The two top byte values are taken as markers: 253 is written as FD, but 254 as FE FE 00 00
    // 00.
    if (scene.selection < 0) {
      out_.U8(SelectNothing);
    } else if (scene.selection < SelectWide) {
      out_.U8(uint8_t(scene.selection));
    } else {
      out_.U8(SelectWide);
      out_.U32(uint32_t(scene.selection));
    }
    out_.U16(uint16_t(fuzzCase.failAllocation));

    // Indices of the groups still open, innermost last. A group goes in after its own operation,
    // so the nodes after it can name it as parent.
    std::vector<int> open;
    size_t vertices = 0;
    size_t corners = 0;
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
      const refhost::NodeDescription& node = scene.nodes[i];
      // Closing comes before the node's own operation, because a node belongs to whichever group
      // is innermost when it is read.
      CloseUntil(open, node.parent, i);
      // Both totals run over the whole scene. The vertex limit also guarantees that a single
      // polyhedron's count fits the 16 bits of EncodeCount.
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
    // Groups still open here get no closing operation; the bytes end with the last node.
    return out_.Take();
  }

private:
  // Closes groups until `parent` is the innermost open one; a parent that is not open means the
  // scene is not in depth-first order.
  void CloseUntil(std::vector<int>& open, int parent, size_t node) {
    // A node without a parent needs one byte, however many groups are open, and none when no group
    // is.
    if (parent < 0) {
      if (!open.empty())
        out_.U8(OpCloseAll);
      open.clear();
      return;
    }
    // Without this test the loop below would empty the stack and then call back() on it. Since the
    // stack holds groups alone, a parent of another kind is refused too.
    if (std::find(open.begin(), open.end(), parent) == open.end())
      throw std::invalid_argument("node " + std::to_string(node) + " does not follow its group depth first");
    // With groups 0, 2 and 5 open, a node of parent 0 writes two closings and leaves 0 open.
    while (open.back() != parent) {
      out_.U8(OpCloseGroup);
      open.pop_back();
    }
  }

  void EncodePolyhedron(const refhost::NodeDescription& node) {
    out_.U8(OpPolyhedron);
    const size_t count = node.vertices.size();
    // The count goes ahead of the faces, whose default form and two-face form both depend on it.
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
      // The operation sits in the low three bits and the table index in the five above: index 2
      // gives 4 | 2 << 3 = 0x14. Index 31 is taken by OtherRaw.
      out_.U8(uint8_t(OpOther | (known - std::begin(OtherTypes)) << 3));
    } else {
      out_.U8(uint8_t(OpOther | OtherRaw << 3));
      out_.I32(type);
    }
  }

  void EncodeCount(size_t count) {
    static_assert(MaxVertices <= UINT16_MAX, "every count the encoder meets fits 16 bits");
    // 239 is the last count that fits one byte; 300 becomes F0 2C 01.
    if (count < CountU16) {
      out_.U8(uint8_t(count));
    } else {
      out_.U8(CountU16);
      out_.U16(uint16_t(count));
    }
  }

  void EncodeCoordinate(float value) {
    // Grid values are multiples of 1/8 from -15 to 14.875, with signs interleaved: 1.5 is 12 steps
    // and code 24, -1.5 is code 23. The ends give 239 and 238, just below CoordRaw. NaN and
    // infinity fail the range test, which also keeps them away from the conversion to int.
    const float steps = value * 8.0f;
    if (steps >= -120.0f && steps <= 119.0f && steps == std::trunc(steps)) {
      const int k = int(steps);
      const uint8_t code = uint8_t(k >= 0 ? 2 * k : -2 * k - 1);
      const float decoded = GridCoordinate(code);
      if (SameBits(&decoded, &value, sizeof value)) { // -0 is no grid value
        out_.U8(code);
        return;
      }
    }
    // Searching by bits lets -0 and a particular NaN match exactly, which a search by float value
    // could not do.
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
    // For three vertices the default is {0,1,2} and {2,1,0}; faces equal to it cost a single 0
    // byte.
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
      // Two faces carry no length bytes, as each has one entry per vertex; another length could
      // not be expressed and is refused.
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
        // Bytes from F0 up are codes, so 239 is written as EF but 240 as F6 F0 00 00 00. Negative
        // entries take the five-byte form as well, -1 included.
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
    // An identity with the translation column copied in: if it matches bit for bit, three
    // coordinates say everything. A single -0 among the other elements leads to the full form, and
    // so does a rotation.
    Transform3f translated = identity;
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
    // Default-constructed axes serve as the reference for the short forms.
    const refhost::Axes identity;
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

std::vector<uint8_t> EncodeFuzzCase(const FuzzCase& fuzzCase) {
  return SceneEncoder().Encode(fuzzCase);
}

} // namespace skinfuzz
