// PluginCommand.cpp - the command as the plug-in runs it: one state for the process, in static storage,
// and the host's own tsx functions behind the host interface.
#include "skin/SkinErrors.h"
#include "skin/SkinState.h"

namespace skin {

VELDAMO_SKIN_BUILD_NAMESPACE

namespace {

// Constant-initialised: zero before any code of the library runs, never made or released as a whole.
constinit SkinState ProcessState;

// Each operation hands its call on to the host's function of the same name, arguments and result as
// they are, so the host sees exactly the calls the command makes.
class TsxFunctionHost final : public SkinHost {
public:
  TsxHandle GetCurrentSelection() override { return tsxGetCurrentSelection(); }
  int32_t SobjGetType(TsxHandle node) override { return tsxSobjGetType(node); }
  TsxHandle GNodeGetFirstChild(TsxHandle group) override { return tsxGNodeGetFirstChild(group); }
  TsxHandle GNodeGetNext(TsxHandle node) override { return tsxGNodeGetNext(node); }
  void GNodeGetAxesPosition(TsxHandle node, Vector3f* position) override {
    tsxGNodeGetAxesPosition(node, position);
  }
  void GNodeGetAxesOrientation(TsxHandle node, Vector3f* orientation3) override {
    tsxGNodeGetAxesOrientation(node, orientation3);
  }
  void MNodeSetAxesPosition(TsxHandle node, const Vector3f* position) override {
    tsxMNodeSetAxesPosition(node, position);
  }
  void MNodeSetAxesOrientation(TsxHandle node, const Vector3f* orientation3) override {
    tsxMNodeSetAxesOrientation(node, orientation3);
  }
  int32_t PolyhGetNbrVxs(TsxHandle polyhedron) override { return tsxPolyhGetNbrVxs(polyhedron); }
  int32_t PolyhGetNbrFaces(TsxHandle polyhedron) override { return tsxPolyhGetNbrFaces(polyhedron); }
  Vector3f* PolyhGetVxArray(TsxHandle polyhedron) override { return tsxPolyhGetVxArray(polyhedron); }
  Transform3f* PolyhGetVxTxmx(TsxHandle polyhedron, Transform3f* workArea) override {
    return tsxPolyhGetVxTxmx(polyhedron, workArea);
  }
  FaceRecord** PolyhGetFaceptrArray(TsxHandle polyhedron) override {
    return tsxPolyhGetFaceptrArray(polyhedron);
  }
  void PolyhGetFaceNormal(TsxHandle polyhedron, FaceRecord* face, Vector3f* normal) override {
    tsxPolyhGetFaceNormal(polyhedron, face, normal);
  }
  TsxHandle CreateCylinder(int32_t perRing, int32_t rings, float r1, float r2, float h) override {
    return tsxCreateCylinder(perRing, rings, r1, r2, h);
  }
  void PolyhComputeFaceAdjacency(TsxHandle polyhedron) override { tsxPolyhComputeFaceAdjacency(polyhedron); }
  void PolyhMarkTopologyChange(TsxHandle polyhedron) override { tsxPolyhMarkTopologyChange(polyhedron); }
  void PolyhMarkGeomChange(TsxHandle polyhedron) override { tsxPolyhMarkGeomChange(polyhedron); }
  void PolyhInitializeMaterials(TsxHandle polyhedron) override { tsxPolyhInitializeMaterials(polyhedron); }
  void SceneAddObject(TsxHandle object, int32_t flags) override { tsxSceneAddObject(object, flags); }
  void* Malloc(int32_t bytes) override { return tsxMalloc(bytes); }
  void Free(void* block) override { tsxFree(block); }
  void UnMatrix3f(const Transform3f* m, Transform3f* rotation, float* scale24) override {
    tsxUnMatrix3f(m, rotation, scale24);
  }
  void RotateVecs3f(int32_t count, const Vector3f* src, Vector3f* dst, const Transform3f* m) override {
    tsxRotateVecs3f(count, src, dst, m);
  }
  void MakePureRotMx3f(const Vector3f* axis, float angle, Transform3f* m, Transform3f* inverse) override {
    tsxMakePureRotMx3f(axis, angle, m, inverse);
  }
  void GetMxTranslation3f(Vector3f* translation, const Transform3f* m) override {
    tsxGetMxTranslation3f(translation, m);
  }
  // The host's float result is passed on as it came; the command rounds it where it takes it.
  float DistanceToPoint3f(const Vector3f* a, const Vector3f* b) override {
    return tsxDistanceToPoint3f(a, b);
  }
  float AngleBtwVecs3f(const Vector3f* a, const Vector3f* b, const Vector3f* origin) override {
    return tsxAngleBtwVecs3f(a, b, origin);
  }
  void ShowMessage(const char* text, SkinMessageKind kind) override { PassToMessageHandler(text, kind); }
};

constinit TsxFunctionHost HostFunctions;

} // namespace

SkinState& ProcessSkinState() {
  return ProcessState;
}

SkinHost& TsxFunctions() {
  return HostFunctions;
}

void BuildSkin(bool ApplyAxesRotation) {
  BuildSkin(ProcessState, HostFunctions, ApplyAxesRotation);
}

CommandStateView CommandState() {
  return CommandState(ProcessState);
}

CapturedSection CapturedSectionAt(int n) {
  return CapturedSectionAt(ProcessState, n);
}

bool SectionTablesEmpty() {
  return SectionTablesEmpty(ProcessState);
}

std::vector<int32_t> MapRingStarts(TsxHandle skinObject) {
  return MapRingStarts(ProcessState, HostFunctions, skinObject);
}

AxesTurn TurnAgainstAxes(const Transform3f& vertexTransform, const Vector3f axesOrientation[3],
                         Vector3f* ring, int32_t count, Vector3f* reference) {
  return TurnAgainstAxes(HostFunctions, vertexTransform, axesOrientation, ring, count, reference);
}

VELDAMO_SKIN_BUILD_NAMESPACE_END

} // namespace skin
