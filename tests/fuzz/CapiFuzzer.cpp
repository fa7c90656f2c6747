// CapiFuzzer.cpp - the libFuzzer entry for the C interface: every input is a sequence of calls decoded
// from its bytes (make, add, batch add, select, read, skin, skin sections in one call, read the outcome,
// free, in any order), with handles that may be live, freed, of another scene or another kind, or 0, and
// counts that may be odd. No call may crash or leak, and every skin it makes must be the one the same
// scene gives afresh: built anew through the interface and skinned on it, and skinned by the plug-in's
// command over the reference host, as tsxskin runs it, field for field and bit for bit.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "capi/veldamo_skin.h"
#include "capi/veldamo_skin_testing.h"
#include "refhost/RefHost.h"
#include "scenefile/SceneFile.h"
#include "skin/SkinCommand.h"

namespace {

// Broken rules gathered while one input runs. They are printed together after the clean-up, so one
// input can show several of them.
std::vector<std::string> Problems;

// The longest input of the short run (scripts/fuzz.sh gives -max_len=4096); longer ones come from --large.
constexpr size_t ShortInput = 4096;

// Only records the problem and lets the run go on; a caller that can't continue must return by
// itself.
void Broken(const std::string& what) {
  Problems.push_back(what);
}

// The run keeps handles as the numbers inside them, and passes any number as any kind: the compiler
// refuses a handle of one kind given as another, but a caller through a foreign function interface
// (ctypes) can still pass one, and the library must refuse it.
vs_scene AsScene(uint32_t id) {
  return vs_scene{id};
}
vs_node AsNode(uint32_t id) {
  return vs_node{id};
}
vs_outcome AsOutcome(uint32_t id) {
  return vs_outcome{id};
}

// A scene as the input built it, mirrored in a description of the reference host's.
struct ShadowScene {
  // The description, `nodes` and `indexOf` grow together: nodes[i] is the library's handle of
  // description.nodes[i], and indexOf maps it back to i. An entry is added only after the library
  // accepted the node, so a refused call must leave the library's scene as the shadow has it.
  uint32_t handle = 0;
  scenefile::SceneDescription description;
  std::vector<uint32_t> nodes;               // per node of the description
  std::unordered_map<uint32_t, int> indexOf; // node handle -> index
  bool hostCanRead = true;                   // false once a section has a face shorter than its ring
};

// Everything one input owns while its calls run. The live handles in `scenes` and `outcomes` are
// freed by the entry function at the end; those in `freed` are kept so that later calls can try
// them again.
struct Run {
  FuzzedDataProvider& in;
  bool large; // an input past the short run's size: more calls, larger batches and polyhedra
  std::vector<ShadowScene> scenes;
  std::vector<uint32_t> outcomes;
  std::vector<uint32_t> freed; // handles of scenes and outcomes freed in this run

  // A handle of any kind: mostly a live one, else 0, a freed one, or a number of its own.
  uint32_t AnyHandle(const std::vector<uint32_t>& live) {
    // Five of the eight values pick a live handle, and 0 stands in when the list is empty. Given
    // an empty list, the function therefore yields mostly 0, and otherwise a freed handle or an
    // arbitrary number.
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
      return 0;
    case 1:
      return freed.empty() ? 0 : freed[in.ConsumeIntegralInRange<size_t>(0, freed.size() - 1)];
    case 2:
      return in.ConsumeIntegral<uint32_t>();
    default:
      return live.empty() ? 0 : live[in.ConsumeIntegralInRange<size_t>(0, live.size() - 1)];
    }
  }
  ShadowScene* AnyScene() {
    // The pointer goes into the vector, so it holds only until a scene is added or erased. Each
    // step picks its scene anew and doesn't use the pointer after such a change.
    return scenes.empty() ? nullptr : &scenes[in.ConsumeIntegralInRange<size_t>(0, scenes.size() - 1)];
  }
  // A node of `scene`, or any other handle (a node of another scene among them).
  uint32_t AnyNode(const ShadowScene* scene) {
    // The second branch gathers the nodes of all scenes, this one's included, so a parent or
    // selection may belong to a different scene and has to be refused.
    std::vector<uint32_t> nodes;
    if (scene != nullptr && !in.ConsumeBool())
      nodes = scene->nodes;
    else
      for (const ShadowScene& other : scenes)
        nodes.insert(nodes.end(), other.nodes.begin(), other.nodes.end());
    return AnyHandle(nodes);
  }
  float Coordinate() {
    // Thirteen of the sixteen values give quarter steps from -10 to 10, which floats hold exactly,
    // so equal points and equal distances come up often. The rest are NaN, infinity or any finite
    // float.
    switch (in.ConsumeIntegralInRange<int>(0, 15)) {
    case 0:
      return std::numeric_limits<float>::quiet_NaN();
    case 1:
      return std::numeric_limits<float>::infinity();
    case 2:
      return in.ConsumeFloatingPoint<float>();
    default:
      return float(in.ConsumeIntegralInRange<int>(-40, 40)) / 4;
    }
  }
};

