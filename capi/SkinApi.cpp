// SkinApi.cpp - one Skin command on a scene: the reference host holds the scene, the command runs as
// in trueSpace, and what it left moves into an outcome.
//
// The host keeps the scene it last loaded. A command on the same scene, unchanged since, runs on it
// again once the objects the last command made are taken out, as a user skins the same scene twice:
// loading a large scene anew costs more than the command. Anything unusual in the last command (a host
// fault, blocks it left, a failure) makes the next one load afresh. The host's call log, which only
// tests read, is off; its checks of every call are kept. The host recycles the blocks the command gives
// back for the next command, as a long-running host's allocator does: a command then writes into memory
// touched before instead of fresh pages. When the last scene goes, the host gives everything back.
#include <string>
#include <vector>

#include "capi/Boundary.h"
#include "capi/Registry.h"
#include "skin/SkinCommand.h"

using namespace capi;

namespace {

uint64_t LoadedRevision = 0; // the revision of the scene the host holds; 0 for none

// Gives the host `scene` in the state it was loaded in, without its polyhedra's vertices: those the
// scene lends it for each command (LentVertices).
void HoldScene(const Scene& scene) {
  refhost::SetBlockRecycling(true);
  if (LoadedRevision != 0 && LoadedRevision == scene.revision) {
    refhost::DiscardMadeObjects();
    refhost::ResetCounters();
    return;
  }
  LoadedRevision = 0;
  refhost::LoadScene(scene.description, refhost::LoadedVertices::Lent);
  refhost::SetCallLogging(false);
  LoadedRevision = scene.revision;
}

// The scene's vertex arrays, moved into the host's polyhedra for the time of one command and moved back
// when it ends, however it ends: a scene of a thousand sections is not copied a second time, and stays
// the caller's, whole, for the next command, a file or a read.
class LentVertices {
public:
  explicit LentVertices(Scene& scene) : scene_(scene) { Swap(); }
  ~LentVertices() { Swap(); }
  LentVertices(const LentVertices&) = delete;
  LentVertices& operator=(const LentVertices&) = delete;

private:
  void Swap() noexcept {
    std::vector<scenefile::NodeDescription>& nodes = scene_.description.nodes;
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].kind == scenefile::NodeKind::Polyhedron)
        refhost::SwapLoadedVertices(static_cast<TsxHandle>(i + 1), nodes[i].vertices);
  }
  Scene& scene_;
};

void FillOutcome(Outcome& outcome, const skin::RecordedCommand& command) {
  const skin::CommandStateView state = skin::CommandState();
  outcome.errorCode = state.lastErrorCode;
  if (command.conversionFailure) {
    outcome.result = VS_SKIN_CONVERSION_FAILED;
    outcome.message = *command.conversionFailure;
  } else if (state.lastErrorCode != skin::errNone) {
    outcome.result = VS_SKIN_ERROR_REPORTED;
  }
  for (const skin::RecordedMessage& message : command.messages)
    if (message.kind == skin::SkinMessageKind::Error && outcome.message.empty())
      outcome.message = message.text;
  outcome.sectionCount = state.sectionCount;
  outcome.ringVertexCount = state.ringVertexCount;
  if (state.ringStartInSkin != nullptr)
    outcome.ringStarts.assign(state.ringStartInSkin, state.ringStartInSkin + state.sectionCount);
  outcome.hostFaults = refhost::Faults();
  outcome.outstandingBlocks = refhost::Allocations().outstandingBlocks;
}

} // namespace

namespace capi {

void ForgetLoadedScene(const Scene& scene) {
  if (LoadedRevision != 0 && LoadedRevision == scene.revision) {
    LoadedRevision = 0;
    refhost::Reset(); // the host lets go of the scene's copy
  }
  if (LiveScenes() == 1) // the last one goes
    refhost::SetBlockRecycling(false);
}

} // namespace capi

extern "C" {

int32_t vs_skin(vs_scene scene, uint32_t flags, vs_outcome* out_outcome) {
  return Guarded([&] {
    Scene& source = SceneOf(scene);
    RequirePointer(out_outcome, "out_outcome");
    if ((flags & ~uint32_t{VS_APPLY_AXES_ROTATION}) != 0)
      Refuse(VS_ERR_INVALID_ARGUMENT,
             "flags " + std::to_string(flags) + " holds bits other than VS_APPLY_AXES_ROTATION");
    auto outcome = std::make_unique<Outcome>();

    HoldScene(source);
    // Whatever goes wrong from here on, the next command loads the scene afresh.
    const uint64_t revision = LoadedRevision;
    LoadedRevision = 0;
    const skin::RecordedCommand command = [&] {
      const LentVertices lent(source);
      return skin::RunRecordedCommand((flags & VS_APPLY_AXES_ROTATION) != 0);
    }();
    FillOutcome(*outcome, command);
    const skin::CommandStateView state = skin::CommandState();
    if (outcome->result == VS_SKIN_MADE && state.skinObject != 0) {
      refhost::TakenMesh mesh;
      if (!refhost::TakeMadeMesh(state.skinObject, mesh))
        Refuse(VS_ERR_INTERNAL, "the command made a skin that the host does not hold");
      outcome->skin = std::move(mesh);
    }
    const vs_outcome handle = AddOutcome(std::move(outcome));
    const Outcome& made = OutcomeOf(handle);
    if (made.hostFaults.empty() && made.outstandingBlocks == 0)
      LoadedRevision = revision;
    *out_outcome = handle;
  });
}

} // extern "C"
