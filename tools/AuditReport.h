// AuditReport.h - the audit as a readable text and as JSON.
#ifndef VELDAMO_AUDIT_REPORT_H
#define VELDAMO_AUDIT_REPORT_H

#include <string>

#include "tools/SectionAudit.h"

namespace tsxskin {

// Per section in walk order, then per ring pair, then the outcome and every warning. `sceneName`
// names the input in the heading.
std::string AuditText(const SceneAudit& audit, const std::string& sceneName);

// The same facts as JSON text: scene, applyAxesRotation, selection, ringVertexCount, ringStartInSkin,
// sections, otherEntries, walkSections, leftOut (sections, otherEntries, text), pairs, outcome, warnings,
// passed.
std::string AuditJson(const SceneAudit& audit, const std::string& sceneName);

} // namespace tsxskin

#endif
