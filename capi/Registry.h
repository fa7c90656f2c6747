// Registry.h - the scenes and outcomes the library has given out, by handle, and how a call holds one.
// Private to capi/.
//
// The table of live handles is the library's one process-wide structure: a call holds its lock for the
// moment of a look-up only. A scene found is held by the call (it outlives a vs_scene_free on another
// thread until the call ends) and locked for it: shared by calls that only read it (a Skin command among
// them), exclusively by calls that change it. An outcome does not change once made, but for the face
// sizes made on first demand, which have a lock of their own.
#ifndef VELDAMO_CAPI_REGISTRY_H
#define VELDAMO_CAPI_REGISTRY_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "capi/Lock.h"
#include "capi/veldamo_skin.h"
#include "scenefile/SceneFile.h"

namespace capi {

// A revision number never given out before: a scene's content is known by it.
uint64_t NewRevision();

// A scene the caller builds or reads: its description is the scene the library's host runs the Skin
// command on (node i is the host's handle i + 1), and the handle of each node.
struct Scene {
  scenefile::SceneDescription description;
  std::vector<uint32_t> nodeHandles;               // per node, ascending: handles are given out in order
  std::unordered_map<std::string, int> namedNodes; // node index by name, named nodes only
  // Polyhedra's faces as flat arrays, made when they are first read; dropped when a node is added.
  struct FlatFaces {
    std::vector<uint32_t> sizes;
    std::vector<int32_t> corners;
  };
  std::unordered_map<int, FlatFaces> flatFaces;
  // The node handles depth first (each group before its children, siblings in the order they were added),
  // as a scene file lists them and the Skin command takes them; made when first asked for, dropped when a
  // node is added. Nodes are stored in the order they were added, which differs once a node is added to a
  // group that has a later sibling.
  std::vector<uint32_t> depthFirst;
  uint64_t revision = NewRevision(); // a new one with every change of the description
  mutable SharedMutex access;        // see the top of this header

  // The index of `node` in this scene; refuses any other handle. VS_NO_NODE gives -1 when `allowNone`.
  int IndexOf(vs_node node, bool allowNone, const char* argument) const;
  // The handle of node `index`, VS_NO_NODE for -1.
  vs_node HandleOf(int index) const {
    return vs_node{index < 0 ? 0u : nodeHandles[static_cast<size_t>(index)]};
  }
};

// The skin one command made: its vertices and faces, axes and transform, as the host held them. The
// vertices, the corners and the face sizes lie in one block, in this order, each straight after the one
// before: one allocation a skin, and a reader can see the three through one piece of memory.
struct SkinMesh {
  std::unique_ptr<std::byte[]> block;
  Vector3f* vertices = nullptr; // vertexCount entries, at the block's start
  size_t vertexCount = 0;
  size_t faceCount = 0;
  size_t cornerCount = 0;
  int32_t* corners = nullptr;    // cornerCount entries, after the vertices
  uint32_t* faceSizes = nullptr; // faceCount entries, after the corners: written by MakeFaceSizes
  // Faces 0 to uniformFaces - 1 have uniformCorners corners each; face uniformFaces + k starts at corner
  // faceStarts[k] (faceCount - uniformFaces + 1 entries, the last being cornerCount).
  size_t uniformFaces = 0;
  uint32_t uniformCorners = 0;
  std::vector<uint32_t> faceStarts;
  Transform3f transform = scenefile::IdentityTransform();
  scenefile::Axes axes;

  size_t FaceStart(size_t face) const {
    return face < uniformFaces ? face * uniformCorners : faceStarts[face - uniformFaces];
  }
};

// What one Skin command left.
struct Outcome {
  int32_t result = VS_SKIN_MADE;
  int32_t errorCode = 0;
  std::string message;
  uint32_t sectionCount = 0;
  uint32_t ringVertexCount = 0;
  std::vector<int32_t> ringStarts;
  std::optional<SkinMesh> skin; // none when no skin was made
  bool faceSizesMade = false;   // the skin's face sizes written, on first demand, under faceSizesLock
  SharedMutex faceSizesLock;
  std::vector<std::string> hostFaults;
  size_t outstandingBlocks = 0;
};

// Makes the face sizes of the outcome's skin, once: under its faceSizesLock, or before it is given out.
void MakeFaceSizes(Outcome& outcome);

// A scene held for the length of one call, locked for reading or for changing it.
class HeldScene {
public:
  HeldScene(std::shared_ptr<Scene> scene, bool change);
  ~HeldScene();
  HeldScene(const HeldScene&) = delete;
  HeldScene& operator=(const HeldScene&) = delete;
  Scene& operator*() const { return *scene_; }
  Scene* operator->() const { return scene_.get(); }

private:
  std::shared_ptr<Scene> scene_;
  bool change_;
};

// A new handle, never given out before in this process (of any kind); NewHandles gives the first of
// `count` such handles in a row.
uint32_t NewHandle();
uint32_t NewHandles(size_t count);

// The live scene of `handle`, held and locked for reading (ReadScene) or changing (ChangeScene); refuses
// anything else, naming `argument`.
HeldScene ReadScene(vs_scene handle, const char* argument = "scene");
HeldScene ChangeScene(vs_scene handle, const char* argument = "scene");
// The live outcome of `handle`, held; refuses anything else.
std::shared_ptr<Outcome> OutcomeOf(vs_outcome handle, const char* argument = "outcome");

// Takes ownership and gives the new handle. Strong guarantee: on failure nothing is kept.
vs_scene AddScene(std::unique_ptr<Scene> scene);
vs_outcome AddOutcome(std::unique_ptr<Outcome> outcome);
size_t LiveScenes();
size_t LiveOutcomes();
// Gives false for handles that are no live scene (outcome).
bool RemoveScene(vs_scene handle);
bool RemoveOutcome(vs_outcome handle);

// A scene made of a description read from a file: handles for every node and the name index.
std::unique_ptr<Scene> SceneFromDescription(scenefile::SceneDescription description);

} // namespace capi

#endif
