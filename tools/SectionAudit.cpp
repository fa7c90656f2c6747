// SectionAudit.cpp - the real capture and ring mapping, read out, and the measures laid on top.
#include "tools/SectionAudit.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "skin/SkinCommand.h"
#include "tools/Counted.h"

namespace tsxskin {

namespace {

// --- The real command, stopped before it builds ---------------------------------------------------

struct CaptureSnapshot {
  bool seen = false;
  int32_t code = 0;
  std::string message;
  std::vector<int> starts;                  // StartIndex of each counted section
  std::vector<std::vector<Vector3f>> rings; // and its stored ring
};

CaptureSnapshot* CurrentSnapshot = nullptr;

// ReportSkinError shows the message before it releases the sections, so the handler still finds
// every counted record in SectionTable.
void TakeSnapshot(const char* text, skin::SkinMessageKind) {
  CaptureSnapshot& snap = *CurrentSnapshot;
  snap.seen = true;
  const skin::CommandStateView state = skin::CommandState();
  snap.code = state.lastErrorCode;
  snap.message = text;
  for (int n = 0; n < state.sectionCount; ++n) {
    const skin::CapturedSection section = skin::CapturedSectionAt(n);
    snap.starts.push_back(section.startIndex);
    snap.rings.emplace_back(section.ring, section.ring + state.ringVertexCount);
  }
}

// Runs the Skin command with the host refusing the cylinder: the walk and every capture run exactly
// as they will, and the cylinder's refusal is the first report after the last capture.
CaptureSnapshot RunCaptureOnly(bool applyAxesRotation, std::optional<std::string>& conversionFailure) {
  CaptureSnapshot snap;
  CurrentSnapshot = &snap;
  refhost::FailCylinder(true);
  skin::SetSkinMessageHandler(&TakeSnapshot);
  try {
    skin::BuildSkin(applyAxesRotation);
  } catch (const skin::EConvertError& failure) {
    conversionFailure = failure.what();
  }
  skin::SetSkinMessageHandler(nullptr);
  refhost::FailCylinder(false);
  CurrentSnapshot = nullptr;
  return snap;
}

// The start positions of the real ring mapping on the cylinder the command asks for; none when the
// host makes no cylinder. SectionCount and RingVertexCount are still those of the capture.
std::optional<std::vector<int32_t>> RunRingMapping() {
  const skin::CommandStateView state = skin::CommandState();
  const TsxHandle cylinder = tsxCreateCylinder(state.ringVertexCount, state.sectionCount, 1.0f, 1.0f, 1.0f);
  if (cylinder == 0)
    return std::nullopt;
  return skin::MapRingStarts(cylinder);
}

// --- The walk, as the command walks it --------------------------------------------------------------

struct WalkEntry {
  TsxHandle handle = 0;
  std::string name, path;
  int32_t type = 0;
  bool emptyGroup = false;
};

std::vector<WalkEntry> WalkSelection(TsxHandle group) {
  std::vector<WalkEntry> entries;
  struct Level {
    TsxHandle next;
    std::string path;
  };
  std::vector<Level> stack{{tsxGNodeGetFirstChild(group), refhost::NameOf(group)}};
  if (stack.back().next == 0)
    entries.push_back({group, refhost::NameOf(group), refhost::NameOf(group), ObjTypeGroup, true});
  while (!stack.empty()) {
    Level& level = stack.back();
    const TsxHandle node = level.next;
    if (node == 0) {
      stack.pop_back();
      continue;
    }
    level.next = tsxGNodeGetNext(node);
    WalkEntry entry{node, refhost::NameOf(node), level.path + "/" + refhost::NameOf(node),
                    tsxSobjGetType(node)};
    if (entry.type == ObjTypeGroup) {
      const TsxHandle first = tsxGNodeGetFirstChild(node);
      if (first == 0) {
        entry.emptyGroup = true;
        entries.push_back(entry);
      } else {
        stack.push_back({first, entry.path});
      }
      continue;
    }
    entries.push_back(entry);
  }
  return entries;
}

// --- One section --------------------------------------------------------------------------------------

std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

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
      TurnedRing turned = TurnAgainstAxes(s.ring, s.transform, view.axes.orientation);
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
    s.problems.push_back(std::string("has a key that does not fit 32 bits: ") + failure.what());
  }
}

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
    if (s.ringFace.face >= 0)
      s.problems.push_back("has a ring face that does not name one vertex of it per corner");
    return s;
  }
  MeasureRing(s);
  if (s.problems.empty())
    ExplainStart(s, view, applyAxesRotation);
  return s;
}