void CheckSameOutcome(vs_outcome a, vs_outcome b, const char* what) {
  // The two sides start with different values, such as -1 and -2, so a reader that returns VS_OK
  // without writing its result shows up as a difference instead of passing as equal.
  int32_t resultA = -1, resultB = -2, codeA = 0, codeB = 1;
  const char *messageA = nullptr, *messageB = nullptr;
  uint32_t sectionsA = 0, sectionsB = 1, ringA = 0, ringB = 1;
  const int32_t *startsA = nullptr, *startsB = nullptr;
  if (vs_outcome_result(a, &resultA, &codeA) != VS_OK || vs_outcome_result(b, &resultB, &codeB) != VS_OK ||
      vs_outcome_message(a, &messageA) != VS_OK || vs_outcome_message(b, &messageB) != VS_OK ||
      vs_outcome_sections(a, &sectionsA, &ringA, &startsA) != VS_OK ||
      vs_outcome_sections(b, &sectionsB, &ringB, &startsB) != VS_OK) {
    Broken(std::string(what) + ": an outcome could not be read: " + vs_last_error());
    return;
  }
  // The ring starts are compared only when there are sections, since the pointers may be null
  // without any. The section counts were found equal just before, so one length serves both
  // arrays.
  if (resultA != resultB || codeA != codeB || std::strcmp(messageA, messageB) != 0 ||
      sectionsA != sectionsB || ringA != ringB ||
      (sectionsA > 0 && std::memcmp(startsA, startsB, sectionsA * sizeof(int32_t)) != 0)) {
    Broken(std::string(what) + ": the command ended otherwise (" + messageA + " / " + messageB + ")");
    return;
  }
  // Without a skin there are no arrays to compare, and two commands that failed alike count as the
  // same.
  if (resultA != VS_SKIN_MADE)
    return;
  const float *xyzA = nullptr, *xyzB = nullptr;
  size_t countA = 0, countB = 1, cornersA = 0, cornersB = 1;
  const int32_t *cornerA = nullptr, *cornerB = nullptr;
  float axesA[12], axesB[12];
  vs_outcome_data dataA, dataB;
  // The one-call reader is compared by its counts and transform; the arrays themselves are
  // compared below through the single readers. memcmp takes equal NaN bits as equal and tells 0
  // from -0, which == would not.
  if (vs_outcome_read(a, &dataA) != VS_OK || vs_outcome_read(b, &dataB) != VS_OK ||
      dataA.vertex_count != dataB.vertex_count || dataA.face_count != dataB.face_count ||
      std::memcmp(dataA.transform, dataB.transform, sizeof dataA.transform) != 0)
    Broken(std::string(what) + ": the outcomes read in one call differ");
  if (vs_outcome_vertices(a, &xyzA, &countA) != VS_OK || vs_outcome_vertices(b, &xyzB, &countB) != VS_OK ||
      vs_outcome_faces(a, &cornerA, &cornersA, nullptr) != VS_OK ||
      vs_outcome_faces(b, &cornerB, &cornersB, nullptr) != VS_OK ||
      vs_outcome_axes(a, axesA, nullptr) != VS_OK || vs_outcome_axes(b, axesB, nullptr) != VS_OK ||
      countA != countB || cornersA != cornersB || std::memcmp(xyzA, xyzB, 3 * countA * sizeof(float)) != 0 ||
      std::memcmp(cornerA, cornerB, cornersA * sizeof(int32_t)) != 0 ||
      std::memcmp(axesA, axesB, sizeof axesA) != 0)
    Broken(std::string(what) + ": the skins differ");
}

