// SceneHost.cpp - the library's own host: the scene's tree, geometry and axes as the Skin command asks
// for them, the cylinder and the vector math of every host of ours (hostmath/), blocks from the thread's
// arena, the messages kept.
#include "capi/SceneHost.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "hostmath/HostMath.h"

namespace capi {

namespace {

constexpr size_t ChunkBytes = size_t{1} << 20;
constexpr size_t BlockAlignment = 16;
// The longest ring face shared: a section has at most MaxRingVertices vertices, and longer faces are
// rare enough to be made each time.
constexpr size_t MaxRingFace = 4 * skin::MaxRingVertices;
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= BlockAlignment, "a chunk starts aligned for every block");

} // namespace

void* Arena::Take(size_t bytes) {
  const size_t rounded = (std::max<size_t>(bytes, 1) + BlockAlignment - 1) / BlockAlignment * BlockAlignment;
  while (current_ < chunks_.size() && chunks_[current_].size - used_ < rounded) {
    ++current_; // the rest of a chunk too small for the block is left unused until the next command
    used_ = 0;
  }
  if (current_ == chunks_.size()) {
    Chunk chunk;
    chunk.size = std::max(ChunkBytes, rounded);
    chunk.memory = std::make_unique_for_overwrite<std::byte[]>(chunk.size);
    chunks_.push_back(std::move(chunk));
    used_ = 0;
  }
  std::byte* block = chunks_[current_].memory.get() + used_;
  used_ += rounded;
  return block;
}

void Arena::Rewind() noexcept {
  current_ = 0;
  used_ = 0;
}

size_t Arena::ReservedBytes() const noexcept {
  size_t bytes = 0;
  for (const Chunk& chunk : chunks_)
    bytes += chunk.size;
  return bytes;
}

Workspace& ThisThreadsWorkspace() {
  thread_local Workspace workspace;
  return workspace;
}

void RingFaces::Grow(size_t n) {
  if (n <= size_)
    return;
  ascending_.resize(n);
  ascendingEntries_.resize(n);
  for (size_t i = size_; i < n; ++i) {
    ascending_[i] = static_cast<int32_t>(i);
    ascendingEntries_[i] = FaceVertexEntry{static_cast<int32_t>(i), {0, 0, 0}};
  }
  size_ = n;
}

const FaceVertexEntry* RingFaces::EntriesOf(const std::vector<int32_t>& face) {
  const size_t n = face.size();
  if (n == 0 || n > MaxRingFace)
    return nullptr;
  if (face.front() == 0) {
    Grow(n);
    return std::memcmp(face.data(), ascending_.data(), n * sizeof(int32_t)) == 0 ? ascendingEntries_.data()
                                                                                 : nullptr;
  }
  if (face.front() != static_cast<int32_t>(n - 1))
    return nullptr;
  if (descendingSize_ != n) {
    descending_.resize(n);
    descendingEntries_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      descending_[i] = static_cast<int32_t>(n - 1 - i);
      descendingEntries_[i] = FaceVertexEntry{descending_[i], {0, 0, 0}};
    }
    descendingSize_ = n;
  }
  return std::memcmp(face.data(), descending_.data(), n * sizeof(int32_t)) == 0 ? descendingEntries_.data()
                                                                                : nullptr;
}

SceneHost::SceneHost(const Scene& scene, Workspace& workspace)
    : scene_(scene.description), arena_(workspace.arena), ringFaces_(workspace.ringFaces) {}

void SceneHost::MakeTree() {
  const size_t count = scene_.nodes.size();
  firstChild_.assign(count, -1);
  nextSibling_.assign(count, -1);
  // The last child of each node, and of the top level, while the nodes are gone through in order.
  std::vector<int32_t> lastChild(count, -1);
  int32_t lastTopLevel = -1;
  for (size_t i = 0; i < count; ++i) {
    const int parent = scene_.nodes[i].parent;
    int32_t& last = parent < 0 ? lastTopLevel : lastChild[static_cast<size_t>(parent)];
    if (last < 0) {
      if (parent >= 0)
        firstChild_[static_cast<size_t>(parent)] = static_cast<int32_t>(i);
    } else {
      nextSibling_[static_cast<size_t>(last)] = static_cast<int32_t>(i);
    }
    last = static_cast<int32_t>(i);
  }
  treeMade_ = true;
}