// --- Pairs and warnings ---------------------------------------------------------------------------

int Modulo(int64_t value, int n) {
  return int(((value % n) + n) % n);
}

PairAudit AuditPair(const SectionAudit& a, const SectionAudit& b, int32_t startPosA, int32_t startPosB) {
  const int n = int(a.worldRing.size());
  PairAudit pair;
  pair.from = a.index;
  pair.to = b.index;
  // Position j of a ring holds section vertex (StartIndex + j - start position) mod R, and the skin's
  // faces join equal positions of consecutive rings.
  pair.chosenShift = Modulo(int64_t(*b.commandStart - startPosB) - (*a.commandStart - startPosA), n);
  pair.chosenDistance = PairDistance(a.worldRing, b.worldRing, pair.chosenShift);
  pair.best = FindBestShift(a.worldRing, b.worldRing);
  pair.twisted = pair.chosenDistance > pair.best.distance * (1 + 1e-6) + 1e-9;
  if (pair.twisted) {
    const int steps = Modulo(int64_t(pair.chosenShift) - pair.best.shift, n);
    pair.twistSteps = steps <= n / 2 ? steps : steps - n;
  }
  const Eigen::Vector3d na = NewellNormal(a.worldRing), nb = NewellNormal(b.worldRing);
  pair.windsAgainst = na.dot(nb) < 0;
  // The skin's faces point outward where the rings run counter-clockwise about the direction in
  // which the walk stacks them.
  const Eigen::Vector3d rise = Centroid(b.worldRing) - Centroid(a.worldRing);
  pair.facesInward = !pair.windsAgainst && (na + nb).dot(rise) < 0;
  return pair;
}

double RingSize(const Ring& ring) {
  const Eigen::Vector3d centre = Centroid(ring);
  double size = 0;
  for (const Eigen::Vector3d& p : ring)
    size = std::max(size, (p - centre).norm());
  return size;
}

void CollectWarnings(SceneAudit& audit) {
  auto warn = [&](const char* kind, int section, std::string text) {
    audit.warnings.push_back({kind, section, std::move(text)});
  };
  if (!audit.outcome.SkinMade()) {
    const std::string what = audit.outcome.conversionFailure
                                 ? "ends with a conversion failure: " + *audit.outcome.conversionFailure
                                 : "reports \"" + audit.outcome.message + "\"";
    warn("error", audit.outcome.offendingSection.value_or(-1),
         "the Skin command " + what + (audit.outcome.stopsAt ? " at " + *audit.outcome.stopsAt : ""));
  }
  for (const SectionAudit& s : audit.sections) {
    for (const std::string& problem : s.problems)
      warn("refused", s.index, s.name + " " + problem);
    if (s.ring.empty())
      continue;
    if (s.area == 0)
      warn("no-area", s.index, s.name + " encloses no area");
    else if (s.planarity > 1e-3 * RingSize(ToRing(s.ring)))
      warn("not-flat", s.index,
           Format("%s is not flat: a vertex lies %.6g from its best-fit plane", s.name.c_str(), s.planarity));
    if (s.start && s.commandStart && *s.commandStart != s.start->start)
      warn("rule-mismatch", s.index,
           Format("%s: the command chose vertex %d, the audit's reading of its rule vertex %d",
                  s.name.c_str(), *s.commandStart, s.start->start));
    if (s.start)
      for (const NearTie& tie : s.start->nearTies) {
        const char* why =
            tie.kind == NearTieKind::AbsX    ? "its |x| key %d is one quantum above %d"
            : tie.kind == NearTieKind::Sign  ? "its |x| key %d equals %d and only the sign of x decided"
            : tie.kind == NearTieKind::Index ? "its distance key %d equals %d; the lower index decided"
                                             : "its distance key %d is within one step of %d";
        warn("near-tie", s.index,
             Format("%s: vertex %d nearly won the start against vertex %d: ", s.name.c_str(), tie.vertex,
                    s.start->start) +
                 Format(why, tie.key, tie.winnerKey));
      }
  }
  for (const PairAudit& pair : audit.pairs) {
    const std::string names =
        audit.sections[size_t(pair.from)].name + " -> " + audit.sections[size_t(pair.to)].name;
    if (pair.twisted)
      warn("twist", pair.from,
           names + ": twisted by " + Counted(pair.twistSteps, "vertex step", "vertex steps") +
               Format(", about %.0f degrees: summed distance %.6g at the chosen alignment, %.6g at the best",
                      360.0 * pair.twistSteps / double(audit.ringVertexCount), pair.chosenDistance,
                      pair.best.distance));
    if (pair.windsAgainst)
      warn("winds-against", pair.from, names + ": the rings wind against each other");
    if (pair.facesInward)
      warn("faces-inward", pair.from, names + ": the skin's faces between these rings will point inward");
  }
}

} // namespace

