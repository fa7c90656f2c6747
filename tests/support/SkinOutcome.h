// SkinOutcome.h - how a Skin command can end, and which ending a scene calls for.
#ifndef VELDAMO_SKIN_OUTCOME_H
#define VELDAMO_SKIN_OUTCOME_H

#include <cstdint>
#include <string>

#include "tests/support/FuzzCase.h"

namespace skinfuzz {

enum class OutcomeKind { SkinMade, ErrorReported, ConversionFailure };

struct Outcome {
  OutcomeKind kind = OutcomeKind::SkinMade;
  int32_t code = 0;              // the reported code (ErrorReported only)
  int sectionCount = 0;          // SectionCount when the command ended
  int ringVertexCount = 0;       // RingVertexCount of a made skin (SkinMade only)
  bool cylinderLeftOver = false; // a cylinder was made and, the command having failed, not added

  bool operator==(const Outcome&) const = default;
};

Outcome Made(int sections, int ringVertices);
Outcome Refused(int32_t code, int sectionsBefore, bool cylinderLeftOver = false);
Outcome ConversionFailed(int sectionsBefore);

std::string Describe(const Outcome& outcome);

// What a scene calls for. The command ends as `definite` unless the numbers of a section stop it first:
// a key beyond 32 bits or not a number (the conversion failure), or with "Apply Rotation of Axes" a
// turned Z axis (errZAxisChanged). Those can only happen in a section whose capture gets past its
// shape checks, that is one of the first `numericWindow` sections.
struct Prediction {
  Outcome definite;
  int numericWindow = 0;
  bool applyAxesRotation = false;

  bool Allows(const Outcome& actual) const;
};

// Predicts the command for a case whose scene the reference host holds (LoadScene): it asks the host
// for the face normals that choose each section's ring face, and counts the command's allocations
// (two per section while capturing, then one index map per section) to place the injected failure.
// The cylinder's faults come from the reference host's rule: no cylinder of fewer than 3 vertices
// per ring, none when the case asks the host to refuse it.
Prediction PredictSkinCommand(const FuzzCase& fuzzCase);

} // namespace skinfuzz

#endif
