// SectionAudit.h - what the Skin command will do with a scene, found out before anything is built.
//
// The audit runs the real walk and capture against the reference host and reads the captured
// sections before they are released; it runs the real ring mapping on the cylinder the command will
// ask for. On top of that it measures every section (planarity, area, winding, ring face) and every
// pair of consecutive rings (alignment against the best cyclic shift, winding), and lays the start
// vertex rule open with its keys and near-ties.
#ifndef VELDAMO_SECTION_AUDIT_H
#define VELDAMO_SECTION_AUDIT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "refhost/RefHost.h"
#include "tools/RingGeometry.h"
#include "tools/StartVertexRule.h"

namespace tsxskin {

enum class Winding { CounterClockwise, Clockwise, EdgeOn }; // seen from the section's local +Z

struct RingFaceChoice {
  int face = -1;      // 0 or 1; -1 when the section has not exactly two faces
  float normalZ[2]{}; // z of the host's normal of face 0 and face 1
  std::string reason;
};

struct SectionAudit {
  int index = 0; // section number in walk order
  TsxHandle handle = 0;
  std::string name, path;
  int vertexCount = 0, faceCount = 0;
  RingFaceChoice ringFace;
  std::vector<Vector3f> ring; // local, in the ring face's order; empty when there is no usable ring
  Transform3f transform{};
  Ring worldRing; // the ring moved by the vertex transform
  double planarity = 0, area = 0;
  Eigen::Vector3d localNormal = Eigen::Vector3d::Zero(); // Newell's normal in the section's own frame
  Winding winding = Winding::EdgeOn;
  std::optional<float> axesYAngle;       // radians, with "Apply Rotation of Axes"
  std::optional<StartExplanation> start; // the rule on the ring (turned, with the option)
  std::optional<int> commandStart;       // StartIndex as the real capture stored it
  bool captured = false;                 // the command captures this section
  std::vector<std::string> problems;     // why the command refuses it (empty when it does not)
};

struct PairAudit {
  int from = 0, to = 0; // section numbers
  int chosenShift = 0;  // b's vertex index minus a's, at the alignment the command lays down
  double chosenDistance = 0;
  BestShift best;
  int twistSteps = 0; // signed vertex steps between the chosen and the best shift; 0 when aligned
  bool twisted = false, windsAgainst = false, facesInward = false;
};

struct AuditWarning {
  std::string kind; // "error", "refused", "near-tie", "twist", "winds-against", "faces-inward", "not-flat",
                    // "no-area", "rule-mismatch", "not-finite"
  int section = -1; // the section concerned, or the first of a pair; -1 for the whole command
  std::string text;
};

struct AuditOutcome {
  int32_t code = 0;
  std::string message; // the message the command will show, "" for none
  std::optional<std::string> conversionFailure;
  std::optional<std::string> stopsAt;  // path of the walk entry where the command stops
  std::optional<int> offendingSection; // its section number when it is a section
  bool SkinMade() const { return code == 0 && !conversionFailure; }
};

// Past the sections the command can hold it refuses the group anyway: of a longer walk the audit keeps
// the entries up to this many past that limit and the last this many, and counts the ones between.
constexpr int KeptPastSectionLimit = 8;

struct SceneAudit {
  bool applyAxesRotation = false;
  std::string selection;                 // the selected node's name, "" for none
  std::vector<SectionAudit> sections;    // in walk order; see leftOutSections for gaps in their numbers
  std::vector<std::string> otherEntries; // paths of walk entries that are neither sections nor full groups
  long walkSections = 0;                 // the sections of the walk, audited or left out
  long leftOutSections = 0, leftOutOtherEntries = 0; // entries of a long walk neither audited nor kept
  uint16_t ringVertexCount = 0;
  std::vector<int32_t> ringStartInSkin; // from the real ring mapping, when the skin will be made
  std::vector<PairAudit> pairs;
  AuditOutcome outcome;
  std::vector<AuditWarning> warnings;
  bool Passed() const { return outcome.SkinMade() && warnings.empty(); }
};

// Loads `scene` into the reference host and audits the selection. Leaves the host loaded with it.
SceneAudit AuditScene(const refhost::SceneDescription& scene, bool applyAxesRotation);

} // namespace tsxskin

#endif