const scenefile::NodeDescription* SceneHost::NodeOf(TsxHandle handle) const {
  if (handle == 0 || handle > scene_.nodes.size())
    return nullptr;
  return &scene_.nodes[handle - 1];
}

const scenefile::NodeDescription* SceneHost::PolyhedronOf(TsxHandle handle) const {
  const scenefile::NodeDescription* node = NodeOf(handle);
  return node != nullptr && node->kind == scenefile::NodeKind::Polyhedron ? node : nullptr;
}

std::optional<SkinMesh> SceneHost::TakeSkin() {
  if (!skinAdded_)
    return std::nullopt;
  skinAdded_ = false;
  // The faces are the cylinder's, which the command never reads: made only for a skin that is kept.
  skin_.uniformFaces = hostmath::CylinderQuadCount(perRing_, rings_);
  skin_.uniformCorners = 4;
  skin_.faceCount = skin_.uniformFaces + 2;
  skin_.cornerCount = hostmath::CylinderCornerCount(perRing_, rings_);
  hostmath::CylinderCorners(perRing_, rings_, skin_.corners);
  const auto firstCap = static_cast<uint32_t>(4 * skin_.uniformFaces);
  skin_.faceStarts = {firstCap, firstCap + static_cast<uint32_t>(perRing_),
                      static_cast<uint32_t>(skin_.cornerCount)};
  return std::move(skin_);
}

TsxHandle SceneHost::GetCurrentSelection() {
  return scene_.selection < 0 ? 0 : static_cast<TsxHandle>(scene_.selection + 1);
}

int32_t SceneHost::SobjGetType(TsxHandle node) {
  if (IsSkin(node))
    return ObjTypePolyhedron;
  const scenefile::NodeDescription* found = NodeOf(node);
  if (found == nullptr)
    return 0;
  switch (found->kind) {
  case scenefile::NodeKind::Group:
    return ObjTypeGroup;
  case scenefile::NodeKind::Polyhedron:
    return ObjTypePolyhedron;
  default:
    return found->otherType;
  }
}

TsxHandle SceneHost::GNodeGetFirstChild(TsxHandle group) {
  const scenefile::NodeDescription* found = NodeOf(group);
  if (found == nullptr || found->kind != scenefile::NodeKind::Group)
    return 0;
  if (!treeMade_)
    MakeTree();
  const int32_t child = firstChild_[group - 1];
  return child < 0 ? 0 : static_cast<TsxHandle>(child + 1);
}

TsxHandle SceneHost::GNodeGetNext(TsxHandle node) {
  if (NodeOf(node) == nullptr)
    return 0; // the skin, never in the scene's tree while the command walks it, has no sibling either
  if (!treeMade_)
    MakeTree();
  const int32_t next = nextSibling_[node - 1];
  return next < 0 ? 0 : static_cast<TsxHandle>(next + 1);
}

void SceneHost::GNodeGetAxesPosition(TsxHandle node, Vector3f* position) {
  if (position == nullptr)
    return;
  if (IsSkin(node))
    *position = skin_.axes.position;
  else if (const scenefile::NodeDescription* found = NodeOf(node))
    *position = found->axes.position;
}

void SceneHost::GNodeGetAxesOrientation(TsxHandle node, Vector3f* orientation3) {
  if (orientation3 == nullptr)
    return;
  const scenefile::Axes* axes = IsSkin(node) ? &skin_.axes : nullptr;
  if (const scenefile::NodeDescription* found = NodeOf(node))
    axes = &found->axes;
  if (axes != nullptr)
    std::memcpy(orientation3, axes->orientation, sizeof axes->orientation);
}

// The command sets the axes of its skin only; the scene's own nodes are the caller's and stay as they are.
void SceneHost::MNodeSetAxesPosition(TsxHandle node, const Vector3f* position) {
  if (IsSkin(node) && position != nullptr)
    skin_.axes.position = *position;
}

void SceneHost::MNodeSetAxesOrientation(TsxHandle node, const Vector3f* orientation3) {
  if (IsSkin(node) && orientation3 != nullptr)
    std::memcpy(skin_.axes.orientation, orientation3, sizeof skin_.axes.orientation);
}

