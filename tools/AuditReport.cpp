// AuditReport.cpp - writing the audit down for people and for programs.
#include "tools/AuditReport.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

#include "skin/SkinCommand.h"
#include "tools/Counted.h"
#include "tools/JsonOut.h"

namespace tsxskin {

namespace {

// Six significant digits: 1234567 becomes 1.23457e+06 and 0.5 stays 0.5. Negative zero equals 0,
// so the comparison replaces it too. The longest results, such as -1.23457e-308, fit well within
// the buffer.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value == 0 ? 0.0 : value); // no "-0"
  return text;
}

std::string Point(const Vector3f& v) {
  return "(" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + ")";
}

double Degrees(double radians) {
  return radians * 180 / std::numbers::pi;
}

const char* WindingName(Winding winding) {
  switch (winding) {
  case Winding::CounterClockwise:
    return "counter-clockwise";
  case Winding::Clockwise:
    return "clockwise";
  case Winding::EdgeOn:
    break;
  }
  return "edge-on";
}

// Gives the kind field of a near-tie in the JSON, so changing a word changes the format that
// programs read.
const char* NearTieName(NearTieKind kind) {
  switch (kind) {
  case NearTieKind::AbsX:
    return "abs-x";
  case NearTieKind::Sign:
    return "sign";
  case NearTieKind::Distance:
    return "distance";
  case NearTieKind::Index:
    break;
  }
  return "index";
}

// Explains why a ring starts where it does: the choice, the candidates, then what nearly won. The
// caller must have checked s.start, and the start vertex must lie within s.ring and both key
// arrays, which it indexes.
void WriteStart(std::ostringstream& out, const SectionAudit& s, bool applyAxesRotation) {
  const StartExplanation& start = *s.start;
  out << "    start vertex " << start.start << " at " << Point(s.ring[size_t(start.start)]);
  // The command's own choice is shown only where it differs from the explained start, so that a
  // disagreement stands out.
  if (s.commandStart && *s.commandStart != start.start)
    out << " (the command chose " << *s.commandStart << ")";
  out << "\n";
  // The ring is turned back by the angle of its axes, hence the minus: an angle of 30 degrees
  // prints as -30. The JSON gives the angle itself, 30, and does so even when the rotation is off.
  if (applyAxesRotation && s.axesYAngle)
    out << "      chosen on the ring turned by " << Number(-Degrees(*s.axesYAngle))
        << " degrees about Z (its Y axis against its axes' Y direction)\n";
  // The |x| and x keys are printed once, from the start vertex; the JSON gives them for each
  // candidate.
  out << "      candidates, |x| key " << start.absXKeys[size_t(start.start)] << " and x key "
      << start.xKeys[size_t(start.start)] << ":";
  // c refers to the element itself, so its address can be compared with that of back() to leave
  // out the last comma. A copy would never match.
  for (const StartCandidate& c : start.candidates)
    out << " vertex " << c.vertex << " (distance key " << c.distanceKey << ")"
        << (&c == &start.candidates.back() ? "" : ",");
  out << "\n";
  if (start.nearTies.empty()) {
    out << "      near-ties: none\n";
    return;
  }
  // For Sign and Index the tie's key equals the start's, so one key is printed; AbsX and Distance
  // print both. The last branch stands for Distance, so a new kind needs its own branch before it.
  for (const NearTie& tie : start.nearTies) {
    out << "      near-tie: vertex " << tie.vertex << ", ";
    if (tie.kind == NearTieKind::AbsX)
      out << "|x| key " << tie.key << " against " << tie.winnerKey
          << ": a nudge of 0.0001 in x can move the start";
    else if (tie.kind == NearTieKind::Sign)
      out << "|x| key " << tie.key
          << " equal to the start's, lost on the sign of x: a nudge of 0.0001 towards x = 0 "
          << "moves the start";
    else if (tie.kind == NearTieKind::Index)
      out << "distance key " << tie.key << " equal to the start's: only the lower index decided";
    else
      out << "distance key " << tie.key << " against " << tie.winnerKey
          << ": within one quantum or float step";
    out << "\n";
  }
}

// Writes a section as far as the audit got with it: measurements only with a ring, a ring face
// only when its number is not negative. Problems do not depend on these, so a refused section can
// still show its measurements.
void WriteSection(std::ostringstream& out, const SectionAudit& s, bool applyAxesRotation) {
  out << "  " << s.index << "  " << s.name << "  (" << s.path << ")"
      << (s.captured ? "" : "  -- not captured") << "\n";
  out << "    " << Counted(s.vertexCount, "vertex", "vertices") << ", "
      << Counted(s.faceCount, "face", "faces");
  if (!s.ring.empty())
    out << "; planarity " << Number(s.planarity) << " (largest distance from the best-fit plane); area "
        << Number(s.area) << "; " << WindingName(s.winding) << " seen from its local +Z";
  out << "\n";
  if (s.ringFace.face >= 0)
    out << "    ring face " << s.ringFace.face << ": " << s.ringFace.reason << " (normal z: face 0 "
        << Number(s.ringFace.normalZ[0]) << ", face 1 " << Number(s.ringFace.normalZ[1]) << ")\n";
  for (const std::string& problem : s.problems)
    out << "    refused: " << s.name << " " << problem << "\n";
  if (s.start)
    WriteStart(out, s, applyAxesRotation);
}

// Why some of the walk's sections are missing from the audit, and how many.
std::string LeftOutText(const SceneAudit& audit) {
  // Used by the text report's gap lines and by the JSON. The number is the total left out, not the
  // size of one gap; AuditText adds the range.
  return Counted(audit.leftOutSections, "section", "sections") + " of " + std::to_string(audit.walkSections) +
         " left out: the command holds " + std::to_string(skin::MaxSections) +
         " at most; past them the audit keeps " + std::to_string(KeptPastSectionLimit) +
         " more entries of the walk and its last " + std::to_string(KeptPastSectionLimit);
}

// Both reports use this sentence. A conversion failure is tested before the message, so the
// message is quoted only when there is no such failure.
std::string OutcomeText(const SceneAudit& audit) {
  const AuditOutcome& outcome = audit.outcome;
  if (outcome.SkinMade())
    return "the Skin command makes a skin of " + Counted(long(audit.sections.size()), "ring", "rings") +
           " of " + Counted(audit.ringVertexCount, "vertex", "vertices") + ".";
  const std::string where = outcome.stopsAt ? " at " + *outcome.stopsAt : "";
  if (outcome.conversionFailure)
    return "the Skin command ends" + where + " with a conversion failure: " + *outcome.conversionFailure;
  return "the Skin command stops" + where + " and shows \"" + outcome.message + "\"";
}

} // namespace

