/*
 * Builds a scene as a flat node list: each builder fills one node, moves it to the end of the list
 * and returns its index, which callers pass as the parent of later nodes.
 */
#include <numeric>
#include <utility>

#include "scenefile/SceneFile.h"

namespace scenefile {

Transform3f IdentityTransform() {
  return Transform3f{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
}

namespace {

// Fields not set here keep their defaults, such as identity axes and transform. The parent index
// is stored unchecked.
NodeDescription NewNode(std::string name, NodeKind kind, int parent) {
  NodeDescription node;
  node.name = std::move(name);
  node.kind = kind;
  node.parent = parent;
  return node;
}

// Returns an index because a later push_back may reallocate the vector and invalidate references
// to nodes.
int Append(std::vector<NodeDescription>& nodes, NodeDescription node) {
  nodes.push_back(std::move(node));
  return static_cast<int>(nodes.size()) - 1;
}

} // namespace

int SceneDescription::AddGroup(std::string name, int parent, Axes axes) {
  NodeDescription node = NewNode(std::move(name), NodeKind::Group, parent);
  node.axes = axes;
  return Append(nodes, std::move(node));
}

int SceneDescription::AddPolyhedron(std::string name, int parent, std::vector<Vector3f> vertices,
                                    Transform3f transform, Axes axes,
                                    std::vector<std::vector<int32_t>> faces) {
  NodeDescription node = NewNode(std::move(name), NodeKind::Polyhedron, parent);
  node.axes = axes;
  node.transform = transform;
  if (faces.empty()) {
    // The two sides of one polygon: the ring, and the ring reversed.
    std::vector<int32_t> ring(vertices.size());
    // Four vertices give the faces 0 1 2 3 and 3 2 1 0; no vertices give two empty faces.
    std::iota(ring.begin(), ring.end(), 0);
    faces = {ring, std::vector<int32_t>(ring.rbegin(), ring.rend())};
  }
  // Moved only now, since the ring above is sized from the vertices.
  node.vertices = std::move(vertices);
  node.faces = std::move(faces);
  return Append(nodes, std::move(node));
}

int SceneDescription::AddOther(std::string name, int32_t type, int parent) {
  NodeDescription node = NewNode(std::move(name), NodeKind::Other, parent);
  node.otherType = type;
  return Append(nodes, std::move(node));
}

} // namespace scenefile
