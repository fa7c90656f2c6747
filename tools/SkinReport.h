// SkinReport.h - the JSON report of one Skin command.
#ifndef VELDAMO_SKIN_REPORT_H
#define VELDAMO_SKIN_REPORT_H

#include <string>

#include "tools/SkinRun.h"

namespace tsxskin {

// The report as JSON text: lastErrorCode, messages, conversionFailure, sectionCount, ringVertexCount,
// ringStartInSkin, skin, sceneObjects, outstandingBlocks, hostFaults.
std::string ReportJson(const RunResult& result);

} // namespace tsxskin

#endif
