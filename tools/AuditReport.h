// AuditReport.h - the audit as a readable text and as JSON.
#ifndef VELDAMO_AUDIT_REPORT_H
#define VELDAMO_AUDIT_REPORT_H

#include <string>

#include <nlohmann/json.hpp>

#include "tools/SectionAudit.h"

namespace tsxskin {

// Per section in walk order, then per ring pair, then the outcome and every warning. `sceneName`
// names the input in the heading.
std::string AuditText(const SceneAudit& audit, const std::string& sceneName);

// The same facts: scene, applyAxesRotation, selection, sections, otherEntries, pairs, outcome,
// warnings, passed.
nlohmann::ordered_json AuditJson(const SceneAudit& audit, const std::string& sceneName);

} // namespace tsxskin

#endif
