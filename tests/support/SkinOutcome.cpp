// SkinOutcome.cpp - the endings of a Skin command, and the walk that predicts one from a scene.
#include "tests/support/SkinOutcome.h"

#include <optional>
#include <vector>

#include "skin/SkinCommand.h"

namespace skinfuzz {

// Builds the endings a Skin command can have, words them for failure messages, and works out from
// a fuzz case which one to expect. The prediction does not run the command: it walks the selected
// group's tree depth first, applies the checks section by section and stops at the first refusal.
// The section count and ring size build up during that walk, and the count also places the
// injected allocation failure. Allows then accepts the definite ending, or one caused by the
// numbers of a section.
Outcome Made(int sections, int ringVertices) {
  return Outcome{OutcomeKind::SkinMade, skin::errNone, sections, ringVertices, false};
}

Outcome Refused(int32_t code, int sectionsBefore, bool cylinderLeftOver) {
  return Outcome{OutcomeKind::ErrorReported, code, sectionsBefore, 0, cylinderLeftOver};
}

Outcome ConversionFailed(int sectionsBefore) {
  return Outcome{OutcomeKind::ConversionFailure, skin::errNone, sectionsBefore, 0, false};
}

namespace {

std::string Sections(int count) {
  return std::to_string(count) + (count == 1 ? " section" : " sections");
}

} // namespace

std::string Describe(const Outcome& outcome) {
  switch (outcome.kind) {
  case OutcomeKind::SkinMade:
    return "skin of " + std::to_string(outcome.sectionCount) + " x " +
           std::to_string(outcome.ringVertexCount) + " vertices";
  case OutcomeKind::ErrorReported:
    return "error " + std::to_string(outcome.code) + " after " + Sections(outcome.sectionCount) +
           (outcome.cylinderLeftOver ? ", cylinder left over" : "");
  case OutcomeKind::ConversionFailure:
    return "conversion failure after " + Sections(outcome.sectionCount);
  }
  return "?";
}

bool Prediction::Allows(const Outcome& actual) const {
  if (actual == definite)
    return true;
  // A conversion failure is possible with or without the axes rotation, a changed Z axis only with
  // it. Neither may leave a cylinder over, since both stop the command while it is still
  // capturing.
  const bool numeric = actual.kind == OutcomeKind::ConversionFailure ||
                       (applyAxesRotation && actual.kind == OutcomeKind::ErrorReported &&
                        actual.code == skin::errZAxisChanged && !actual.cylinderLeftOver);
  // The count is of sections finished before the stop, so it is also the index of the stopping
  // one: with a window of 3, counts 0, 1 and 2 are allowed.
  return numeric && actual.sectionCount < numericWindow;
}

namespace {

// Good for one prediction: the counters start at zero and are not reset. It keeps references into
// the case, which must outlive it.
class CommandModel {
public:
  explicit CommandModel(const FuzzCase& fuzzCase) : case_(fuzzCase), nodes_(fuzzCase.scene.nodes) {}

  Prediction Predict() {
    Prediction prediction;
    prediction.applyAxesRotation = case_.applyAxesRotation;
    // Walk has to come first, as it counts the sections that numericWindow reports.
    prediction.definite = Walk();
    prediction.numericWindow = passedShapeChecks_;
    return prediction;
  }

private:
  Outcome Walk() {
    const int selection = case_.scene.selection;
    if (selection < 0)
      return Refused(skin::errNoObjectSelected, 0);
    if (nodes_[size_t(selection)].kind != refhost::NodeKind::Group)
      return Refused(skin::errUnsuitableObject, 0);

    // The tree as first-child and next-sibling links, in node order, so that a million groups cost a
    // few arrays, not a million of them.
    std::vector<int> firstChild(nodes_.size(), -1), nextSibling(nodes_.size(), -1),
        lastChild(nodes_.size(), -1);
    // Nodes 1, 2 and 3 under parent 0 give firstChild[0] = 1, nextSibling[1] = 2 and
    // nextSibling[2] = 3; lastChild finds the end of each chain without a search.
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const int parent = nodes_[i].parent;
      if (parent < 0)
        continue;
      int& last = lastChild[size_t(parent)];
      (last < 0 ? firstChild[size_t(parent)] : nextSibling[size_t(last)]) = int(i);
      last = int(i);
    }

