// PairAudits.h - the audit of each pair of consecutive rings (alignment against the best cyclic shift,
// winding, the side the skin's faces will show), and the warnings of the whole audit.
#ifndef VELDAMO_PAIR_AUDITS_H
#define VELDAMO_PAIR_AUDITS_H

#include <cstdint>

#include "tools/SectionAudit.h"

namespace tsxskin::audit {

// Sections `a` and `b`, consecutive, with the start positions the ring mapping gave them.
PairAudit AuditPair(const SectionAudit& a, const SectionAudit& b, int32_t startPosA, int32_t startPosB);

// Adds to audit.warnings everything the outcome, the sections and the pairs call for.
void CollectWarnings(SceneAudit& audit);

} // namespace tsxskin::audit

#endif