// The scene built anew through the interface from its description, and skinned.
vs_outcome SkinAfresh(const ShadowScene& scene, uint32_t flags) {
  // Rebuilds the scene with every default written out. The fuzzer adds its nodes with null axes
  // and often with no transform or faces, while this copy passes the description's values for
  // them, so the comparison also checks that leaving them out means the same as giving them.
  vs_scene copy = VS_NO_SCENE;
  if (vs_scene_new(&copy) != VS_OK)
    return VS_NO_OUTCOME;
  std::vector<vs_node> nodes;
  for (const scenefile::NodeDescription& node : scene.description.nodes) {
    // Parents come before their children in the description, because a node can only be added
    // under one that was already accepted. The parent's new handle is therefore in `nodes` by now.
    const vs_node parent = node.parent < 0 ? VS_NO_NODE : nodes[size_t(node.parent)];
    const char* name = node.name.empty() ? nullptr : node.name.c_str();
    vs_node made = VS_NO_NODE;
    float axes[12];
    std::memcpy(axes, &node.axes, sizeof axes);
    int32_t status = VS_OK;
    if (node.kind == scenefile::NodeKind::Group) {
      status = vs_scene_add_group(copy, parent, name, axes, &made);
    } else if (node.kind == scenefile::NodeKind::Other) {
      status = vs_scene_add_other(copy, parent, name, node.otherType, &made);
    } else {
      std::vector<uint32_t> sizes;
      std::vector<int32_t> corners;
      for (const std::vector<int32_t>& face : node.faces) {
        sizes.push_back(uint32_t(face.size()));
        corners.insert(corners.end(), face.begin(), face.end());
      }
      // The vertices are passed as one run of floats starting at the first x, which relies on a
      // vertex being three floats without padding. An empty vector has no first element to point
      // at, so null is passed instead.
      status = vs_scene_add_polyhedron(
          copy, parent, name, node.vertices.empty() ? nullptr : &node.vertices[0].x, node.vertices.size(),
          sizes.data(), sizes.size(), corners.data(), &node.transform.m[0][0], axes, &made);
    }
    if (status != VS_OK) {
      Broken(std::string("a scene the library holds could not be built again: ") + vs_last_error());
      vs_scene_free(copy);
      return VS_NO_OUTCOME;
    }
    nodes.push_back(made);
  }
  vs_outcome outcome = VS_NO_OUTCOME;
  if (scene.description.selection >= 0)
    vs_scene_select(copy, nodes[size_t(scene.description.selection)]);
  if (vs_skin(copy, flags, &outcome) != VS_OK)
    Broken(std::string("the scene built again could not be skinned: ") + vs_last_error());
  // The copy is freed before the caller reads the outcome, so the outcome has to stay readable
  // without its scene.
  vs_scene_free(copy);
  return outcome;
}