    // Depth first without recursion: the groups entered, whose next siblings come after their contents.
    std::vector<int> open;
    int child = firstChild[size_t(selection)];
    if (child < 0)
      return Refused(skin::errUnsuitableObject, 0);
    while (child >= 0) {
      switch (nodes_[size_t(child)].kind) {
      case refhost::NodeKind::Group:
        if (firstChild[size_t(child)] < 0)
          return Refused(skin::errUnsuitableObject, sections_);
        open.push_back(child);
        child = firstChild[size_t(child)];
        continue;
      case refhost::NodeKind::Other:
        return Refused(skin::errUnsuitableObject, sections_);
      case refhost::NodeKind::Polyhedron:
        if (const std::optional<Outcome> stop = Capture(child))
          return *stop;
        ++sections_;
        break;
      }
      child = nextSibling[size_t(child)];
      // The end of a sibling chain leads back to the group that holds it, and on to that group's
      // sibling; the loop repeats when the group was a last child too. The selected group is not
      // in `open`, so its own siblings stay out of the walk.
      while (child < 0 && !open.empty()) {
        child = nextSibling[size_t(open.back())];
        open.pop_back();
      }
    }

    if (case_.failCylinder || ringVertices_ < 3)
      return Refused(skin::errCylinderFailed, sections_);
    // Capturing S sections took allocations 1 to 2S, so the index maps are 2S + 1 to 3S: 7 to 9
    // for three sections. By now the cylinder exists, hence the leftover.
    if (AllocationFailsWithin(2 * uint64_t(sections_) + 1, 3 * uint64_t(sections_)))
      return Refused(skin::errNoMemory, sections_, /*cylinderLeftOver*/ true);
    return Made(sections_, ringVertices_);
  }

  // The capture of section `sections_`, node `node`: its outcome when it stops the command.
  std::optional<Outcome> Capture(int node) {
    const refhost::NodeDescription& polyhedron = nodes_[size_t(node)];
    const int n = sections_;
    if (n >= skin::MaxSections)
      return Refused(skin::errUnsuitableGrouping, n);
    const size_t vertexCount = polyhedron.vertices.size();
    if (n == 0) {
      if (vertexCount < 1 || vertexCount > size_t(skin::MaxRingVertices))
        return Refused(skin::errUnsuitableObject, 0);
      ringVertices_ = int(vertexCount);
    } else if (vertexCount != size_t(ringVertices_)) {
      return Refused(skin::errVertexCountMismatch, n);
    }
    // Section n makes allocations 2n + 1 and 2n + 2, so the third (n = 2) makes 5 and 6. The place
    // of this check decides which error wins: a wrong vertex count comes before a memory failure,
    // a wrong face count after it.
    if (AllocationFailsWithin(2 * uint64_t(n) + 1, 2 * uint64_t(n) + 2))
      return Refused(skin::errNoMemory, n);
    if (polyhedron.faces.size() != 2)
      return Refused(skin::errUnsuitableObject, n);
    const std::vector<int32_t>& ringFace = polyhedron.faces[RingFace(node)];
    for (int i = 0; i < ringVertices_; ++i) {
      const int32_t index = ringFace[size_t(i)];
      if (index < 0 || size_t(index) >= vertexCount)
        return Refused(skin::errUnsuitableObject, n);
    }
    // Counted only here, so a section refused above does not widen the numeric window.
    ++passedShapeChecks_;
    return std::nullopt;
  }

  // Face 1 when the host's normal of it points to positive z, else face 0.
  size_t RingFace(int node) const {
    const TsxHandle handle = TsxHandle(node + 1); // the reference host numbers handles in node order
    FaceRecord** faces = tsxPolyhGetFaceptrArray(handle);
    Vector3f normal = {0, 0, 0};
    tsxPolyhGetFaceNormal(handle, faces[1], &normal);
    // A z of exactly zero, or one that is not a number, fails this comparison and chooses face 0.
    return normal.z > 0.0f ? 1 : 0;
  }

  // The first failing allocation is the injected one, whatever comes after it.
  bool AllocationFailsWithin(uint64_t first, uint64_t last) const {
    // Allocations are numbered from 1, so 0 can stand for no injected failure; both ends of the
    // range are included.
    return case_.failAllocation != 0 && case_.failAllocation >= first && case_.failAllocation <= last;
  }

  const FuzzCase& case_;
  const std::vector<refhost::NodeDescription>& nodes_;
  int sections_ = 0;
  int ringVertices_ = 0;
  int passedShapeChecks_ = 0;
};

} // namespace

Prediction PredictSkinCommand(const FuzzCase& fuzzCase) {
  return CommandModel(fuzzCase).Predict();
}

} // namespace skinfuzz
