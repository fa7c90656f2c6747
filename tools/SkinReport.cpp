// SkinReport.cpp - what tsxskin --report writes.
#include "tools/SkinReport.h"

#include "tools/JsonOut.h"

namespace tsxskin {

namespace {

// Writes a finished run as one JSON object, key by key, through a single JsonOut that the helpers
// write into. The result holds only handles for the skin and the scene's objects; their vertices,
// axes, names and types are asked from the host while writing. The scene of that run must
// therefore still be loaded when ReportJson is called.
void WriteSkin(JsonOut& out, TsxHandle skin) {
  // The caller has already written the key, so a run without a skin still needs a value here.
  if (skin == 0)
    return out.Null();
  const refhost::PolyhedronView view = refhost::ViewPolyhedron(skin);
  out.StartObject();
  out.Key("vertices").StartArray();
  for (const Vector3f& v : view.vertices)
    out.Vector(v);
  out.EndArray();
  out.Key("faceCount").Uint(view.faces.size());
  out.Key("axes").StartObject();
  out.Key("position").Vector(view.axes.position);
  out.Key("orientation").StartArray();
  for (const Vector3f& axis : view.axes.orientation)
    out.Vector(axis);
  out.EndArray();
  out.EndObject();
  out.EndObject();
}

void WriteSceneObjects(JsonOut& out, const std::vector<TsxHandle>& objects) {
  out.StartArray();
  for (TsxHandle object : objects) {
    out.StartObject();
    out.Key("handle").Uint(object);
    out.Key("name").String(refhost::NameOf(object));
    out.Key("type").Int(tsxSobjGetType(object));
    out.EndObject();
  }
  out.EndArray();
}

} // namespace

std::string ReportJson(const RunResult& result) {
  JsonOut out;
  out.StartObject();
  out.Key("lastErrorCode").Int(result.lastErrorCode);
  out.Key("messages").StartArray();
  for (const ShownMessage& message : result.messages) {
    out.StartObject();
    // Any kind other than Error is reported as information.
    out.Key("kind").String(message.kind == skin::SkinMessageKind::Error ? "error" : "information");
    out.Key("text").String(message.text);
    out.EndObject();
  }
  out.EndArray();
  out.Key("conversionFailure").OptionalString(result.conversionFailure);
  out.Key("sectionCount").Uint(result.sectionCount);
  out.Key("ringVertexCount").Uint(result.ringVertexCount);
  out.Key("ringStartInSkin").IntArray(result.ringStartInSkin);
  out.Key("skin");
  WriteSkin(out, result.skin);
  out.Key("sceneObjects");
  WriteSceneObjects(out, result.sceneObjects);
  out.Key("outstandingBlocks").Uint(result.outstandingBlocks);
  out.Key("hostFaults").StringArray(result.hostFaults);
  out.EndObject();
  // The text is copied out because the writer ends with this function.
  return std::string(out.Text());
}

} // namespace tsxskin