// The plug-in's command on the same scene over the reference host, against the library's outcome.
void CheckAgainstReferenceHost(const ShadowScene& scene, uint32_t flags, vs_outcome outcome) {
  // The reference host and the command's state are global, so the scene is loaded first, the
  // command is run on it, and the state is read only afterwards. The entry function resets the
  // host once the input is done.
  refhost::LoadScene(scene.description);
  refhost::SetCallLogging(false);
  const skin::RecordedCommand command = skin::RunRecordedCommand((flags & VS_APPLY_AXES_ROTATION) != 0);
  const skin::CommandStateView state = skin::CommandState();
  int32_t result = -1, code = 0;
  const char* message = nullptr;
  uint32_t sections = 0, ring = 0;
  const int32_t* starts = nullptr;
  vs_outcome_result(outcome, &result, &code);
  vs_outcome_message(outcome, &message);
  vs_outcome_sections(outcome, &sections, &ring, &starts);
  // A conversion failure takes precedence over an error code, and a skin is expected only when
  // neither is present.
  const int32_t expected = command.conversionFailure              ? VS_SKIN_CONVERSION_FAILED
                           : state.lastErrorCode != skin::errNone ? VS_SKIN_ERROR_REPORTED
                                                                  : VS_SKIN_MADE;
  // The conversion failure's text is used if there is one, else the first error shown; later
  // errors are passed over because the string is no longer empty. With neither, the library's
  // message must be empty too.
  std::string expectedMessage = command.conversionFailure ? *command.conversionFailure : "";
  for (const skin::RecordedMessage& shown : command.messages)
    if (shown.kind == skin::SkinMessageKind::Error && expectedMessage.empty())
      expectedMessage = shown.text;
  if (result != expected || code != state.lastErrorCode || expectedMessage != message ||
      sections != state.sectionCount || ring != state.ringVertexCount ||
      (sections > 0 && std::memcmp(starts, state.ringStartInSkin, sections * sizeof(int32_t)) != 0)) {
    Broken("the library's command ended otherwise than the reference host's (" + std::string(message) +
           " / " + expectedMessage + ")");
    return;
  }
  if (result != VS_SKIN_MADE)
    return;
  refhost::TakenMesh mesh;
  const float* xyz = nullptr;
  size_t count = 0, cornerCount = 0;
  const int32_t* corners = nullptr;
  // The sizes are checked before the bytes, so memcmp doesn't read past the shorter array.
  if (!refhost::TakeMadeMesh(state.skinObject, mesh) || vs_outcome_vertices(outcome, &xyz, &count) != VS_OK ||
      vs_outcome_faces(outcome, &corners, &cornerCount, nullptr) != VS_OK || count != mesh.vertices.size() ||
      cornerCount != mesh.cornerCount ||
      std::memcmp(xyz, mesh.vertices.data(), 3 * count * sizeof(float)) != 0 ||
      std::memcmp(corners, mesh.corners.get(), cornerCount * sizeof(int32_t)) != 0)
    Broken("the library's skin differs from the reference host's");
}

void Skin(Run& run) {
  ShadowScene* scene = run.AnyScene();
  // The value 2 is no flag of vs_skin, so about a third of these calls must be refused whatever
  // the handle is.
  const uint32_t flags = run.in.ConsumeIntegralInRange<uint32_t>(0, 2);
  const uint32_t handle = scene != nullptr && run.in.ConsumeBool() ? scene->handle : run.AnyHandle({});
  vs_outcome outcome = VS_NO_OUTCOME;
  const int32_t status = vs_skin(AsScene(handle), flags, &outcome);
  // Judged by the number and not by how it was picked, so an arbitrary handle that happens to
  // equal the scene's counts as valid. A refusal of a valid call is a broken rule, and so is the
  // acceptance of an invalid one.
  const bool valid = scene != nullptr && handle == scene->handle && flags <= 1;
  if (status != VS_OK) {
    if (valid)
      Broken(std::string("vs_skin refused a live scene: ") + vs_last_error());
    return;
  }
  if (!valid) {
    Broken("vs_skin took a handle that is no live scene, or a flag that is none");
    vs_outcome_free(outcome);
    return;
  }
  run.outcomes.push_back(outcome.id);
  const vs_outcome again = SkinAfresh(*scene, flags);
  if (!vs_same_outcome(again, VS_NO_OUTCOME)) {
    CheckSameOutcome(outcome, again, "the scene skinned afresh");
    vs_outcome_free(again);
  }
  if (scene->hostCanRead)
    CheckAgainstReferenceHost(*scene, flags, outcome);
}

