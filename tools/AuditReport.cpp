// AuditReport.cpp - writing the audit down for people and for programs.
#include "tools/AuditReport.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

#include "tools/Counted.h"
#include "tools/SkinReport.h"

namespace tsxskin {

namespace {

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

void WriteStart(std::ostringstream& out, const SectionAudit& s, bool applyAxesRotation) {
  const StartExplanation& start = *s.start;
  out << "    start vertex " << start.start << " at " << Point(s.ring[size_t(start.start)]);
  if (s.commandStart && *s.commandStart != start.start)
    out << " (the command chose " << *s.commandStart << ")";
  out << "\n";
  if (applyAxesRotation && s.axesYAngle)
    out << "      chosen on the ring turned by " << Number(-Degrees(*s.axesYAngle))
        << " degrees about Z (its Y axis against its axes' Y direction)\n";
  out << "      candidates, |x| key " << start.absXKeys[size_t(start.start)] << " and x key "
      << start.xKeys[size_t(start.start)] << ":";
  for (const StartCandidate& c : start.candidates)
    out << " vertex " << c.vertex << " (distance key " << c.distanceKey << ")"
        << (&c == &start.candidates.back() ? "" : ",");
  out << "\n";
  if (start.nearTies.empty()) {
    out << "      near-ties: none\n";
    return;
  }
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
  for (const SectionAudit& s : audit.sections)
    WriteSection(out, s, audit.applyAxesRotation);
  for (const std::string& other : audit.otherEntries)
    out << "  not a section: " << other << "\n";

  if (!audit.pairs.empty()) {
    out << "\nRing pairs (summed vertex distance at the alignment the skin gets, against the best cyclic "
           "shift):\n";
    for (const PairAudit& pair : audit.pairs) {
      out << "  " << audit.sections[size_t(pair.from)].name << " -> " << audit.sections[size_t(pair.to)].name
          << ": chosen shift " << pair.chosenShift << ", " << Number(pair.chosenDistance) << "; best shift "
          << pair.best.shift << ", " << Number(pair.best.distance);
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

nlohmann::ordered_json StartJson(const SectionAudit& s) {
  if (!s.start)
    return nullptr;
  const StartExplanation& start = *s.start;
  nlohmann::ordered_json candidates = nlohmann::ordered_json::array();
  for (const StartCandidate& c : start.candidates)
    candidates.push_back({{"vertex", c.vertex},
                          {"absXKey", start.absXKeys[size_t(c.vertex)]},
                          {"xKey", start.xKeys[size_t(c.vertex)]},
                          {"distance", FloatToJson(c.distance)},
                          {"distanceKey", c.distanceKey}});
  nlohmann::ordered_json ties = nlohmann::ordered_json::array();
  for (const NearTie& tie : start.nearTies)
    ties.push_back({{"kind", NearTieName(tie.kind)},
                    {"vertex", tie.vertex},
                    {"key", tie.key},
                    {"winnerKey", tie.winnerKey}});
  return {{"vertex", start.start},
          {"commandVertex", s.commandStart ? nlohmann::ordered_json(*s.commandStart) : nullptr},
          {"axesYAngleDegrees", s.axesYAngle ? nlohmann::ordered_json(Degrees(*s.axesYAngle)) : nullptr},
          {"candidates", candidates},
          {"nearTies", ties}};
}

nlohmann::ordered_json SectionJson(const SectionAudit& s) {
  nlohmann::ordered_json ringFace = nullptr;
  if (s.ringFace.face >= 0)
    ringFace = {{"face", s.ringFace.face},
                {"reason", s.ringFace.reason},
                {"normalZ", {FloatToJson(s.ringFace.normalZ[0]), FloatToJson(s.ringFace.normalZ[1])}}};
  nlohmann::ordered_json geometry = nullptr;
  if (!s.ring.empty())
    geometry = {{"planarity", s.planarity},
                {"area", s.area},
                {"winding", WindingName(s.winding)},
                {"normal", {s.localNormal.x(), s.localNormal.y(), s.localNormal.z()}}};
  return {{"index", s.index},         {"name", s.name},
          {"path", s.path},           {"vertexCount", s.vertexCount},
          {"faceCount", s.faceCount}, {"captured", s.captured},
          {"ringFace", ringFace},     {"geometry", geometry},
          {"start", StartJson(s)},    {"problems", s.problems}};
}

} // namespace

nlohmann::ordered_json AuditJson(const SceneAudit& audit, const std::string& sceneName) {
  nlohmann::ordered_json sections = nlohmann::ordered_json::array();
  for (const SectionAudit& s : audit.sections)
    sections.push_back(SectionJson(s));
  nlohmann::ordered_json pairs = nlohmann::ordered_json::array();
  for (const PairAudit& pair : audit.pairs)
    pairs.push_back({{"from", pair.from},
                     {"to", pair.to},
                     {"chosenShift", pair.chosenShift},
                     {"chosenDistance", pair.chosenDistance},
                     {"bestShift", pair.best.shift},
                     {"bestDistance", pair.best.distance},
                     {"twisted", pair.twisted},
                     {"twistSteps", pair.twistSteps},
                     {"windsAgainst", pair.windsAgainst},
                     {"facesInward", pair.facesInward}});
  nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
  for (const AuditWarning& w : audit.warnings)
    warnings.push_back({{"kind", w.kind},
                        {"section", w.section >= 0 ? nlohmann::ordered_json(w.section) : nullptr},
                        {"text", w.text}});
  const AuditOutcome& outcome = audit.outcome;
  return {{"scene", sceneName},
          {"applyAxesRotation", audit.applyAxesRotation},
          {"selection", audit.selection.empty() ? nlohmann::ordered_json(nullptr)
                                                : nlohmann::ordered_json(audit.selection)},
          {"ringVertexCount", audit.ringVertexCount},
          {"ringStartInSkin", audit.ringStartInSkin},
          {"sections", sections},
          {"otherEntries", audit.otherEntries},
          {"pairs", pairs},
          {"outcome",
           {{"skinMade", outcome.SkinMade()},
            {"code", outcome.code},
            {"message", outcome.message.empty() ? nlohmann::ordered_json(nullptr)
                                                : nlohmann::ordered_json(outcome.message)},
            {"conversionFailure",
             outcome.conversionFailure ? nlohmann::ordered_json(*outcome.conversionFailure) : nullptr},
            {"stopsAt", outcome.stopsAt ? nlohmann::ordered_json(*outcome.stopsAt) : nullptr},
            {"offendingSection",
             outcome.offendingSection ? nlohmann::ordered_json(*outcome.offendingSection) : nullptr},
            {"text", OutcomeText(audit)}}},
          {"warnings", warnings},
          {"passed", audit.Passed()}};
}

} // namespace tsxskin
