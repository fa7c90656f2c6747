// SkinReport.h - the JSON report of one Skin command.
#ifndef VELDAMO_SKIN_REPORT_H
#define VELDAMO_SKIN_REPORT_H

#include <nlohmann/json.hpp>

#include "tools/SkinRun.h"

namespace tsxskin {

// A float as JSON: a number with the shortest digits that read back to the same float, or the
// strings "nan", "inf", "-inf" as in scene files.
nlohmann::ordered_json FloatToJson(float value);
nlohmann::ordered_json VectorToJson(const Vector3f& v);

// lastErrorCode, messages, conversionFailure, sectionCount, ringVertexCount, ringStartInSkin, skin,
// sceneObjects, outstandingBlocks, hostFaults.
nlohmann::ordered_json MakeReport(const RunResult& result);

} // namespace tsxskin

#endif