// Sections skinned in one call, with flags that may be none: its outcome must be the one the same
// sections give as a scene of one selected group, skinned afresh and over the reference host.
void SkinSections(Run& run) {
  FuzzedDataProvider& in = run.in;
  const uint32_t flags = in.ConsumeIntegralInRange<uint32_t>(0, 4);
  const size_t count = in.ConsumeIntegralInRange<size_t>(0, run.large ? 64 : 6);
  const size_t most = run.large ? 1003 : 9;
  const size_t ring = in.ConsumeIntegralInRange<size_t>(0, most);
  std::vector<size_t> counts;
  std::vector<float> vertices;
  ShadowScene shadow;
  // Node 0 is the selected group, and every section below becomes its child. This shadow has no
  // handle, since no scene of the library stands behind it; SkinAfresh needs only the description.
  shadow.description.nodes.emplace_back();
  shadow.description.nodes[0].kind = scenefile::NodeKind::Group;
  shadow.description.selection = 0;
  for (size_t s = 0; s < count; ++s) {
    // Mostly every ring alike in size; now and then one other.
    const size_t n =
        in.ConsumeIntegralInRange<int>(0, 7) == 0 ? in.ConsumeIntegralInRange<size_t>(0, most) : ring;
    counts.push_back(n);
    scenefile::NodeDescription node;
    node.kind = scenefile::NodeKind::Polyhedron;
    node.parent = 0;
    std::vector<int32_t> corners(n);
    for (size_t v = 0; v < n; ++v) {
      // A braced list is evaluated from left to right, so x, y and z take their bytes in a fixed
      // order and a saved input gives the same points under any compiler.
      const Vector3f point{run.Coordinate(), run.Coordinate(), run.Coordinate()};
      vertices.insert(vertices.end(), {point.x, point.y, point.z});
      node.vertices.push_back(point);
      corners[v] = int32_t(v);
    }
    // A section has two faces, its ring and the same ring backwards: three vertices give 0 1 2 and
    // 2 1 0.
    node.faces = {corners, std::vector<int32_t>(corners.rbegin(), corners.rend())};
    shadow.description.nodes.push_back(std::move(node));
  }
  vs_outcome outcome = VS_NO_OUTCOME;
  const int32_t status = vs_skin_sections(vertices.empty() ? nullptr : vertices.data(),
                                          counts.empty() ? nullptr : counts.data(), count, flags, &outcome);
  const bool valid = flags <= (VS_APPLY_AXES_ROTATION | VS_MAKE_FACE_SIZES);
  if (status != VS_OK) {
    if (valid)
      Broken(std::string("vs_skin_sections refused sections: ") + vs_last_error());
    return;
  }
  if (!valid) {
    Broken("vs_skin_sections took a flag that is none");
    vs_outcome_free(outcome);
    return;
  }
  run.outcomes.push_back(outcome.id);
  // Only the axes flag is passed on, as the face sizes are an extra of the one-call form and not
  // part of what is compared. The reference host needs no hostCanRead test here, because both
  // faces of each section use its whole ring.
  const uint32_t commandFlags = flags & VS_APPLY_AXES_ROTATION;
  const vs_outcome again = SkinAfresh(shadow, commandFlags);
  if (!vs_same_outcome(again, VS_NO_OUTCOME)) {
    CheckSameOutcome(outcome, again, "the sections skinned through a scene");
    vs_outcome_free(again);
  }
  CheckAgainstReferenceHost(shadow, commandFlags, outcome);
}

