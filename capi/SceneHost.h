// SceneHost.h - the library's own host: the Skin command's host operations over a scene of the library,
// as it stands, with the blocks of a command from the arena of the thread that runs it. Private to capi/.
#ifndef VELDAMO_CAPI_SCENEHOST_H
#define VELDAMO_CAPI_SCENEHOST_H

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "capi/Registry.h"
#include "skin/SkinCommand.h"

namespace capi {

// Memory that one thread's commands reuse: blocks are cut from chunks kept from one command to the next,
// so that a command writes into memory touched before instead of fresh pages. Nothing is given back one
// block at a time; the chunks are rewound when the command has ended.
class Arena {
public:
  // A block of `bytes` bytes, aligned to 16 bytes; throws std::bad_alloc.
  void* Take(size_t bytes);
  // Every block is free again; the chunks stay for the next command.
  void Rewind() noexcept;
  // The bytes of the chunks held.
  size_t ReservedBytes() const noexcept;

private:
  struct Chunk {
    std::unique_ptr<std::byte[]> memory;
    size_t size = 0;
  };
  std::vector<Chunk> chunks_;
  size_t current_ = 0; // the chunk blocks are cut from
  size_t used_ = 0;    // bytes of it cut
};

// The corners of the faces that most sections have, the ring 0, 1, ..., n - 1 and the same reversed, as
// the host's face entries: made once for the largest n met, and shared by every such face a command
// reads (the command never writes a face record).
class RingFaces {
public:
  // The entries of `face` when it is one of the two rings of its `n` corners; null otherwise.
  const FaceVertexEntry* EntriesOf(const std::vector<int32_t>& face);

private:
  void Grow(size_t n);
  size_t size_ = 0;
  std::vector<int32_t> ascending_;                 // 0, 1, ..., size_ - 1
  std::vector<FaceVertexEntry> ascendingEntries_;  // the same as entries
  size_t descendingSize_ = 0;                      // n of the descending ring held
  std::vector<int32_t> descending_;                // n - 1, ..., 0
  std::vector<FaceVertexEntry> descendingEntries_; // the same as entries
};

// What the thread that calls it uses for every command it runs: its arena, its command state and its
// ring faces, made on its first command and kept until the thread ends.
struct Workspace {
  Arena arena;
  skin::SkinStatePtr state = skin::MakeSkinState();
  RingFaces ringFaces;
};
Workspace& ThisThreadsWorkspace();

// The host of one command: node i of the scene is handle i + 1, the cylinder it makes the next handle.
// It reads the scene and changes nothing of it: the skin is its own, until the command hands it over.
// Handles it never gave out give 0, null or nothing, as a host does.
class SceneHost final : public skin::SkinHost {
public:
  SceneHost(const Scene& scene, Workspace& workspace);

  // The messages the command showed, in order.
  std::vector<skin::RecordedMessage> messages;

  // The skin, once the command has added it to the scene; none otherwise. Gives it once.
  std::optional<SkinMesh> TakeSkin();

  // The blocks the command took with Malloc and has not given back with Free.
  size_t OutstandingBlocks() const { return outstandingBlocks_; }

  TsxHandle GetCurrentSelection() override;
  int32_t SobjGetType(TsxHandle node) override;
  TsxHandle GNodeGetFirstChild(TsxHandle group) override;
  TsxHandle GNodeGetNext(TsxHandle node) override;
  void GNodeGetAxesPosition(TsxHandle node, Vector3f* position) override;
  void GNodeGetAxesOrientation(TsxHandle node, Vector3f* orientation3) override;
  void MNodeSetAxesPosition(TsxHandle node, const Vector3f* position) override;
  void MNodeSetAxesOrientation(TsxHandle node, const Vector3f* orientation3) override;
  int32_t PolyhGetNbrVxs(TsxHandle polyhedron) override;
  int32_t PolyhGetNbrFaces(TsxHandle polyhedron) override;
  Vector3f* PolyhGetVxArray(TsxHandle polyhedron) override;
  Transform3f* PolyhGetVxTxmx(TsxHandle polyhedron, Transform3f* workArea) override;
  FaceRecord** PolyhGetFaceptrArray(TsxHandle polyhedron) override;
  void PolyhGetFaceNormal(TsxHandle polyhedron, FaceRecord* face, Vector3f* normal) override;
  TsxHandle CreateCylinder(int32_t perRing, int32_t rings, float r1, float r2, float h) override;
  void PolyhComputeFaceAdjacency(TsxHandle) override {}
  void PolyhMarkTopologyChange(TsxHandle) override {}
  void PolyhMarkGeomChange(TsxHandle) override {}
  void PolyhInitializeMaterials(TsxHandle) override {}
  void SceneAddObject(TsxHandle object, int32_t flags) override;
  void* Malloc(int32_t bytes) override;
  void Free(void* block) override;
  void UnMatrix3f(const Transform3f* m, Transform3f* rotation, float* scale24) override;
  void RotateVecs3f(int32_t count, const Vector3f* src, Vector3f* dst, const Transform3f* m) override;
  void MakePureRotMx3f(const Vector3f* axis, float angle, Transform3f* m, Transform3f* inverse) override;
  void GetMxTranslation3f(Vector3f* translation, const Transform3f* m) override;
  float DistanceToPoint3f(const Vector3f* a, const Vector3f* b) override;
  float AngleBtwVecs3f(const Vector3f* a, const Vector3f* b, const Vector3f* origin) override;
  void ShowMessage(const char* text, skin::SkinMessageKind kind) override;

private:
  // The scene's node of a handle; null for any other.
  const scenefile::NodeDescription* NodeOf(TsxHandle handle) const;
  const scenefile::NodeDescription* PolyhedronOf(TsxHandle handle) const;
  bool IsSkin(TsxHandle handle) const { return skinHandle_ != 0 && handle == skinHandle_; }
  void MakeTree();

  const scenefile::SceneDescription& scene_;
  Arena& arena_;
  RingFaces& ringFaces_;
  // The scene's tree, made on the first walk: the first child and the next sibling of each node (index, -1
  // for none), and the first node of the top level.
  bool treeMade_ = false;
  std::vector<int32_t> firstChild_;
  std::vector<int32_t> nextSibling_;
  // The cylinder: its counts, vertices, axes and identity transform; handle 0 until it is made.
  TsxHandle skinHandle_ = 0;
  int32_t perRing_ = 0;
  int32_t rings_ = 0;
  SkinMesh skin_;
  bool skinAdded_ = false;
  size_t outstandingBlocks_ = 0;
};

} // namespace capi

#endif
