// SceneApi.cpp - building a scene in memory: groups, polyhedra, other objects, the selection, and
// reading back what a scene holds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_set>
#include <vector>

#include "capi/Boundary.h"
#include "capi/FloatArrays.h"
#include "capi/Registry.h"
#include "capi/veldamo_skin_testing.h"

using namespace capi;

namespace {

// Gives an empty string for a null or empty name, which means an unnamed node, and otherwise the
// name once it has passed the checks for length, encoding and uniqueness within this scene. It
// only looks: the name enters namedNodes in AppendAll.
std::string CheckedName(const Scene& scene, const char* name) {
  // Returning here skips the uniqueness check, so a scene may hold many unnamed nodes.
  if (name == nullptr || *name == '\0')
    return {};
  const std::string text(name);
  if (text.size() > VS_MAX_NAME_BYTES)
    Refuse(VS_ERR_LIMIT, "the name has " + std::to_string(text.size()) + " bytes, more than " +
                             std::to_string(VS_MAX_NAME_BYTES));
  // Tested before the duplicate check, so the message there can quote the whole name as valid
  // UTF-8, while this one passes the raw bytes through Excerpt.
  if (!scenefile::IsValidUtf8(text))
    Refuse(VS_ERR_INVALID_ARGUMENT, "the name " + scenefile::Excerpt(text) + " is not UTF-8");
  if (scene.namedNodes.contains(text))
    Refuse(VS_ERR_INVALID_ARGUMENT, "the name \"" + text + "\" is already used by another node");
  return text;
}

// The parent's index, -1 for the top level; refuses a node that is no group of this scene.
int CheckedParent(const Scene& scene, vs_node parent) {
  const int index = scene.IndexOf(parent, /*allowNone*/ true, "parent");
  // The test for index >= 0 comes first because -1, the top level, must not be used to index the
  // nodes.
  if (index >= 0 && scene.description.nodes[static_cast<size_t>(index)].kind != scenefile::NodeKind::Group)
    Refuse(VS_ERR_INVALID_ARGUMENT, "parent " + std::to_string(parent.id) + " is not a group");
  return index;
}

// The node named `name` (every byte of it, NUL included); an empty name names no node.
vs_node FoundNode(const Scene& scene, std::string_view name) {
  // The empty name is sent straight to the refusal below, since AppendAll never enters unnamed
  // nodes in the map.
  const auto found = name.empty() ? scene.namedNodes.end() : scene.namedNodes.find(std::string(name));
  if (found == scene.namedNodes.end())
    Refuse(VS_ERR_NOT_FOUND, "no node is named " + scenefile::Excerpt(name));
  return scene.HandleOf(found->second);
}

// Refuses unless one more node fits. vs_scene_add_polyhedra adds several at once and makes its own
// check against the same limit.
void CheckRoom(const Scene& scene) {
  if (scene.description.nodes.size() >= VS_MAX_NODES)
    Refuse(VS_ERR_LIMIT, "the scene already has " + std::to_string(VS_MAX_NODES) + " nodes");
}

// A polyhedron's node from the caller's arrays, checked as vs_scene_add_polyhedron documents; its name
// and parent are the caller's to set.
scenefile::NodeDescription PolyhedronNode(const float* vertices, size_t vertex_count,
                                          const uint32_t* face_sizes, size_t face_count,
                                          const int32_t* corners, const float* transform, const float* axes) {
  // The limits are tested before anything is allocated or read, so an absurd count is refused
  // instead of being turned into a huge resize or a long read of the caller's memory.
  if (vertex_count > VS_MAX_VERTICES)
    Refuse(VS_ERR_LIMIT, "vertex_count " + std::to_string(vertex_count) + " is more than " +
                             std::to_string(VS_MAX_VERTICES));
  // With no vertices a null pointer is accepted.
  if (vertex_count > 0)
    RequirePointer(vertices, "vertices");
  if (face_count > VS_MAX_CORNERS)
    Refuse(VS_ERR_LIMIT,
           "face_count " + std::to_string(face_count) + " is more than " + std::to_string(VS_MAX_CORNERS));
  scenefile::NodeDescription node;
  node.kind = scenefile::NodeKind::Polyhedron;
  node.axes = AxesFrom(axes);
  node.transform = TransformFrom(transform);
  static_assert(sizeof(Vector3f) == 3 * sizeof(float), "a vertex is three floats, unpadded");
  // The vertices are copied into the node, so the caller's array is not needed once the call
  // returns.
  node.vertices.resize(vertex_count);
  // memcpy must not be given a null pointer even for zero bytes, and both pointers may be null
  // when there are no vertices.
  if (vertex_count > 0)
    std::memcpy(node.vertices.data(), vertices, vertex_count * sizeof(Vector3f));
  // Without faces the vertices are taken as one ring in their given order, and face_sizes and
  // corners are not looked at. Four vertices give the faces {0, 1, 2, 3} and {3, 2, 1, 0}; no
  // vertices give two empty faces.
  if (face_count == 0) {
    // The two sides of one flat polygon, as a section has.
    std::vector<int32_t> ring(vertex_count);
    std::iota(ring.begin(), ring.end(), 0);
    node.faces = {ring, std::vector<int32_t>(ring.rbegin(), ring.rend())};
    return node;
  }
  RequirePointer(face_sizes, "face_sizes");
  // A first pass only adds up the sizes. It settles whether corners is needed at all and holds the
  // total to the limit before any corner is read.
  size_t cornerCount = 0;
  for (size_t f = 0; f < face_count; ++f) {
    cornerCount += face_sizes[f];
    // Tested after each face and not once at the end, so the sum stops growing as soon as it
    // passes the limit.
    if (cornerCount > VS_MAX_CORNERS)
      Refuse(VS_ERR_LIMIT, "the faces have more than " + std::to_string(VS_MAX_CORNERS) + " corners");
  }
  // Faces may all have size zero; then corners may be null and each face below stays empty.
  if (cornerCount > 0)
    RequirePointer(corners, "corners");
  node.faces.resize(face_count);
  // Where the current face starts in corners. Sizes {3, 4} put the first face at entries 0 to 2
  // and the second at 3 to 6.
  size_t corner = 0;
  for (size_t f = 0; f < face_count; ++f) {
    std::vector<int32_t>& face = node.faces[f];
    face.assign(corners + corner, corners + corner + face_sizes[f]);
    // Each corner must name a vertex from 0 to vertex_count - 1: with 3 vertices, both 3 and -1
    // are refused. Only the range is tested, so a face may name a vertex twice or have fewer than
    // three corners.
    for (size_t c = 0; c < face.size(); ++c)
      if (face[c] < 0 || static_cast<size_t>(face[c]) >= vertex_count)
        Refuse(VS_ERR_INVALID_ARGUMENT, "corner " + std::to_string(c) + " of face " + std::to_string(f) +
                                            " names vertex " + std::to_string(face[c]) +
                                            ", but the polyhedron has " + std::to_string(vertex_count) +
                                            " vertices");
    corner += face.size();
  }
  return node;
}

// Appends `nodes` in order, each with its name and a new handle, and gives their handles. All or
// nothing: a failure (no memory, no handles left) leaves the scene as it was.
std::vector<vs_node> AppendAll(Scene& scene, std::vector<scenefile::NodeDescription> nodes) {
  // Made before the scene is touched, so running out of memory here changes nothing in it.
  std::vector<vs_node> handles(nodes.size());
  if (!nodes.empty()) {
    const uint32_t first = NewHandles(nodes.size()); // one look into the table of handles, not one per node
    // The handles of one call are consecutive: if first is 41, three nodes get 41, 42 and 43.
    for (size_t i = 0; i < handles.size(); ++i)
      handles[i] = vs_node{first + static_cast<uint32_t>(i)};
  }
  // The index the first new node will have. Names are entered under before + i ahead of the nodes
  // themselves, which holds only because the nodes are then appended in the same order.
  const size_t before = scene.description.nodes.size();
  // Room grows by at least half of what is there, so that nodes added one call at a time cost
  // amortised constant time each instead of moving the whole scene at every call.
  const size_t wanted = before + nodes.size();
  // With 1000 nodes at full capacity, adding one reserves 1500, so the next 499 single additions
  // move nothing. Adding 800 at once reserves the 1800 that are wanted, as that is more.
  if (scene.description.nodes.capacity() < wanted)
    scene.description.nodes.reserve(std::max(wanted, before + before / 2));
  // nodeHandles runs parallel to description.nodes, with the same index for the same node, so both
  // need their room before either grows.
  if (scene.nodeHandles.capacity() < wanted)
    scene.nodeHandles.reserve(std::max(wanted, before + before / 2));
  std::vector<const std::string*> named;
  try {
    // Names go in before the nodes because entering them can need memory, while the appending
    // further down cannot fail once room is reserved.
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (!nodes[i].name.empty()) {
        scene.namedNodes.emplace(nodes[i].name, static_cast<int>(before + i));
        named.push_back(&nodes[i].name);
      }
    }
  } catch (...) {
    for (const std::string* name : named)
      scene.namedNodes.erase(*name);
    throw;
  }
  // Room was reserved: nothing from here on allocates.
  for (size_t i = 0; i < nodes.size(); ++i) {
    scene.description.nodes.push_back(std::move(nodes[i]));
    scene.nodeHandles.push_back(handles[i].id);
  }
  // The face arrays that vs_node_polyhedron handed out live in flatFaces, so a caller's pointers
  // to them end with any addition to the scene, even of an unrelated node.
  scene.flatFaces.clear();
  // Emptied so that vs_scene_node_at sees a size that differs from the number of nodes and makes
  // the order again.
  scene.depthFirst.clear();
  scene.revision = NewRevision();
  return handles;
}
// Appends `node` with its name and a new handle. A failure (no memory) leaves the scene as it was.
vs_node Append(Scene& scene, scenefile::NodeDescription node) {
  // Filled by push_back of a moved node, since a braced list would copy the node with all its
  // vertices and faces.
  std::vector<scenefile::NodeDescription> one;
  one.push_back(std::move(node));
  // front() is valid because AppendAll gives exactly one handle for each node it is passed.
  return AppendAll(scene, std::move(one)).front();
}