SceneAudit AuditScene(const refhost::SceneSpec& scene, bool applyAxesRotation) {
  SceneAudit audit;
  audit.applyAxesRotation = applyAxesRotation;
  refhost::LoadScene(scene);
  refhost::SetCallLogging(false);

  const CaptureSnapshot snap = RunCaptureOnly(applyAxesRotation, audit.outcome.conversionFailure);
  const int captured = skin::CommandState().sectionCount;
  audit.ringVertexCount = skin::CommandState().ringVertexCount;
  bool mapped = false;
  if (!audit.outcome.conversionFailure) {
    audit.outcome.code = snap.code;
    audit.outcome.message = snap.message;
    if (snap.code == skin::errCylinderFailed) { // the refusal asked for above: every capture succeeded
      if (std::optional<std::vector<int32_t>> starts = RunRingMapping()) {
        audit.outcome = {};
        audit.ringStartInSkin = std::move(*starts);
        mapped = true;
      }
    }
  }

  const TsxHandle selection = tsxGetCurrentSelection();
  audit.selection = refhost::NameOf(selection);
  const std::vector<WalkEntry> walk = selection != 0 && tsxSobjGetType(selection) == ObjTypeGroup
                                          ? WalkSelection(selection)
                                          : std::vector<WalkEntry>{};
  if (walk.empty() && !audit.outcome.SkinMade())
    audit.outcome.stopsAt = selection == 0 ? std::nullopt : std::optional(audit.selection);

  const bool stoppedInWalk = !audit.outcome.SkinMade() && audit.outcome.code != skin::errCylinderFailed &&
                             audit.outcome.code != skin::errNoObjectSelected && !walk.empty();
  int firstVertexCount = 0;
  for (const WalkEntry& entry : walk) {
    const int index = int(audit.sections.size());
    const bool isSection = entry.type == ObjTypePolyhedron;
    // The command stops at the first entry after the sections it captured.
    if (stoppedInWalk && !audit.outcome.stopsAt && !(isSection && index < captured)) {
      audit.outcome.stopsAt = entry.path;
      if (isSection)
        audit.outcome.offendingSection = index;
    }
    if (!isSection) {
      audit.otherEntries.push_back(entry.path + (entry.emptyGroup
                                                     ? " (an empty group)"
                                                     : Format(" (an object of type %d)", entry.type)));
      continue;
    }
    SectionAudit s = AuditSection(entry, index, firstVertexCount, applyAxesRotation);
    if (index == 0)
      firstVertexCount = s.vertexCount;
    s.captured = index < captured;
    if (size_t(index) < snap.starts.size()) {
      s.commandStart = snap.starts[size_t(index)];
      const std::vector<Vector3f>& stored = snap.rings[size_t(index)];
      if (stored.size() != s.ring.size() ||
          std::memcmp(stored.data(), s.ring.data(), s.ring.size() * sizeof(Vector3f)) != 0)
        audit.warnings.push_back(
            {"rule-mismatch", index, s.name + ": the audit read another ring than the capture"});
    }
    audit.sections.push_back(std::move(s));
  }

  if (mapped)
    for (size_t i = 0; i + 1 < audit.sections.size(); ++i)
      audit.pairs.push_back(AuditPair(audit.sections[i], audit.sections[i + 1], audit.ringStartInSkin[i],
                                      audit.ringStartInSkin[i + 1]));
  CollectWarnings(audit);
  return audit;
}

} // namespace tsxskin