int32_t SceneHost::PolyhGetNbrVxs(TsxHandle polyhedron) {
  if (IsSkin(polyhedron))
    return static_cast<int32_t>(skin_.vertexCount);
  const scenefile::NodeDescription* found = PolyhedronOf(polyhedron);
  return found == nullptr ? 0 : static_cast<int32_t>(found->vertices.size()); // at most VS_MAX_VERTICES
}

int32_t SceneHost::PolyhGetNbrFaces(TsxHandle polyhedron) {
  if (IsSkin(polyhedron))
    return static_cast<int32_t>(hostmath::CylinderQuadCount(perRing_, rings_) + 2);
  const scenefile::NodeDescription* found = PolyhedronOf(polyhedron);
  return found == nullptr ? 0 : static_cast<int32_t>(found->faces.size()); // at most VS_MAX_CORNERS
}

Vector3f* SceneHost::PolyhGetVxArray(TsxHandle polyhedron) {
  if (IsSkin(polyhedron))
    return skin_.vertices;
  const scenefile::NodeDescription* found = PolyhedronOf(polyhedron);
  if (found == nullptr || found->vertices.empty())
    return nullptr;
  // The command reads a section's vertices and never writes them: only its skin's.
  return const_cast<Vector3f*>(found->vertices.data());
}

Transform3f* SceneHost::PolyhGetVxTxmx(TsxHandle polyhedron, Transform3f* workArea) {
  if (workArea == nullptr)
    return nullptr;
  if (IsSkin(polyhedron))
    return &skin_.transform;
  const scenefile::NodeDescription* found = PolyhedronOf(polyhedron);
  // Read only, as the host's stored transform is.
  return found == nullptr ? nullptr : const_cast<Transform3f*>(&found->transform);
}

FaceRecord** SceneHost::PolyhGetFaceptrArray(TsxHandle polyhedron) {
  const scenefile::NodeDescription* found = PolyhedronOf(polyhedron);
  if (found == nullptr)
    return nullptr; // the command never asks for the skin's faces
  const std::vector<std::vector<int32_t>>& faces = found->faces;
  const size_t vertexCount = found->vertices.size();
  // A face of a two-faced polyhedron is read for as many corners as the polyhedron has vertices: a
  // shorter one (which a scene file cannot hold) is lengthened by corners that name no vertex. A ring
  // face of a section, in order or reversed, takes the shared entries.
  const bool section = faces.size() == 2;
  const auto lengthOf = [&](const std::vector<int32_t>& face) {
    return std::max<size_t>(section ? std::max(face.size(), vertexCount) : face.size(), 1);
  };
  // The arrays are the host's, not blocks of the command: they go when the arena is rewound.
  auto* pointers = static_cast<FaceRecord**>(arena_.Take(faces.size() * sizeof(FaceRecord*)));
  auto* records = static_cast<FaceRecord*>(arena_.Take(faces.size() * sizeof(FaceRecord)));
  const FaceVertexEntry* shared[2] = {nullptr, nullptr};
  size_t entries = 0;
  for (size_t f = 0; f < faces.size(); ++f) {
    if (section && faces[f].size() == vertexCount)
      shared[f] = ringFaces_.EntriesOf(faces[f]);
    if (f >= 2 || shared[f] == nullptr)
      entries += lengthOf(faces[f]);
  }
  auto* corners =
      entries == 0 ? nullptr : static_cast<FaceVertexEntry*>(arena_.Take(entries * sizeof(FaceVertexEntry)));
  for (size_t f = 0; f < faces.size(); ++f) {
    const std::vector<int32_t>& face = faces[f];
    records[f].hostHeader = static_cast<uint32_t>(face.size());
    pointers[f] = &records[f];
    if (f < 2 && shared[f] != nullptr) {
      records[f].vertices = const_cast<FaceVertexEntry*>(shared[f]); // read only, as every face record
      continue;
    }
    const size_t length = lengthOf(face);
    for (size_t c = 0; c < length; ++c)
      corners[c] = FaceVertexEntry{c < face.size() ? face[c] : -1, {0, 0, 0}};
    records[f].vertices = corners;
    corners += length;
  }
  return pointers;
}