// The scene's node handles depth first: each node's children in the order they were added, after it.
std::vector<uint32_t> DepthFirst(const Scene& scene) {
  // A counting sort by parent, followed by a walk with an explicit stack. Take A at the top level,
  // B in A, C at the top level and D in A, added in that order: firstMember becomes {0, 2, 4, 4,
  // 4, 4}, members {0, 2, 1, 3}, and the walk gives A, B, D, C.
  const std::vector<scenefile::NodeDescription>& nodes = scene.description.nodes;
  // Each node's children as a run of `members`, from `firstMember[parent + 1]` on (0: the top level).
  std::vector<size_t> firstMember(nodes.size() + 2, 0);
  // Counts are stored one place beyond their run, so that the running sum below turns each entry
  // into the start of its run and the next entry into its end. The two extra places are for the
  // top level and the end of the last run.
  for (const scenefile::NodeDescription& node : nodes)
    ++firstMember[static_cast<size_t>(node.parent + 1) + 1];
  for (size_t i = 1; i < firstMember.size(); ++i)
    firstMember[i] += firstMember[i - 1];
  std::vector<int> members(nodes.size());
  // A copy of the starts, used as the next free place in each run; firstMember itself must stay
  // unchanged for the walk.
  std::vector<size_t> filled(firstMember.begin(), firstMember.end() - 1);
  // Going through the nodes by index keeps siblings in the order they were added.
  for (size_t i = 0; i < nodes.size(); ++i)
    members[filled[static_cast<size_t>(nodes[i].parent + 1)]++] = static_cast<int>(i);
  std::vector<uint32_t> order;
  order.reserve(nodes.size());
  // A stack of runs still to walk: (next member, end of the run); no recursion, so any depth is walked.
  std::vector<std::pair<size_t, size_t>> runs{{firstMember[0], firstMember[1]}};
  while (!runs.empty()) {
    auto& run = runs.back();
    if (run.first == run.second) {
      runs.pop_back();
      continue;
    }
    // The run moves on before the node's children are pushed, so when their run is used up this
    // one resumes at the next sibling.
    const int node = members[run.first++];
    order.push_back(scene.nodeHandles[static_cast<size_t>(node)]);
    // Node i has its children in run i + 1, as run 0 is the top level.
    const size_t own = static_cast<size_t>(node) + 1;
    if (firstMember[own] != firstMember[own + 1])
      runs.emplace_back(firstMember[own], firstMember[own + 1]); // `run` is not used after this
  }
  return order;
}

} // namespace

