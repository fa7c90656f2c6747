/*
 * Runs the Skin command of a chosen build on a freshly loaded scene, under a given x87 control
 * word, and measures how far two results lie apart. RunBuild makes two passes: the first has the
 * host's cylinder fail and gathers start vertices through the message handler, the second collects
 * the finished skin. The handler has no parameter for a destination, so a file-level pointer, set
 * for the first pass alone, tells it where to write. Distance then compares two such outcomes.
 */
#include "tests/windows/BuildRun.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "refhost/win32/RefHostHooks.h"

namespace {

std::vector<uint16_t>* SeenStartVertices = nullptr;

void RecordStartVertices(const char* /*text*/, skin::SkinMessageKind /*kind*/) {
  // The handler stays installed during the second pass, when the pointer is null; this keeps start
  // vertices from being recorded twice.
  if (!SeenStartVertices)
    return;
  const skin::CommandStateView state = skin::CommandState();
  for (int n = 0; n < state.sectionCount; ++n)
    SeenStartVertices->push_back(skin::CapturedSectionAt(n).startIndex);
}

uint16_t ControlWord() {
  uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void LoadControlWord(uint16_t word) {
  asm volatile("fldcw %0" : : "m"(word));
}

// Runs one command of the chosen build, keeping the conversion failure's message.
void RunCommand(bool applyAxesRotation, BuildOutcome& outcome) {
  try {
    skin::BuildSkin(applyAxesRotation);
  } catch (const skin::EConvertError& failure) {
    outcome.conversionFailure = failure.what();
  }
  outcome.lastErrorCode = skin::CommandState().lastErrorCode;
}

// Maps float bits to integers that rise with the value. Negative floats have bits that grow with
// magnitude, so they are mirrored: -0 gives 0, like +0, and the next float below gives -1.
int64_t Ordered(float value) {
  int32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits < 0 ? int64_t(INT32_MIN) - bits : bits;
}

// Unlike ==, this tells -0 from +0 and takes NaNs of the same bits as equal.
bool SameBits(const Vector3f& a, const Vector3f& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

BuildOutcome RunBuild(skin::SkinBuild build, uint16_t controlWord, const SceneLoad& load,
                      bool applyAxesRotation) {
  const uint16_t saved = ControlWord();
  skin::SelectSkinBuild(build);
  BuildOutcome outcome;

  load();
  refhostFailCylinder(1);
  SeenStartVertices = &outcome.startVertices;
  skin::SetSkinMessageHandler(RecordStartVertices);
  // Takes the forced failure's error code and message, which are dropped; those in the result come
  // from the second pass.
  BuildOutcome capture;
  LoadControlWord(controlWord);
  RunCommand(applyAxesRotation, capture);
  LoadControlWord(saved);
  SeenStartVertices = nullptr;
  refhostFailCylinder(0);

  // The scene must be fresh and its objects counted before the command, because the count is also
  // the index of the skin it adds.
  load();
  const uint32_t objectsBefore = refhostSceneObjectCount();
  LoadControlWord(controlWord);
  RunCommand(applyAxesRotation, outcome);
  LoadControlWord(saved);
  skin::SetSkinMessageHandler(nullptr);
  const skin::CommandStateView state = skin::CommandState();
  if (refhostSceneObjectCount() == objectsBefore + 1) {
    outcome.startPositions.assign(state.ringStartInSkin, state.ringStartInSkin + state.sectionCount);
    const TsxHandle skinObject = refhostSceneObject(objectsBefore);
    int32_t vertices = 0, faces = 0, corners = 0;
    refhostPolyhedronSize(skinObject, &vertices, &faces, &corners);
    outcome.vertices.resize(size_t(vertices));
    outcome.faceSizes.resize(size_t(faces));
    outcome.corners.resize(size_t(corners));
    Transform3f transform;
    refhostCopyPolyhedron(skinObject, outcome.vertices.data(), vertices, outcome.faceSizes.data(), faces,
                          outcome.corners.data(), corners, &transform);
  }
  return outcome;
}

uint32_t UlpsBetween(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) {
    int32_t bitsA, bitsB;
    std::memcpy(&bitsA, &a, sizeof a);
    std::memcpy(&bitsB, &b, sizeof b);
    return bitsA == bitsB ? 0 : std::numeric_limits<uint32_t>::max();
  }
  const int64_t difference = Ordered(a) - Ordered(b);
  // Even from -infinity to +infinity the distance is 2 * 0x7F800000 = 0xFF000000, which fits 32
  // bits.
  return uint32_t(difference < 0 ? -difference : difference);
}

BuildDistance Distance(const BuildOutcome& a, const BuildOutcome& b) {
  BuildDistance distance;
  distance.sameEnding = a.lastErrorCode == b.lastErrorCode && a.conversionFailure == b.conversionFailure;
  const size_t sections = std::max(a.startVertices.size(), b.startVertices.size());
  // An entry that only one side has counts as different: 4 sections against 6 give at least 2.
  for (size_t n = 0; n < sections; ++n)
    if (n >= a.startVertices.size() || n >= b.startVertices.size() ||
        a.startVertices[n] != b.startVertices[n])
      ++distance.startVertices;
  const size_t rings = std::max(a.startPositions.size(), b.startPositions.size());
  for (size_t n = 0; n < rings; ++n)
    if (n >= a.startPositions.size() || n >= b.startPositions.size() ||
        a.startPositions[n] != b.startPositions[n])
      ++distance.startPositions;
  distance.sameFaces = a.faceSizes == b.faceSizes && a.corners == b.corners;
  if (a.vertices.size() != b.vertices.size()) {
    distance.verticesNotSameBits = int(std::max(a.vertices.size(), b.vertices.size()));
    distance.largestUlps = std::numeric_limits<uint32_t>::max();
    return distance;
  }
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    const Vector3f &p = a.vertices[i], &q = b.vertices[i];
    if (!SameBits(p, q))
      ++distance.verticesNotSameBits;
    distance.largestUlps =
        std::max({distance.largestUlps, UlpsBetween(p.x, q.x), UlpsBetween(p.y, q.y), UlpsBetween(p.z, q.z)});
  }
  return distance;
}
