// SectionMeasures.h - the audit of one section: its ring face, its ring, the ring's planarity, area
// and winding, the start vertex rule laid open, and every reason the command refuses it.
#ifndef VELDAMO_SECTION_MEASURES_H
#define VELDAMO_SECTION_MEASURES_H

#include <cstdio>
#include <string>

#include "tools/CommandSnapshot.h"
#include "tools/SectionAudit.h"

namespace tsxskin::audit {

// printf's format for the audit's texts.
std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// Audits the walk entry `entry`, section number `index`; `firstVertexCount` is the first section's.
SectionAudit AuditSection(const WalkEntry& entry, int index, int firstVertexCount, bool applyAxesRotation);

} // namespace tsxskin::audit

#endif