void AddPolyhedra(Run& run, ShadowScene* scene, bool batch) {
  FuzzedDataProvider& in = run.in;
  const uint32_t parent = in.ConsumeBool() ? 0 : run.AnyNode(scene);
  const size_t most = run.large ? 1003 : 9;
  const size_t count = batch ? in.ConsumeIntegralInRange<size_t>(0, run.large ? 64 : 5) : 1;
  const size_t vertexCount = in.ConsumeIntegralInRange<size_t>(0, most);
  std::vector<float> vertices;
  std::vector<size_t> vertexCounts, faceCounts;
  std::vector<uint32_t> faceSizes;
  std::vector<int32_t> corners;
  for (size_t p = 0; p < count; ++p) {
    // Mostly every polyhedron of a batch alike in size, as sections are; now and then one other.
    const size_t n =
        in.ConsumeIntegralInRange<int>(0, 7) == 0 ? in.ConsumeIntegralInRange<size_t>(0, most) : vertexCount;
    vertexCounts.push_back(n);
    for (size_t k = 0; k < 3 * n; ++k)
      vertices.push_back(run.Coordinate());
    // Three polyhedra in four give no faces of their own, which the library takes as a ring and
    // its reverse; the shadow spells those two out further down.
    const size_t faces =
        in.ConsumeIntegralInRange<int>(0, 3) == 0 ? in.ConsumeIntegralInRange<size_t>(1, 3) : 0;
    faceCounts.push_back(faces);
    for (size_t f = 0; f < faces; ++f) {
      // Half of the faces have as many corners as the polyhedron has vertices, the others 0 to 10.
      // Corner numbers run from -1 to n, one past either end: with 4 vertices, 0 to 3 are valid
      // while -1 and 4 are not.
      const uint32_t corners_ = in.ConsumeBool() ? uint32_t(n) : in.ConsumeIntegralInRange<uint32_t>(0, 10);
      faceSizes.push_back(corners_);
      for (uint32_t c = 0; c < corners_; ++c)
        corners.push_back(in.ConsumeIntegralInRange<int32_t>(-1, int32_t(n)));
    }
  }
  std::vector<vs_node> made(count, VS_NO_NODE);
  const uint32_t handle = scene != nullptr && in.ConsumeBool() ? scene->handle : run.AnyHandle({});
  const float* transform = nullptr;
  float scaled[12] = {2, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 3};
  if (in.ConsumeBool())
    transform = scaled;
  int32_t status;
  if (batch) {
    // The batch call reads twelve floats per polyhedron, so the one transform is repeated: three
    // polyhedra need 36 floats.
    std::vector<float> transforms;
    for (size_t p = 0; p < count && transform != nullptr; ++p)
      transforms.insert(transforms.end(), scaled, scaled + 12);
    status = vs_scene_add_polyhedra(AsScene(handle), AsNode(parent), count, nullptr,
                                    vertices.empty() ? nullptr : vertices.data(), vertexCounts.data(),
                                    faceCounts.data(), faceSizes.data(), corners.data(),
                                    transforms.empty() ? nullptr : transforms.data(), nullptr, made.data());
  } else {
    status = vs_scene_add_polyhedron(
        AsScene(handle), AsNode(parent), nullptr, vertices.empty() ? nullptr : vertices.data(),
        vertexCounts[0], faceSizes.data(), faceCounts[0], corners.data(), transform, nullptr, &made[0]);
  }
  // A refused call changes nothing in the shadow. If the library kept part of a refused batch, the
  // next skin of this scene could differ from the one built afresh.
  if (status != VS_OK || scene == nullptr || handle != scene->handle)
    return;
  // Accepted: the shadow takes the same nodes.
  const int parentIndex = parent == 0 ? -1 : scene->indexOf.at(parent);
  // Running positions in the flat arrays, carried from one polyhedron to the next. After a first
  // one with 4 vertices, the second starts at vertex 4, which is float 12.
  size_t vertex = 0, face = 0, corner = 0;
  for (size_t p = 0; p < count; ++p) {
    scenefile::NodeDescription node;
    node.kind = scenefile::NodeKind::Polyhedron;
    node.parent = parentIndex;
    for (size_t v = 0; v < vertexCounts[p]; ++v, ++vertex)
      node.vertices.push_back({vertices[3 * vertex], vertices[3 * vertex + 1], vertices[3 * vertex + 2]});
    if (transform != nullptr)
      std::memcpy(&node.transform, scaled, sizeof scaled);
    if (faceCounts[p] == 0) {
      std::vector<int32_t> ring(vertexCounts[p]);
      for (size_t v = 0; v < ring.size(); ++v)
        ring[v] = int32_t(v);
      node.faces = {ring, std::vector<int32_t>(ring.rbegin(), ring.rend())};
    }
    for (size_t f = 0; f < faceCounts[p]; ++f, ++face) {
      node.faces.emplace_back(corners.begin() + long(corner),
                              corners.begin() + long(corner + faceSizes[face]));
      corner += faceSizes[face];
    }
    // Two faces are what makes a polyhedron a section here. With 5 vertices and faces of 5 and 4
    // corners, the scene is no longer compared with the reference host, though it is still
    // compared with its rebuilt copy.
    if (node.faces.size() == 2)
      for (const std::vector<int32_t>& f : node.faces)
        if (f.size() != node.vertices.size())
          scene->hostCanRead = false; // the reference host, as trueSpace, relies on full faces of a section
    scene->indexOf[made[p].id] = int(scene->description.nodes.size());
    scene->nodes.push_back(made[p].id);
    scene->description.nodes.push_back(std::move(node));
  }
}

