// SkinReport.cpp - what tsxskin --report writes.
#include "tools/SkinReport.h"

#include <charconv>
#include <cmath>
#include <string>

namespace tsxskin {

nlohmann::ordered_json FloatToJson(float value) {
  if (std::isnan(value))
    return "nan";
  if (std::isinf(value))
    return value > 0 ? "inf" : "-inf";
  // The shortest text of the float, read back as double, prints as that same text.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::stod(std::string(text, end));
}

nlohmann::ordered_json VectorToJson(const Vector3f& v) {
  return nlohmann::ordered_json::array({FloatToJson(v.x), FloatToJson(v.y), FloatToJson(v.z)});
}

namespace {

nlohmann::ordered_json SkinToJson(TsxHandle skin) {
  if (skin == 0)
    return nullptr;
  const refhost::PolyhedronView view = refhost::ViewPolyhedron(skin);
  nlohmann::ordered_json vertices = nlohmann::ordered_json::array();
  for (const Vector3f& v : view.vertices)
    vertices.push_back(VectorToJson(v));
  nlohmann::ordered_json orientation = nlohmann::ordered_json::array();
  for (const Vector3f& axis : view.axes.orientation)
    orientation.push_back(VectorToJson(axis));
  return {{"vertices", vertices},
          {"faceCount", view.faces.size()},
          {"axes", {{"position", VectorToJson(view.axes.position)}, {"orientation", orientation}}}};
}

nlohmann::ordered_json SceneObjectsToJson(const std::vector<TsxHandle>& objects) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (TsxHandle object : objects)
    list.push_back({{"handle", object}, {"name", refhost::NameOf(object)}, {"type", tsxSobjGetType(object)}});
  return list;
}

} // namespace

nlohmann::ordered_json MakeReport(const RunResult& result) {
  nlohmann::ordered_json messages = nlohmann::ordered_json::array();
  for (const ShownMessage& message : result.messages)
    messages.push_back({{"kind", message.kind == skin::SkinMessageKind::Error ? "error" : "information"},
                        {"text", message.text}});
  nlohmann::ordered_json report;
  report["lastErrorCode"] = result.lastErrorCode;
  report["messages"] = messages;
  report["conversionFailure"] =
      result.conversionFailure ? nlohmann::ordered_json(*result.conversionFailure) : nullptr;
  report["sectionCount"] = result.sectionCount;
  report["ringVertexCount"] = result.ringVertexCount;
  report["ringStartInSkin"] = result.ringStartInSkin;
  report["skin"] = SkinToJson(result.skin);
  report["sceneObjects"] = SceneObjectsToJson(result.sceneObjects);
  report["outstandingBlocks"] = result.outstandingBlocks;
  report["hostFaults"] = result.hostFaults;
  return report;
}

std::string JsonFileText(const nlohmann::ordered_json& json) {
  return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
}

} // namespace tsxskin
