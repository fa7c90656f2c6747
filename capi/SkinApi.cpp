// SkinApi.cpp - one Skin command on a scene: the library's own host runs it on the scene as it stands,
// with the command state and the arena of the calling thread, and what it left moves into an outcome.
//
// Nothing here is shared between threads: commands on different scenes run side by side, and so do
// commands on one scene, which they only read.
#include <cstring>
#include <numeric>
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

void CheckFlags(uint32_t flags, uint32_t known, const char* names) {
  if ((flags & ~known) != 0)
    Refuse(VS_ERR_INVALID_ARGUMENT, "flags " + std::to_string(flags) + " holds bits other than " + names);
}

// Runs the command on `source` with the calling thread's workspace; the outcome it gives is registered.
vs_outcome RunCommand(const Scene& source, uint32_t flags) {
  const bool faceSizes = (flags & VS_MAKE_FACE_SIZES) != 0;
  auto outcome = std::make_unique<Outcome>();
  Workspace& workspace = ThisThreadsWorkspace();
  const ArenaRewind rewind(workspace.arena);
  SceneHost host(source, workspace);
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
    if (faceSizes)
      MakeFaceSizes(*outcome); // not given out yet: no lock
  }
  return AddOutcome(std::move(outcome));
}

} // namespace

extern "C" {

int32_t vs_skin(vs_scene scene, uint32_t flags, vs_outcome* out_outcome) {
  return Guarded([&] {
    const HeldScene source = ReadScene(scene);
    RequirePointer(out_outcome, "out_outcome");
    CheckFlags(flags, VS_APPLY_AXES_ROTATION, "VS_APPLY_AXES_ROTATION");
    *out_outcome = RunCommand(*source, flags);
  });
}

int32_t vs_skin_sections(const float* vertices, const size_t* vertex_counts, size_t count, uint32_t flags,
                         vs_outcome* out_outcome) {
  return Guarded([&] {
    RequirePointer(out_outcome, "out_outcome");
    CheckFlags(flags, VS_APPLY_AXES_ROTATION | VS_MAKE_FACE_SIZES,
               "VS_APPLY_AXES_ROTATION and VS_MAKE_FACE_SIZES");
    if (count > VS_MAX_NODES - 1)
      Refuse(VS_ERR_LIMIT, "count " + std::to_string(count) +
                               " sections and their group would be more than " +
                               std::to_string(VS_MAX_NODES) + " nodes");
    if (count > 0)
      RequirePointer(vertex_counts, "vertex_counts");
    // The scene of the steps this call stands for, made here and never given out: one group, selected,
    // holding every section as a polyhedron with the two sides of its flat polygon.
    Scene scene;
    std::vector<scenefile::NodeDescription>& nodes = scene.description.nodes;
    nodes.resize(count + 1);
    nodes[0].kind = scenefile::NodeKind::Group;
    size_t vertex = 0;
    for (size_t i = 0; i < count; ++i) {
      try {
        const size_t n = vertex_counts[i];
        if (n > VS_MAX_VERTICES)
          Refuse(VS_ERR_LIMIT,
                 "vertex_count " + std::to_string(n) + " is more than " + std::to_string(VS_MAX_VERTICES));
        if (n > 0)
          RequirePointer(vertices, "vertices");
        scenefile::NodeDescription& node = nodes[i + 1];
        node.kind = scenefile::NodeKind::Polyhedron;
        node.parent = 0;
        node.vertices.resize(n);
        static_assert(sizeof(Vector3f) == 3 * sizeof(float), "a vertex is three floats, unpadded");
        if (n > 0)
          std::memcpy(node.vertices.data(), vertices + 3 * vertex, n * sizeof(Vector3f));
        std::vector<int32_t> ring(n);
        std::iota(ring.begin(), ring.end(), 0);
        node.faces = {ring, std::vector<int32_t>(ring.rbegin(), ring.rend())};
        vertex += n;
      } catch (Refusal& refusal) {
        refusal.message = "section " + std::to_string(i) + ": " + refusal.message;
        throw;
      }
    }
    scene.description.selection = 0;
    *out_outcome = RunCommand(scene, flags);
  });
}

} // extern "C"