extern "C" {

int32_t vs_scene_new(vs_scene* out_scene) {
  return Guarded([&] {
    // Checked before the scene is made, since a scene whose handle could not be given back could
    // never be freed by the caller.
    RequirePointer(out_scene, "out_scene");
    *out_scene = AddScene(std::make_unique<Scene>());
  });
}

int32_t vs_scene_free(vs_scene scene) {
  return Guarded([&] {
    // A handle with id 0 is accepted and does nothing, like freeing a null pointer. Any other id
    // must belong to a scene in use, so freeing the same scene twice is refused the second time.
    if (scene.id != 0 && !RemoveScene(scene))
      Refuse(VS_ERR_BAD_HANDLE,
             "scene " + std::to_string(scene.id) + " is not a scene in use: it was freed or never made");
  });
}

int32_t vs_scene_add_group(vs_scene scene, vs_node parent, const char* name, const float* axes,
                           vs_node* out_node) {
  return Guarded([&] {
    const HeldScene held = ChangeScene(scene);
    // A reference got through held, which therefore stays a named local until the end of the
    // lambda.
    Scene& target = *held;
    const int parentIndex = CheckedParent(target, parent);
    const std::string text = CheckedName(target, name);
    // Parent, name and room are all checked before Append, so a refusal leaves the scene as it
    // was.
    CheckRoom(target);
    scenefile::NodeDescription node;
    node.name = text;
    node.kind = scenefile::NodeKind::Group;
    node.parent = parentIndex;
    node.axes = AxesFrom(axes);
    const vs_node handle = Append(target, std::move(node));
    // The handle is optional and is written only after the node is in the scene; on a refusal
    // *out_node keeps its old value.
    if (out_node != nullptr)
      *out_node = handle;
  });
}

int32_t vs_scene_add_polyhedron(vs_scene scene, vs_node parent, const char* name, const float* vertices,
                                size_t vertex_count, const uint32_t* face_sizes, size_t face_count,
                                const int32_t* corners, const float* transform, const float* axes,
                                vs_node* out_node) {
  return Guarded([&] {
    const HeldScene held = ChangeScene(scene);
    Scene& target = *held;
    const int parentIndex = CheckedParent(target, parent);
    const std::string text = CheckedName(target, name);
    // Comes before PolyhedronNode so that a full scene is refused without copying the caller's
    // arrays.
    CheckRoom(target);
    scenefile::NodeDescription node =
        PolyhedronNode(vertices, vertex_count, face_sizes, face_count, corners, transform, axes);
    node.name = text;
    node.parent = parentIndex;
    const vs_node handle = Append(target, std::move(node));
    if (out_node != nullptr)
      *out_node = handle;
  });
}

int32_t vs_scene_add_polyhedra(vs_scene scene, vs_node parent, size_t count, const char* const* names,
                               const float* vertices, const size_t* vertex_counts, const size_t* face_counts,
                               const uint32_t* face_sizes, const int32_t* corners, const float* transforms,
                               const float* axes, vs_node* out_nodes) {
  return Guarded([&] {
    const HeldScene held = ChangeScene(scene);
    Scene& target = *held;
    const int parentIndex = CheckedParent(target, parent);
    // Written as a subtraction so that a huge count cannot wrap around, as size + count could; the
    // min keeps the subtraction itself from going below zero. With two places left, a count of 2
    // passes and 3 is refused.
    if (count > VS_MAX_NODES - std::min<size_t>(target.description.nodes.size(), VS_MAX_NODES))
      Refuse(VS_ERR_LIMIT, "count " + std::to_string(count) + " polyhedra would give the scene more than " +
                               std::to_string(VS_MAX_NODES) + " nodes");
    // An empty batch succeeds without looking at any array and leaves the revision alone, but the
    // scene and the parent have been checked by then.
    if (count == 0)
      return;
    RequirePointer(vertex_counts, "vertex_counts");
    // The whole batch is built here first and the scene is touched only by AppendAll, so a refusal
    // at the last polyhedron adds none of the earlier ones.
    std::vector<scenefile::NodeDescription> nodes(count);
    std::unordered_set<std::string> batchNames;
    // Where the next polyhedron's entries start in the stacked arrays; each sum is checked against the
    // limits before it can overflow.
    size_t vertex = 0;
    size_t face = 0;
    size_t corner = 0;
    for (size_t i = 0; i < count; ++i) {
      try {
        const size_t vertexCount = vertex_counts[i];
        // Without face_counts every polyhedron is a flat polygon with its two sides made by
        // PolyhedronNode.
        const size_t faceCount = face_counts != nullptr ? face_counts[i] : 0;
        // Each offset is applied only to an array that was given. A null one is passed on as null,
        // so PolyhedronNode decides whether it was needed. Vertices advance by 3 floats each,
        // transforms and axes by 12 floats per polyhedron.
        nodes[i] = PolyhedronNode(vertices != nullptr ? vertices + 3 * vertex : nullptr, vertexCount,
                                  face_sizes != nullptr ? face_sizes + face : nullptr, faceCount,
                                  corners != nullptr ? corners + corner : nullptr,
                                  transforms != nullptr ? transforms + 12 * i : nullptr,
                                  axes != nullptr ? axes + 12 * i : nullptr);
        nodes[i].name = CheckedName(target, names != nullptr ? names[i] : nullptr);
        // CheckedName compares with the scene only, and the batch's names are not there yet, so
        // repeats within the batch have to be caught here.
        if (!nodes[i].name.empty() && !batchNames.insert(nodes[i].name).second)
          Refuse(VS_ERR_INVALID_ARGUMENT, "the name \"" + nodes[i].name + "\" is given twice");
        nodes[i].parent = parentIndex;
        vertex += vertexCount;
        face += faceCount;
        // Faces that PolyhedronNode made by itself took nothing from corners. With face counts {0,
        // 1}, the second polyhedron still starts at corner 0.
        if (faceCount > 0)
          for (const std::vector<int32_t>& made : nodes[i].faces)
            corner += made.size();
      } catch (Refusal& refusal) {
        // The exception is caught by reference, so the plain throw passes on the same object with
        // the polyhedron's position, counted from 0, put before its message.
        refusal.message = "polyhedron " + std::to_string(i) + ": " + refusal.message;
        throw;
      }
    }
    const std::vector<vs_node> handles = AppendAll(target, std::move(nodes));
    // When given, out_nodes needs room for count handles; they come in the order of the input
    // arrays.
    if (out_nodes != nullptr)
      std::copy(handles.begin(), handles.end(), out_nodes);
  });
}

int32_t vs_scene_add_other(vs_scene scene, vs_node parent, const char* name, int32_t type_code,
                           vs_node* out_node) {
  return Guarded([&] {
    const HeldScene held = ChangeScene(scene);
    Scene& target = *held;
    const int parentIndex = CheckedParent(target, parent);
    const std::string text = CheckedName(target, name);
    CheckRoom(target);
    // vs_node_info reports otherType as the node's type. With one of these two codes the node
    // would be reported as a polyhedron or a group, yet be refused by vs_node_polyhedron or as a
    // parent. Every other code is stored as given.
    if (type_code == VS_TYPE_POLYHEDRON || type_code == VS_TYPE_GROUP)
      Refuse(VS_ERR_INVALID_ARGUMENT,
             "type code " + std::to_string(type_code) +
                 " is that of a polyhedron or a group: add those with their own functions");
    scenefile::NodeDescription node;
    node.name = text;
    node.kind = scenefile::NodeKind::Other;
    node.otherType = type_code;
    node.parent = parentIndex;
    const vs_node handle = Append(target, std::move(node));
    if (out_node != nullptr)
      *out_node = handle;
  });
}

int32_t vs_scene_select(vs_scene scene, vs_node node) {
  return Guarded([&] {
    const HeldScene held = ChangeScene(scene);
    Scene& target = *held;
    const int index = target.IndexOf(node, /*allowNone*/ true, "node");
    // Selecting what is already selected keeps the revision, so it does not count as a change. An
    // index of -1 means that nothing is selected.
    if (index != target.description.selection) {
      target.description.selection = index;
      target.revision = NewRevision();
    }
  });
}

int32_t vs_scene_selection(vs_scene scene, vs_node* out_node) {
  return Guarded([&] {
    const HeldScene held = ReadScene(scene);
    const Scene& target = *held;
    RequirePointer(out_node, "out_node");
    // The selection is stored as an index, which stays right because nodes are only ever appended
    // here; it becomes a handle on the way out.
    const int index = target.description.selection;
    *out_node = target.HandleOf(index);
  });
}

int32_t vs_scene_node_count(vs_scene scene, size_t* out_count) {
  return Guarded([&] {
    const HeldScene held = ReadScene(scene);
    const Scene& target = *held;
    RequirePointer(out_count, "out_count");
    *out_count = target.description.nodes.size();
  });
}

// Positions run from 0 to the node count less one in depth-first order, which can differ from the
// order of adding: a node put into an early group comes before later top-level nodes. The first
// call after an addition walks the whole scene, and the following ones are plain lookups.
int32_t vs_scene_node_at(vs_scene scene, size_t index, vs_node* out_node) {
  return Guarded([&] {
    // Changed for the order made on first demand, as the face arrays are.
    const HeldScene held = ChangeScene(scene);
    Scene& target = *held;
    RequirePointer(out_node, "out_node");
    if (index >= target.nodeHandles.size())
      Refuse(VS_ERR_INVALID_ARGUMENT, "index " + std::to_string(index) +
                                          " is past the last node: the scene has " +
                                          std::to_string(target.nodeHandles.size()) +
                                          (target.nodeHandles.size() == 1 ? " node" : " nodes"));
    // Comparing sizes is enough to tell whether the order is current, because AppendAll empties it
    // whenever nodes are added. The index check above has already refused an empty scene.
    if (target.depthFirst.size() != target.nodeHandles.size())
      target.depthFirst = DepthFirst(target);
    *out_node = vs_node{target.depthFirst[index]};
  });
}

// The name ends at its first NUL, so a name that contains one can be found only through
// vs_scene_find_node_sized.
int32_t vs_scene_find_node(vs_scene scene, const char* name, vs_node* out_node) {
  return Guarded([&] {
    const HeldScene held = ReadScene(scene);
    const Scene& target = *held;
    RequirePointer(name, "name");
    RequirePointer(out_node, "out_node");
    *out_node = FoundNode(target, name);
  });
}

int32_t vs_scene_find_node_sized(vs_scene scene, const char* name, size_t size, vs_node* out_node) {
  return Guarded([&] {
    const HeldScene held = ReadScene(scene);
    const Scene& target = *held;
    // A null name is allowed with size 0; the search then ends as not found, not as a bad pointer.
    if (size > 0)
      RequirePointer(name, "name");
    RequirePointer(out_node, "out_node");
    *out_node = FoundNode(target, std::string_view(size > 0 ? name : "", size));
  });
}

int32_t vs_node_name(vs_scene scene, vs_node node, const char** out_name, size_t* out_size) {
  return Guarded([&] {
    const HeldScene held = ReadScene(scene);
    const Scene& target = *held;
    const int index = target.IndexOf(node, /*allowNone*/ false, "node");
    RequirePointer(out_name, "out_name");
    // A reference, not a copy: the caller gets a pointer into the scene's own string, which may
    // move when adding nodes makes the node array grow.
    const std::string& name = target.description.nodes[static_cast<size_t>(index)].name;
    *out_name = name.c_str();
    // The size lets a caller see a name with a NUL inside, which would look shorter when read as a
    // C string.
    if (out_size != nullptr)
      *out_size = name.size();
  });
}

int32_t vs_node_info(vs_scene scene, vs_node node, int32_t* out_type, vs_node* out_parent,
                     const char** out_name) {
  return Guarded([&] {
    const HeldScene held = ReadScene(scene);
    const Scene& target = *held;
    const int index = target.IndexOf(node, /*allowNone*/ false, "node");
    const scenefile::NodeDescription& description = target.description.nodes[static_cast<size_t>(index)];
    // otherType is consulted only for the remaining kind, as groups and polyhedra have fixed
    // codes.
    if (out_type != nullptr)
      *out_type = description.kind == scenefile::NodeKind::Group        ? VS_TYPE_GROUP
                  : description.kind == scenefile::NodeKind::Polyhedron ? VS_TYPE_POLYHEDRON
                                                                        : description.otherType;
    if (out_parent != nullptr)
      *out_parent = target.HandleOf(description.parent);
    if (out_name != nullptr)
      *out_name = description.name.c_str();
  });
}

// Works for a node of any kind and copies the axes out, so the result does not depend on the scene
// afterwards.
int32_t vs_node_axes(vs_scene scene, vs_node node, float* out_axes) {
  return Guarded([&] {
    const HeldScene held = ReadScene(scene);
    const Scene& target = *held;
    const int index = target.IndexOf(node, /*allowNone*/ false, "node");
    RequirePointer(out_axes, "out_axes");
    CopyAxes(target.description.nodes[static_cast<size_t>(index)].axes, out_axes);
  });
}

// Gives the arrays in the layout vs_scene_add_polyhedron takes. Vertices, sizes and corners are
// pointers into the scene, while transform and axes are copied to the caller's memory. A
// polyhedron added with face_count 0 comes back with its two faces written out.
int32_t vs_node_polyhedron(vs_scene scene, vs_node node, const float** out_vertices, size_t* out_vertex_count,
                           const uint32_t** out_face_sizes, size_t* out_face_count,
                           const int32_t** out_corners, size_t* out_corner_count, float* out_transform,
                           float* out_axes) {
  return Guarded([&] {
    // Held for change although the caller only reads, because the flat face arrays may have to be
    // made and stored.
    const HeldScene held = ChangeScene(scene);
    Scene& target = *held;
    const int index = target.IndexOf(node, /*allowNone*/ false, "node");
    const scenefile::NodeDescription& polyhedron = target.description.nodes[static_cast<size_t>(index)];
    if (polyhedron.kind != scenefile::NodeKind::Polyhedron)
      Refuse(VS_ERR_INVALID_ARGUMENT, "node " + std::to_string(node.id) + " is not a polyhedron");
    // The node keeps one vector per face, so the stacked form is made on the first request and
    // kept by node index; later calls give the same pointers until AppendAll clears them.
    auto found = target.flatFaces.find(index);
    if (found == target.flatFaces.end()) {
      Scene::FlatFaces flat;
      flat.sizes.reserve(polyhedron.faces.size());
      // The faces {0, 1, 2} and {2, 1, 0} become the sizes {3, 3} and the corners {0, 1, 2, 2, 1,
      // 0}.
      for (const std::vector<int32_t>& face : polyhedron.faces) {
        flat.sizes.push_back(static_cast<uint32_t>(face.size()));
        flat.corners.insert(flat.corners.end(), face.begin(), face.end());
      }
      found = target.flatFaces.emplace(index, std::move(flat)).first;
    }
    const Scene::FlatFaces& flat = found->second;
    static_assert(sizeof(Vector3f) == 3 * sizeof(float), "a vertex is three floats, unpadded");
    // Every output may be null and is then skipped. An empty array is given as a null pointer with
    // a count of 0, and element 0 is not touched when there is none.
    if (out_vertices != nullptr)
      *out_vertices = polyhedron.vertices.empty() ? nullptr : &polyhedron.vertices[0].x;
    if (out_vertex_count != nullptr)
      *out_vertex_count = polyhedron.vertices.size();
    if (out_face_sizes != nullptr)
      *out_face_sizes = flat.sizes.empty() ? nullptr : flat.sizes.data();
    if (out_face_count != nullptr)
      *out_face_count = flat.sizes.size();
    if (out_corners != nullptr)
      *out_corners = flat.corners.empty() ? nullptr : flat.corners.data();
    if (out_corner_count != nullptr)
      *out_corner_count = flat.corners.size();
    if (out_transform != nullptr)
      CopyTransform(polyhedron.transform, out_transform);
    if (out_axes != nullptr)
      CopyAxes(polyhedron.axes, out_axes);
  });
}

int32_t vs_live_handles(size_t* out_scenes, size_t* out_outcomes) {
  return Guarded([&] {
    // Needs no scene handle, and either count may be left out. The two are read one after the
    // other, not as one snapshot.
    if (out_scenes != nullptr)
      *out_scenes = LiveScenes();
    if (out_outcomes != nullptr)
      *out_outcomes = LiveOutcomes();
  });
}

} // extern "C"
