// SectionMeasures.cpp - one section measured: ring face, ring, shape and the start vertex rule.
#include "tools/SectionMeasures.h"

#include <cmath>

#include "refhost/RefHost.h"
#include "skin/SkinCommand.h"
#include "tools/Counted.h"

namespace tsxskin::audit {

namespace {

// Turns one walk entry into a SectionAudit. AuditSection fills the record in steps that build on
// each other: counts and refusal reasons, ring face, ring, shape measures, start vertex. A section
// with problems is still measured as long as its ring can be read, but the start rule is explained
// only when no problem was found before it. The ring face follows the sign of the two normals' z,
// and stays -1 when the host gives fewer than two faces.
RingFaceChoice ChooseRingFace(TsxHandle polyhedron) {
  RingFaceChoice choice;
  FaceRecord** faces = tsxPolyhGetFaceptrArray(polyhedron);
  if (!faces || !faces[0] || !faces[1])
    return choice;
  bool up[2];
  for (int face = 0; face < 2; ++face) {
    Vector3f normal = {0, 0, 0};
    tsxPolyhGetFaceNormal(polyhedron, faces[face], &normal);
    choice.normalZ[face] = normal.z;
    // Strictly greater, so a z of 0 or a NaN does not count as up: z values of 0 and -1 keep face
    // 0.
    up[face] = normal.z > 0.0f;
  }
  if (up[0] && up[1])
    choice = {1, {choice.normalZ[0], choice.normalZ[1]}, "both normals point to +z; the later face wins"};
  else if (up[1])
    choice = {1, {choice.normalZ[0], choice.normalZ[1]}, "only its normal points to +z"};
  else if (up[0])
    choice = {0, {choice.normalZ[0], choice.normalZ[1]}, "only its normal points to +z"};
  else
    choice = {0, {choice.normalZ[0], choice.normalZ[1]}, "neither normal points to +z, so face 0 is kept"};
  return choice;
}

// The ring in the order of `face`: one corner per section vertex. Empty when a corner names no vertex.
std::vector<Vector3f> ReadRing(const refhost::PolyhedronView& view, const std::vector<int32_t>& face,
                               int count) {
  std::vector<Vector3f> ring;
  for (int i = 0; i < count; ++i) {
    // One bad corner discards the whole ring, so the caller sees either count points or none. A
    // face of 3 corners with a count of 4 fails at i = 3; corners past count are not looked at.
    if (i >= int(face.size()) || face[size_t(i)] < 0 || face[size_t(i)] >= int(view.vertices.size()))
      return {};
    ring.push_back(view.vertices[size_t(face[size_t(i)])]);
  }
  return ring;
}

void MeasureRing(SectionAudit& s) {
  const Ring local = ToRing(s.ring);
  s.localNormal = NewellNormal(local);
  s.area = s.localNormal.norm() / 2;
  s.planarity = PlaneDeviation(local);
  const double z = s.localNormal.z(), length = s.localNormal.norm();
  // The zero test is needed because 0 < 0 is false, and a ring without area would otherwise pass
  // as Clockwise. The tolerance scales with the length, so the size of the ring does not matter. A
  // normal of (0, 0, -8) gives area 4 and Clockwise.
  s.winding = length == 0 || std::abs(z) < 1e-9 * length ? Winding::EdgeOn
              : z > 0                                    ? Winding::CounterClockwise
                                                         : Winding::Clockwise;
  s.worldRing = TransformRing(local, s.transform);
}

void ExplainStart(SectionAudit& s, const refhost::PolyhedronView& view, bool applyAxesRotation) {
  std::vector<Vector3f> chooseOn = s.ring;
  Vector3f reference = skin::RingReferencePoint;
  // The turn's angle is a key too: like the vertices' keys it can fail to convert (a NaN angle).
  try {
    if (applyAxesRotation) {
      TurnedRing turned = TurnRingAgainstAxes(s.ring, s.transform, view.axes.orientation);
      if (turned.zAxisChanged) {
        s.problems.push_back("has a vertex transform that turns its Z axis away from its axes' Z direction");
        return;
      }
      s.axesYAngle = turned.yAngle;
      chooseOn = std::move(turned.ring);
      reference = turned.reference;
    }
    s.start = ExplainStartVertex(chooseOn, reference);
  } catch (const skin::EConvertError& failure) {
    // With the option on, a throw from the rule leaves axesYAngle set and start empty; a throw
    // from the turn leaves both empty.
    s.problems.push_back(std::string("has a key that does not fit 32 bits: ") + failure.what());
  }
}

} // namespace

SectionAudit AuditSection(const WalkEntry& entry, int index, int firstVertexCount, bool applyAxesRotation) {
  SectionAudit s;
  s.index = index;
  s.handle = entry.handle;
  s.name = entry.name;
  s.path = entry.path;
  s.vertexCount = tsxPolyhGetNbrVxs(entry.handle);
  s.faceCount = tsxPolyhGetNbrFaces(entry.handle);
  const refhost::PolyhedronView view = refhost::ViewPolyhedron(entry.handle);
  s.transform = view.transform;

  const bool countFits = s.vertexCount >= 1 && s.vertexCount <= skin::MaxRingVertices;
  if (index >= skin::MaxSections)
    s.problems.push_back(
        Format("is section %d; the command holds %d sections at most", index + 1, skin::MaxSections));
  // At most one reason about the vertex count is given: a section with 0 vertices after a first
  // one with 5 is reported as differing, not as out of range.
  if (index > 0 && s.vertexCount != firstVertexCount)
    s.problems.push_back(
        Format("has %d vertices; the first section has %d", s.vertexCount, firstVertexCount));
  else if (!countFits)
    s.problems.push_back(
        Format("has %d vertices; a ring holds 1 to %d", s.vertexCount, skin::MaxRingVertices));
  if (s.faceCount != 2)
    s.problems.push_back("has " + Counted(s.faceCount, "face", "faces") + "; a section has exactly two");
  else
    s.ringFace = ChooseRingFace(entry.handle);

  // Without a ring face the first face still shows where the section lies.
  const int face = s.ringFace.face >= 0 ? s.ringFace.face : 0;
  if (countFits && size_t(face) < view.faces.size())
    s.ring = ReadRing(view, view.faces[size_t(face)], s.vertexCount);
  if (s.ring.empty()) {
    if (s.ringFace.face >= 0 && countFits) // a ring too large is not read, whatever its face names
      s.problems.push_back("has a ring face that does not name one vertex of it per corner");
    return s;
  }
  MeasureRing(s);
  // ExplainStart can add a problem of its own, so the list is final only after this call.
  if (s.problems.empty())
    ExplainStart(s, view, applyAxesRotation);
  return s;
}

} // namespace tsxskin::audit
