// SkinTestSupport.h - what the skin builder's tests share: a recording message box and small scenes.
#ifndef VELDAMO_SKIN_TEST_SUPPORT_H
#define VELDAMO_SKIN_TEST_SUPPORT_H

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "refhost/RefHost.h"
#include "skin/SkinCommand.h"

namespace skintest {

struct ShownMessage {
  std::string text;
  skin::SkinMessageKind kind;
  size_t outstandingBlocks; // the host's blocks while the box was open
};

// Installs itself as the skin builder's message box for its lifetime and records what is shown.
class MessageRecorder {
public:
  MessageRecorder() {
    messages().clear();
    skin::SetSkinMessageHandler(&Record);
  }
  ~MessageRecorder() { skin::SetSkinMessageHandler(nullptr); }
  const std::vector<ShownMessage>& Shown() const { return messages(); }

private:
  static std::vector<ShownMessage>& messages() {
    static std::vector<ShownMessage> shown;
    return shown;
  }
  static void Record(const char* text, skin::SkinMessageKind kind) {
    messages().push_back({text, kind, refhost::Allocations().outstandingBlocks});
  }
};

// A regular polygon of `count` vertices in the z = `z` plane, vertex 0 at angle `phase`.
inline std::vector<Vector3f> RegularRing(int count, float radius = 1.0f, float z = 0.0f, double phase = 0.0) {
  std::vector<Vector3f> ring;
  for (int i = 0; i < count; ++i) {
    const double angle = phase + 2.0 * std::numbers::pi * i / count;
    ring.push_back({float(radius * std::cos(angle)), float(radius * std::sin(angle)), z});
  }
  return ring;
}

inline Transform3f Translation(float x, float y, float z) {
  Transform3f t = refhost::IdentityTransform();
  t.m[0][3] = x;
  t.m[1][3] = y;
  t.m[2][3] = z;
  return t;
}

inline Transform3f RotationAboutZ(double angle, float tz = 0.0f) {
  Transform3f t = refhost::IdentityTransform();
  t.m[0][0] = float(std::cos(angle));
  t.m[0][1] = float(-std::sin(angle));
  t.m[1][0] = float(std::sin(angle));
  t.m[1][1] = float(std::cos(angle));
  t.m[2][3] = tz;
  return t;
}

// A selected group "G" of `sections` square sections "S0".. stacked along z.
inline refhost::SceneDescription StackedSquares(int sections, int ringSize = 4) {
  refhost::SceneDescription scene;
  const int group = scene.AddGroup("G");
  for (int i = 0; i < sections; ++i)
    scene.AddPolyhedron("S" + std::to_string(i), group, RegularRing(ringSize, 1.0f + 0.1f * i),
                        Translation(0, 0, float(i)));
  scene.selection = group;
  return scene;
}

// A scene of one selected group "G" holding one polyhedron "P".
inline refhost::SceneDescription OneSection(std::vector<Vector3f> vertices,
                                            std::vector<std::vector<int32_t>> faces = {},
                                            Transform3f transform = refhost::IdentityTransform(),
                                            refhost::Axes axes = {}) {
  refhost::SceneDescription scene;
  scene.selection = scene.AddGroup("G");
  scene.AddPolyhedron("P", scene.selection, std::move(vertices), transform, axes, std::move(faces));
  return scene;
}

inline size_t CallsOf(std::string_view function) {
  size_t calls = 0;
  for (const refhost::CallRecord& call : refhost::CallLog())
    calls += call.function == function;
  return calls;
}

// True when no section record and no index map is referenced any more.
inline bool TablesEmpty() {
  return skin::SectionTablesEmpty();
}

inline bool SameBits(const Vector3f& a, const Vector3f& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace skintest

#endif