void Step(Run& run) {
  FuzzedDataProvider& in = run.in;
  // Picked before the kind of step is known, and null while no scene is live. Steps that need a
  // scene test for that, while others go on with a handle that may be anything.
  ShadowScene* scene = run.AnyScene();
  switch (in.ConsumeIntegralInRange<int>(0, 12)) {
  case 0: {
    ShadowScene made;
    vs_scene handle = VS_NO_SCENE;
    if (vs_scene_new(&handle) == VS_OK) {
      made.handle = handle.id;
      run.scenes.push_back(std::move(made));
    }
    break;
  }
  case 1:
  case 2: { // a group, often the parent of what follows
    const uint32_t parent = in.ConsumeBool() ? 0 : run.AnyNode(scene);
    const uint32_t handle = scene != nullptr && in.ConsumeBool() ? scene->handle : run.AnyHandle({});
    vs_node made = VS_NO_NODE;
    if (vs_scene_add_group(AsScene(handle), AsNode(parent), nullptr, nullptr, &made) == VS_OK &&
        scene != nullptr && handle == scene->handle) {
      scenefile::NodeDescription node;
      node.kind = scenefile::NodeKind::Group;
      node.parent = parent == 0 ? -1 : scene->indexOf.at(parent);
      scene->indexOf[made.id] = int(scene->description.nodes.size());
      scene->nodes.push_back(made.id);
      scene->description.nodes.push_back(std::move(node));
      // This byte is consumed only if the group was accepted, so what the library accepts decides
      // how the rest of the input is read. The selection is mirrored only when the select call
      // succeeded too.
      if (in.ConsumeBool() && vs_scene_select(AsScene(handle), made) == VS_OK)
        scene->description.selection = scene->indexOf.at(made.id);
    }
    break;
  }
  case 3:
    AddPolyhedra(run, scene, /*batch*/ false);
    break;
  case 4:
    AddPolyhedra(run, scene, /*batch*/ true);
    break;
  case 5: {
    const vs_scene handle = AsScene(scene != nullptr ? scene->handle : 0);
    const int32_t type = in.ConsumeIntegralInRange<int32_t>(199, 206);
    vs_node made = VS_NO_NODE;
    if (vs_scene_add_other(handle, VS_NO_NODE, nullptr, type, &made) == VS_OK && scene != nullptr) {
      scenefile::NodeDescription node;
      node.kind = scenefile::NodeKind::Other;
      node.otherType = type;
      scene->indexOf[made.id] = int(scene->description.nodes.size());
      scene->nodes.push_back(made.id);
      scene->description.nodes.push_back(std::move(node));
    }
    break;
  }
  case 6: {
    const uint32_t node = run.AnyNode(scene);
    // Selecting 0 clears the selection, which the description writes as -1.
    if (scene != nullptr && vs_scene_select(AsScene(scene->handle), AsNode(node)) == VS_OK)
      scene->description.selection = node == 0 ? -1 : scene->indexOf.at(node);
    break;
  }
  case 7:
  case 8:
    Skin(run);
    break;
  case 9: { // reads of an outcome, live or not
    const vs_outcome outcome = AsOutcome(run.AnyHandle(run.outcomes));
    const float* xyz = nullptr;
    const int32_t* corners = nullptr;
    const uint32_t* sizes = nullptr;
    const char* text = nullptr;
    size_t count = 0, faults = 0, blocks = 0;
    float axes[12];
    vs_outcome_data data;
    const int32_t read = vs_outcome_read(outcome, &data);
    const int32_t vertices = vs_outcome_vertices(outcome, &xyz, &count);
    // The one-call reader succeeds on an outcome without a skin, where the vertex reader returns
    // VS_ERR_NO_SKIN; any other status must be the same from both. Without a skin, its vertices
    // must be null and its face count 0.
    if (read != (vertices == VS_ERR_NO_SKIN ? VS_OK : vertices) ||
        (vertices == VS_OK && (data.vertices != xyz || data.vertex_count != count)) ||
        (read == VS_OK && vertices == VS_ERR_NO_SKIN && (data.vertices != nullptr || data.face_count != 0)))
      Broken("the outcome read in one call differs from its readers");
    // The results of these calls are not compared; they are made to see that no handle, live or
    // not, brings a reader down.
    vs_outcome_faces(outcome, &corners, nullptr, &count);
    vs_outcome_face_sizes(outcome, &sizes);
    vs_outcome_axes(outcome, axes, nullptr);
    vs_outcome_message(outcome, &text);
    if (vs_outcome_host(outcome, &faults, &blocks) == VS_OK && (faults != 0 || blocks != 0))
      Broken("a command left host faults or blocks");
    break;
  }
  case 10: { // reads of nodes, of this scene or not
    const vs_node node = AsNode(run.AnyNode(scene));
    const vs_scene handle = AsScene(scene != nullptr ? scene->handle : run.AnyHandle({}));
    int32_t type = 0;
    vs_node parent = VS_NO_NODE;
    const char* name = nullptr;
    const float* vertices = nullptr;
    size_t count = 0;
    float axes[12];
    vs_node_info(handle, node, &type, &parent, &name);
    vs_node_axes(handle, node, axes);
    // The null arguments try the reader with most of its results not asked for, on nodes of any
    // kind and of any scene.
    vs_node_polyhedron(handle, node, &vertices, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    break;
  }
  case 11:
    SkinSections(run);
    break;
  default: { // a free of anything
    std::vector<uint32_t> live(run.outcomes.begin(), run.outcomes.end());
    for (const ShadowScene& each : run.scenes)
      live.push_back(each.handle);
    const uint32_t handle = run.AnyHandle(live);
    // The kind of free is chosen apart from the handle, so a scene's handle often goes to
    // vs_outcome_free and the other way round, which the library must refuse.
    const bool outcome = in.ConsumeBool();
    // A handle of 0 is not recorded even if its free returns VS_OK, as no live object stood behind
    // it.
    if ((outcome ? vs_outcome_free(AsOutcome(handle)) : vs_scene_free(AsScene(handle))) != VS_OK ||
        handle == 0)
      break;
    run.freed.push_back(handle);
    // The handle is dropped from both lists, whichever kind it was. Outcomes of a freed scene stay
    // listed, so later steps can still read them.
    std::erase(run.outcomes, handle);
    std::erase_if(run.scenes, [&](const ShadowScene& each) { return each.handle == handle; });
    break;
  }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Run run{in, size > ShortInput, {}, {}, {}};
  // Every step takes at least one byte to choose its kind, so the loop ends even without the limit
  // of 64. Larger inputs run until their bytes are used up.
  for (size_t steps = 0; in.remaining_bytes() > 0 && (run.large || steps < 64); ++steps)
    Step(run);
  for (uint32_t outcome : run.outcomes)
    vs_outcome_free(AsOutcome(outcome));
  for (const ShadowScene& scene : run.scenes)
    vs_scene_free(AsScene(scene.handle));
  // Both counts start at 1, so a call that fails to write them is reported as well. They are read
  // after all the frees, when 0 is the only right answer.
  size_t scenes = 1, outcomes = 1;
  vs_live_handles(&scenes, &outcomes);
  if (scenes != 0 || outcomes != 0)
    Broken("handles were left live after every one was freed");
  // Clears the global host before the next input, which runs in the same process.
  refhost::Reset();
  if (Problems.empty())
    return 0;
  for (const std::string& problem : Problems)
    std::fprintf(stderr, "broken promise: %s\n", problem.c_str());
  // The abort is what makes libFuzzer treat the input as a failure and save it.
  std::abort();
}
