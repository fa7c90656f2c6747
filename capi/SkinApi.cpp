// SkinApi.cpp - one Skin command on a scene: the library's own host runs it on the scene as it stands,
// with the command state and the arena of the calling thread, and what it left moves into an outcome.
//
// Nothing here is shared between threads: commands on different scenes run side by side, and so do
// commands on one scene, which they only read.
#include <string>
#include <vector>

#include "capi/Boundary.h"
#include "capi/Registry.h"
#include "capi/SceneHost.h"
#include "skin/SkinCommand.h"

using namespace capi;

namespace {

// Rewinds the thread's arena however the command ends: its blocks are all given back by then, and the
// host's arrays are of no use after it.
class ArenaRewind {
public:
  explicit ArenaRewind(Arena& arena) : arena_(arena) {}
  ~ArenaRewind() { arena_.Rewind(); }
  ArenaRewind(const ArenaRewind&) = delete;
  ArenaRewind& operator=(const ArenaRewind&) = delete;

private:
  Arena& arena_;
};

void FillOutcome(Outcome& outcome, const skin::CommandStateView& state, const SceneHost& host,
                 const std::optional<std::string>& conversionFailure) {
  outcome.errorCode = state.lastErrorCode;
  if (conversionFailure) {
    outcome.result = VS_SKIN_CONVERSION_FAILED;
    outcome.message = *conversionFailure;
  } else if (state.lastErrorCode != skin::errNone) {
    outcome.result = VS_SKIN_ERROR_REPORTED;
  }
  for (const skin::RecordedMessage& message : host.messages)
    if (message.kind == skin::SkinMessageKind::Error && outcome.message.empty())
      outcome.message = message.text;
  outcome.sectionCount = state.sectionCount;
  outcome.ringVertexCount = state.ringVertexCount;
  if (state.ringStartInSkin != nullptr)
    outcome.ringStarts.assign(state.ringStartInSkin, state.ringStartInSkin + state.sectionCount);
  outcome.outstandingBlocks = host.OutstandingBlocks();
}

} // namespace

extern "C" {

int32_t vs_skin(vs_scene scene, uint32_t flags, vs_outcome* out_outcome) {
  return Guarded([&] {
    const HeldScene source = ReadScene(scene);
    RequirePointer(out_outcome, "out_outcome");
    if ((flags & ~uint32_t{VS_APPLY_AXES_ROTATION}) != 0)
      Refuse(VS_ERR_INVALID_ARGUMENT,
             "flags " + std::to_string(flags) + " holds bits other than VS_APPLY_AXES_ROTATION");
    auto outcome = std::make_unique<Outcome>();

    Workspace& workspace = ThisThreadsWorkspace();
    const ArenaRewind rewind(workspace.arena);
    SceneHost host(*source, workspace);
    std::optional<std::string> conversionFailure;
    try {
      skin::BuildSkin(*workspace.state, host, (flags & VS_APPLY_AXES_ROTATION) != 0);
    } catch (const skin::EConvertError& failure) {
      conversionFailure = failure.what();
    }
    const skin::CommandStateView state = skin::CommandState(*workspace.state);
    FillOutcome(*outcome, state, host, conversionFailure);
    if (outcome->result == VS_SKIN_MADE) {
      outcome->skin = host.TakeSkin();
      if (!outcome->skin)
        Refuse(VS_ERR_INTERNAL, "the command ended without a report and without a skin in the scene");
    }
    *out_outcome = AddOutcome(std::move(outcome));
  });
}

} // extern "C"
