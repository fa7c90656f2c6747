// SkinReport.h - the JSON report of one Skin command.
#ifndef VELDAMO_SKIN_REPORT_H
#define VELDAMO_SKIN_REPORT_H

#include <string>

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

// `json` as tsxskin writes it to a file: indented by two, with a final line break. Names come from the
// input as written, so a byte that is not UTF-8 is written as U+FFFD rather than refused.
std::string JsonFileText(const nlohmann::ordered_json& json);

} // namespace tsxskin

#endif
