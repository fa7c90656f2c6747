// SectionCapture.h - reading one section polyhedron into a new SectionRecord.
#ifndef VELDAMO_SECTION_CAPTURE_H
#define VELDAMO_SECTION_CAPTURE_H

#include "skin/SkinCommand.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

// Captures the polyhedron `polyhedron` (of type ObjTypePolyhedron) into the state's
// SectionTable[SectionCount]: its ring in the order of the ring face, its vertex transform and axes, and
// its start vertex. On success SectionCount grows by one; on failure the code is reported and
// LastErrorCode is set. Precondition: the caller has checked the type. May throw EConvertError.
void CaptureSection(SkinState& state, SkinHost& host, TsxHandle polyhedron, bool ApplyAxesRotation);

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin

#endif
