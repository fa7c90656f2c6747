// Registry.cpp - the live scenes and outcomes, and the handles they were given.
#include "capi/Registry.h"

#include <algorithm>
#include <limits>

#include "capi/Boundary.h"

namespace capi {

namespace {

uint32_t LastHandle = 0;
uint64_t LastRevision = 0;

std::unordered_map<uint32_t, std::unique_ptr<Scene>>& Scenes() {
  static std::unordered_map<uint32_t, std::unique_ptr<Scene>> scenes;
  return scenes;
}

std::unordered_map<uint32_t, std::unique_ptr<Outcome>>& Outcomes() {
  static std::unordered_map<uint32_t, std::unique_ptr<Outcome>> outcomes;
  return outcomes;
}

std::string Named(const char* argument, uint32_t handle, const char* what) {
  return std::string(argument) + " " + std::to_string(handle) + " is not " + what;
}

} // namespace

int Scene::IndexOf(uint32_t node, bool allowNone, const char* argument) const {
  if (node == 0) {
    if (allowNone)
      return -1;
    Refuse(VS_ERR_BAD_HANDLE, std::string(argument) + " is 0, which is not a node");
  }
  const auto found = std::lower_bound(nodeHandles.begin(), nodeHandles.end(), node);
  if (found == nodeHandles.end() || *found != node)
    Refuse(VS_ERR_BAD_HANDLE, Named(argument, node, "a node of this scene"));
  return static_cast<int>(found - nodeHandles.begin());
}

uint64_t NewRevision() {
  return ++LastRevision;
}

uint32_t NewHandle() {
  if (LastHandle == std::numeric_limits<uint32_t>::max())
    Refuse(VS_ERR_LIMIT, "the library has given out every handle it has");
  return ++LastHandle;
}

Scene& SceneOf(uint32_t handle, const char* argument) {
  const auto found = Scenes().find(handle);
  if (found == Scenes().end())
    Refuse(VS_ERR_BAD_HANDLE, Named(argument, handle, "a scene in use: it was freed or never made"));
  return *found->second;
}

Outcome& OutcomeOf(uint32_t handle, const char* argument) {
  const auto found = Outcomes().find(handle);
  if (found == Outcomes().end())
    Refuse(VS_ERR_BAD_HANDLE, Named(argument, handle, "an outcome in use: it was freed or never made"));
  return *found->second;
}

uint32_t AddScene(std::unique_ptr<Scene> scene) {
  const uint32_t handle = NewHandle();
  Scenes().emplace(handle, std::move(scene));
  return handle;
}

uint32_t AddOutcome(std::unique_ptr<Outcome> outcome) {
  const uint32_t handle = NewHandle();
  Outcomes().emplace(handle, std::move(outcome));
  return handle;
}

size_t LiveScenes() {
  return Scenes().size();
}

size_t LiveOutcomes() {
  return Outcomes().size();
}

bool RemoveScene(uint32_t handle) {
  const auto found = Scenes().find(handle);
  if (found == Scenes().end())
    return false;
  ForgetLoadedScene(*found->second);
  Scenes().erase(found);
  return true;
}

bool RemoveOutcome(uint32_t handle) {
  return Outcomes().erase(handle) == 1;
}

std::unique_ptr<Scene> SceneFromDescription(scenefile::SceneDescription description) {
  const size_t count = description.nodes.size();
  if (count > VS_MAX_NODES)
    Refuse(VS_ERR_LIMIT,
           "the scene has " + std::to_string(count) + " nodes, more than " + std::to_string(VS_MAX_NODES));
  if (uint64_t{LastHandle} + count + 1 > std::numeric_limits<uint32_t>::max())
    Refuse(VS_ERR_LIMIT, "the library has given out every handle it has");
  auto scene = std::make_unique<Scene>();
  scene->nodeHandles.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (!description.nodes[i].name.empty())
      scene->namedNodes.emplace(description.nodes[i].name, static_cast<int>(i));
  }
  for (size_t i = 0; i < count; ++i)
    scene->nodeHandles.push_back(NewHandle());
  scene->description = std::move(description);
  return scene;
}

} // namespace capi
