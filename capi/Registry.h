// Registry.h - the scenes and outcomes the library has given out, by handle. Private to capi/; every
// function here is called under the library's lock.
#ifndef VELDAMO_CAPI_REGISTRY_H
#define VELDAMO_CAPI_REGISTRY_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "capi/veldamo_skin.h"
#include "refhost/RefHost.h"
#include "scenefile/SceneFile.h"

namespace capi {

// A revision number never given out before: a scene's content is known by it.
uint64_t NewRevision();

// A scene the caller builds or reads: the description the host loads, and the handle of each node.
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
  uint64_t revision = NewRevision(); // a new one with every change of the description

  // The index of `node` in this scene; refuses any other handle. 0 gives -1 when `allowNone`.
  int IndexOf(uint32_t node, bool allowNone, const char* argument) const;
};

// What one Skin command left.
struct Outcome {
  int32_t result = VS_SKIN_MADE;
  int32_t errorCode = 0;
  std::string message;
  uint32_t sectionCount = 0;
  uint32_t ringVertexCount = 0;
  std::vector<int32_t> ringStarts;
  std::optional<refhost::TakenMesh> skin; // none when no skin was made
  std::vector<uint32_t> faceSizes;        // made on first demand
  std::vector<std::string> hostFaults;
  size_t outstandingBlocks = 0;
};

// A new handle, never given out before in this process (of any kind).
uint32_t NewHandle();

// The live scene or outcome of `handle`; refuses anything else, naming `argument`.
Scene& SceneOf(uint32_t handle, const char* argument = "scene");
Outcome& OutcomeOf(uint32_t handle, const char* argument = "outcome");

// Takes ownership and gives the new handle. Strong guarantee: on failure nothing is kept.
uint32_t AddScene(std::unique_ptr<Scene> scene);
uint32_t AddOutcome(std::unique_ptr<Outcome> outcome);
size_t LiveScenes();
size_t LiveOutcomes();
// Gives false for handles that are no live scene (outcome).
bool RemoveScene(uint32_t handle);
bool RemoveOutcome(uint32_t handle);

// A scene made of a description read from a file: handles for every node and the name index.
std::unique_ptr<Scene> SceneFromDescription(scenefile::SceneDescription description);

// Called when a scene goes: the host lets go of it if it holds it.
void ForgetLoadedScene(const Scene& scene);

} // namespace capi

#endif