std::string AuditText(const SceneAudit& audit, const std::string& sceneName) {
  std::ostringstream out;
  out << "Audit of " << sceneName << ", selection "
      << (audit.selection.empty() ? std::string("none") : audit.selection) << ", Apply Rotation of Axes "
      << (audit.applyAxesRotation ? "on" : "off") << "\n\n";

  out << "Sections in walk order:\n";
  if (audit.sections.empty())
    out << "  none\n";
  int next = 0; // the number the next section has when none is left out
  for (const SectionAudit& s : audit.sections) {
    // Sections keep their number in the whole walk, so a jump shows a gap. After 0, 1, 2 next is
    // 3; if section 7 follows, the line says that 3 to 6 are left out.
    if (s.index > next)
      out << "  ... " << LeftOutText(audit) << ": sections " << next << " to " << s.index - 1 << "\n";
    WriteSection(out, s, audit.applyAxesRotation);
    next = s.index + 1;
  }
  // The loop sees a gap only before a kept section, so one at the end is found here: with next at
  // 8 and 10 sections in the walk, it names 8 to 9.
  if (next < audit.walkSections)
    out << "  ... " << LeftOutText(audit) << ": sections " << next << " to " << audit.walkSections - 1
        << "\n";
  for (const std::string& other : audit.otherEntries)
    out << "  not a section: " << other << "\n";
  if (audit.leftOutOtherEntries > 0)
    out << "  not a section: " << Counted(audit.leftOutOtherEntries, "more entry", "more entries")
        << " left out\n";

  if (!audit.pairs.empty()) {
    out << "\nRing pairs (summed vertex distance at the alignment the skin gets, against the best cyclic "
           "shift):\n";
    // from and to are positions in audit.sections, not walk numbers; the two can differ once
    // sections are left out.
    for (const PairAudit& pair : audit.pairs) {
      out << "  " << audit.sections[size_t(pair.from)].name << " -> " << audit.sections[size_t(pair.to)].name
          << ": chosen shift " << pair.chosenShift << ", " << Number(pair.chosenDistance) << "; best shift "
          << pair.best.shift << ", " << Number(pair.best.distance);
      // Twist, winding and facing are separate findings, so a pair can be aligned and still be
      // marked WINDS AGAINST.
      out << (pair.twisted ? "  TWISTED by " + Counted(pair.twistSteps, "step", "steps") : "  aligned");
      if (pair.windsAgainst)
        out << "  WINDS AGAINST";
      if (pair.facesInward)
        out << "  FACES INWARD";
      out << "\n";
    }
  }

  out << "\nOutcome: " << OutcomeText(audit) << "\n";
  if (audit.warnings.empty()) {
    out << "Warnings: none. The audit passes.\n";
  } else {
    out << "Warnings (" << audit.warnings.size() << "):\n";
    for (const AuditWarning& w : audit.warnings)
      out << "  " << w.kind << ": " << w.text << "\n";
  }
  return out.str();
}

