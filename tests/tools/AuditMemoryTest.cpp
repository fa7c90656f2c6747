// The audit's memory at depth, counted by this program's own allocator: it must grow in proportion to
// the depth of the group tree, as the Skin command's own walk does.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "tools/SectionAudit.h"

namespace {

std::atomic<size_t> liveBytes{0}, peakBytes{0};
// Past this many live bytes an allocation fails: a walk that grows out of proportion ends the test
// with bad_alloc instead of taking the machine's memory.
constexpr size_t allocationCap = size_t(1) << 30;

void* Allocate(size_t size) {
  if (liveBytes.load() + size > allocationCap)
    throw std::bad_alloc();
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr)
    throw std::bad_alloc();
  const size_t live = liveBytes += malloc_usable_size(block);
  size_t peak = peakBytes.load();
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
  }
  return block;
}

void Release(void* block) {
  if (block == nullptr)
    return;
  liveBytes -= malloc_usable_size(block);
  std::free(block);
}

} // namespace

void* operator new(size_t size) {
  return Allocate(size);
}
void* operator new[](size_t size) {
  return Allocate(size);
}
void operator delete(void* block) noexcept {
  Release(block);
}
void operator delete[](void* block) noexcept {
  Release(block);
}
void operator delete(void* block, size_t) noexcept {
  Release(block);
}
void operator delete[](void* block, size_t) noexcept {
  Release(block);
}

namespace {

// `depth` groups, each the only child of the one above, with two sections in the deepest and one more
// every thousand levels on the way down.
refhost::SceneDescription NestedGroups(int depth) {
  refhost::SceneDescription scene;
  const std::vector<Vector3f> square = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  int parent = -1;
  for (int level = 0; level < depth; ++level) {
    parent = scene.AddGroup("Group" + std::to_string(level), parent);
    if (level % 1000 == 999)
      scene.AddPolyhedron("Section" + std::to_string(level), parent, square);
  }
  scene.AddPolyhedron("Last0", parent, square);
  scene.AddPolyhedron("Last1", parent, square);
  scene.selection = 0;
  return scene;
}

// The most bytes live at once while the audit of `scene` runs, beyond those live before it.
size_t AuditPeakBytes(const refhost::SceneDescription& scene, tsxskin::SceneAudit& audit) {
  const size_t before = liveBytes.load();
  peakBytes = before;
  audit = tsxskin::AuditScene(scene, false);
  return peakBytes.load() - before;
}

TEST(AuditMemory, GrowsInProportionToTheDepthOfTheGroupTree) {
  constexpr int depth = 100'000;
  size_t peaks[2] = {};
  for (int half = 0; half < 2; ++half) {
    const refhost::SceneDescription scene = NestedGroups(depth / (2 - half));
    tsxskin::SceneAudit audit;
    peaks[half] = AuditPeakBytes(scene, audit);
    ASSERT_EQ(audit.sections.size(), size_t(depth / (2 - half) / 1000 + 2));
  }
  // Twice the depth, about twice the memory; a path kept whole at every level would take four times.
  EXPECT_LT(peaks[1], peaks[0] * 5 / 2)
      << "at half depth " << peaks[0] << " bytes, at full depth " << peaks[1];
  // And a bounded share per level: the scene in the host, the walk and the audit's records.
  EXPECT_LT(peaks[1], size_t(depth) * 2048) << peaks[1] << " bytes";
}

// `count` sections of one triangle each in one group.
refhost::SceneDescription ManySections(int count) {
  refhost::SceneDescription scene;
  scene.selection = scene.AddGroup("G");
  for (int i = 0; i < count; ++i)
    scene.AddPolyhedron("a", 0, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  return scene;
}

TEST(AuditMemory, SectionsPastTheCommandsLimitAreCountedNotKept) {
  // The host holds each section in about 700 bytes; an audit that kept them all took 1,700 per section.
  constexpr int count = 100'000;
  const refhost::SceneDescription scene = ManySections(count);
  tsxskin::SceneAudit audit;
  const size_t peak = AuditPeakBytes(scene, audit);
  EXPECT_LT(audit.sections.size(), 1100u);
  EXPECT_LT(peak, size_t(count) * 1024) << peak << " bytes";
}

TEST(AuditMemory, DeepPathsAreShownWithTheirMiddleLeftOut) {
  const refhost::SceneDescription scene = NestedGroups(20'000);
  tsxskin::SceneAudit audit;
  AuditPeakBytes(scene, audit);
  ASSERT_FALSE(audit.sections.empty());
  EXPECT_EQ(audit.sections.back().path, "Group0/Group1/Group2/Group3/Group4/Group5/... (19989 levels) .../"
                                        "Group19995/Group19996/Group19997/Group19998/Group19999/Last1");
  EXPECT_EQ(audit.sections.front().path.substr(0, 42), "Group0/Group1/Group2/Group3/Group4/Group5/");
}

} // namespace