void SceneHost::PolyhGetFaceNormal(TsxHandle polyhedron, FaceRecord* face, Vector3f* normal) {
  const scenefile::NodeDescription* found = PolyhedronOf(polyhedron);
  if (found == nullptr || face == nullptr || normal == nullptr)
    return;
  *normal = hostmath::NewellNormal(face->vertices, face->hostHeader, found->vertices.data(),
                                   found->vertices.size());
}

TsxHandle SceneHost::CreateCylinder(int32_t perRing, int32_t rings, float r1, float r2, float h) {
  if (skinHandle_ != 0 || !hostmath::CylinderFits(perRing, rings))
    return 0; // one skin per command
  // The skin's vertices are the outcome's: fresh memory of their own, each written once here. The
  // block holds the faces' corners and sizes after them, made only for a skin that is kept.
  skin_.vertexCount = static_cast<size_t>(int64_t{perRing} * rings);
  const size_t cornerCount = hostmath::CylinderCornerCount(perRing, rings);
  const size_t faceCount = hostmath::CylinderQuadCount(perRing, rings) + 2;
  static_assert(alignof(Vector3f) >= alignof(int32_t) && alignof(int32_t) == alignof(uint32_t),
                "the corners and sizes are aligned after the vertices");
  skin_.block = std::make_unique_for_overwrite<std::byte[]>(
      skin_.vertexCount * sizeof(Vector3f) + cornerCount * sizeof(int32_t) + faceCount * sizeof(uint32_t));
  skin_.vertices = reinterpret_cast<Vector3f*>(skin_.block.get());
  skin_.corners = reinterpret_cast<int32_t*>(skin_.vertices + skin_.vertexCount);
  skin_.faceSizes = reinterpret_cast<uint32_t*>(skin_.corners + cornerCount);
  hostmath::CylinderVertices(perRing, rings, r1, r2, h, skin_.vertices);
  perRing_ = perRing;
  rings_ = rings;
  skinHandle_ = static_cast<TsxHandle>(scene_.nodes.size() + 1);
  return skinHandle_;
}

void SceneHost::SceneAddObject(TsxHandle object, int32_t /*flags*/) {
  if (IsSkin(object))
    skinAdded_ = true;
}

void* SceneHost::Malloc(int32_t bytes) {
  if (bytes < 0)
    return nullptr;
  try {
    void* block = arena_.Take(static_cast<size_t>(bytes));
    ++outstandingBlocks_;
    return block;
  } catch (const std::bad_alloc&) {
    return nullptr; // the command reports that the host has no memory
  }
}

void SceneHost::Free(void* block) {
  if (block != nullptr)
    --outstandingBlocks_;
}

void SceneHost::UnMatrix3f(const Transform3f* m, Transform3f* rotation, float* scale24) {
  if (m != nullptr && rotation != nullptr && scale24 != nullptr)
    hostmath::UnMatrix(m, rotation, scale24);
}

void SceneHost::RotateVecs3f(int32_t count, const Vector3f* src, Vector3f* dst, const Transform3f* m) {
  if (count > 0 && src != nullptr && dst != nullptr && m != nullptr)
    hostmath::RotateVectors(count, src, dst, m);
}

void SceneHost::MakePureRotMx3f(const Vector3f* axis, float angle, Transform3f* m, Transform3f* inverse) {
  if (axis != nullptr && m != nullptr && inverse != nullptr)
    hostmath::PureRotation(axis, angle, m, inverse);
}

void SceneHost::GetMxTranslation3f(Vector3f* translation, const Transform3f* m) {
  if (translation != nullptr && m != nullptr)
    *translation = hostmath::Translation(m);
}

float SceneHost::DistanceToPoint3f(const Vector3f* a, const Vector3f* b) {
  return a != nullptr && b != nullptr ? hostmath::Distance(a, b) : 0.0f;
}

float SceneHost::AngleBtwVecs3f(const Vector3f* a, const Vector3f* b, const Vector3f* origin) {
  return a != nullptr && b != nullptr && origin != nullptr ? hostmath::AngleBetween(a, b, origin) : 0.0f;
}

void SceneHost::ShowMessage(const char* text, skin::SkinMessageKind kind) {
  messages.push_back({kind, text});
}

} // namespace capi