namespace {

// The caller has already written the key, so this must write exactly one value: null without a
// start, else the object.
void WriteStartJson(JsonOut& out, const SectionAudit& s) {
  if (!s.start)
    return out.Null();
  const StartExplanation& start = *s.start;
  out.StartObject();
  out.Key("vertex").Int(start.start);
  out.Key("commandVertex").OptionalInt(s.commandStart);
  out.Key("axesYAngleDegrees");
  s.axesYAngle ? out.Double(Degrees(*s.axesYAngle)) : out.Null();
  out.Key("candidates").StartArray();
  for (const StartCandidate& c : start.candidates) {
    out.StartObject();
    out.Key("vertex").Int(c.vertex);
    // The key arrays are indexed by vertex number, not by the candidate's place in the list.
    out.Key("absXKey").Int(start.absXKeys[size_t(c.vertex)]);
    out.Key("xKey").Int(start.xKeys[size_t(c.vertex)]);
    out.Key("distance").Float(c.distance);
    out.Key("distanceKey").Int(c.distanceKey);
    out.EndObject();
  }
  out.EndArray();
  out.Key("nearTies").StartArray();
  for (const NearTie& tie : start.nearTies) {
    out.StartObject();
    out.Key("kind").String(NearTieName(tie.kind));
    out.Key("vertex").Int(tie.vertex);
    out.Key("key").Int(tie.key);
    out.Key("winnerKey").Int(tie.winnerKey);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

// Writes the same keys for a section whatever was found, with null for a missing ring face,
// geometry or start, so a reader can count on them. The conditions match those of WriteSection.
void WriteSectionJson(JsonOut& out, const SectionAudit& s) {
  out.StartObject();
  out.Key("index").Int(s.index);
  out.Key("name").String(s.name);
  out.Key("path").String(s.path);
  out.Key("vertexCount").Int(s.vertexCount);
  out.Key("faceCount").Int(s.faceCount);
  out.Key("captured").Bool(s.captured);
  out.Key("ringFace");
  if (s.ringFace.face >= 0) {
    out.StartObject();
    out.Key("face").Int(s.ringFace.face);
    out.Key("reason").String(s.ringFace.reason);
    out.Key("normalZ").StartArray();
    out.Float(s.ringFace.normalZ[0]);
    out.Float(s.ringFace.normalZ[1]);
    out.EndArray();
    out.EndObject();
  } else {
    out.Null();
  }
  out.Key("geometry");
  if (!s.ring.empty()) {
    out.StartObject();
    out.Key("planarity").Double(s.planarity);
    out.Key("area").Double(s.area);
    out.Key("winding").String(WindingName(s.winding));
    out.Key("normal").StartArray();
    out.Double(s.localNormal.x());
    out.Double(s.localNormal.y());
    out.Double(s.localNormal.z());
    out.EndArray();
    out.EndObject();
  } else {
    out.Null();
  }
  out.Key("start");
  WriteStartJson(out, s);
  out.Key("problems").StringArray(s.problems);
  out.EndObject();
}

} // namespace

// Fills one writer in output order. A key needs one value after it and a Start call its End call,
// or the nesting breaks. What is absent is written as null, such as an empty selection, which the
// text report calls none.
std::string AuditJson(const SceneAudit& audit, const std::string& sceneName) {
  JsonOut out;
  out.StartObject();
  out.Key("scene").String(sceneName);
  out.Key("applyAxesRotation").Bool(audit.applyAxesRotation);
  out.Key("selection");
  audit.selection.empty() ? out.Null() : out.String(audit.selection);
  out.Key("ringVertexCount").Int(audit.ringVertexCount);
  out.Key("ringStartInSkin").IntArray(audit.ringStartInSkin);
  out.Key("sections").StartArray();
  for (const SectionAudit& s : audit.sections)
    WriteSectionJson(out, s);
  out.EndArray();
  out.Key("otherEntries").StringArray(audit.otherEntries);
  out.Key("walkSections").Int(audit.walkSections);
  out.Key("leftOut").StartObject();
  out.Key("sections").Int(audit.leftOutSections);
  out.Key("otherEntries").Int(audit.leftOutOtherEntries);
  out.Key("text");
  audit.leftOutSections + audit.leftOutOtherEntries > 0 ? out.String(LeftOutText(audit)) : out.Null();
  out.EndObject();
  out.Key("pairs").StartArray();
  // from and to are positions in the sections array written above, so a reader must look a section
  // up by position and not by its index field.
  for (const PairAudit& pair : audit.pairs) {
    out.StartObject();
    out.Key("from").Int(pair.from);
    out.Key("to").Int(pair.to);
    out.Key("chosenShift").Int(pair.chosenShift);
    out.Key("chosenDistance").Double(pair.chosenDistance);
    out.Key("bestShift").Int(pair.best.shift);
    out.Key("bestDistance").Double(pair.best.distance);
    out.Key("twisted").Bool(pair.twisted);
    out.Key("twistSteps").Int(pair.twistSteps);
    out.Key("windsAgainst").Bool(pair.windsAgainst);
    out.Key("facesInward").Bool(pair.facesInward);
    out.EndObject();
  }
  out.EndArray();
  const AuditOutcome& outcome = audit.outcome;
  out.Key("outcome").StartObject();
  out.Key("skinMade").Bool(outcome.SkinMade());
  out.Key("code").Int(outcome.code);
  out.Key("message");
  outcome.message.empty() ? out.Null() : out.String(outcome.message);
  out.Key("conversionFailure").OptionalString(outcome.conversionFailure);
  out.Key("stopsAt").OptionalString(outcome.stopsAt);
  out.Key("offendingSection").OptionalInt(outcome.offendingSection);
  out.Key("text").String(OutcomeText(audit));
  out.EndObject();
  out.Key("warnings").StartArray();
  for (const AuditWarning& w : audit.warnings) {
    out.StartObject();
    out.Key("kind").String(w.kind);
    out.Key("section");
    // A negative number marks a warning without a section; it becomes null so that a reader does
    // not take it for a position.
    w.section >= 0 ? out.Int(w.section) : out.Null();
    out.Key("text").String(w.text);
    out.EndObject();
  }
  out.EndArray();
  out.Key("passed").Bool(audit.Passed());
  out.EndObject();
  // The result is a string of its own, so it outlives the local writer.
  return std::string(out.Text());
}

} // namespace tsxskin
