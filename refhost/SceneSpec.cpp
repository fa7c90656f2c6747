/*
 * Builds a scene in code, as the counterpart to reading one from a file. Each adding method
 * appends one node and returns its index, which the caller passes as `parent` for nodes below it;
 * used this way, parents always precede their children. Parents and names are stored as given,
 * without a check.
 */
#include <numeric>
#include <utility>

#include "RefHost.h"

namespace refhost {

Transform3f IdentityTransform() {
  return Transform3f{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
}

int SceneSpec::AddGroup(std::string name, int parent, Axes axes) {
  NodeSpec node;
  node.name = std::move(name);
  node.kind = NodeKind::Group;
  node.parent = parent;
  node.axes = axes;
  nodes.push_back(std::move(node));
  return static_cast<int>(nodes.size()) - 1;
}

int SceneSpec::AddPolyhedron(std::string name, int parent, std::vector<Vector3f> vertices,
                             Transform3f transform, Axes axes, std::vector<std::vector<int32_t>> faces) {
  NodeSpec node;
  node.name = std::move(name);
  node.kind = NodeKind::Polyhedron;
  node.parent = parent;
  node.axes = axes;
  node.transform = transform;
  // An empty list asks for the default two faces; 3 vertices give 0 1 2 and 2 1 0. This must come
  // before `vertices` is moved into the node, since the ring takes its length from it.
  if (faces.empty()) {
    // The two sides of one polygon: the ring, and the ring reversed.
    std::vector<int32_t> ring(vertices.size());
    std::iota(ring.begin(), ring.end(), 0);
    faces = {ring, std::vector<int32_t>(ring.rbegin(), ring.rend())};
  }
  node.vertices = std::move(vertices);
  node.faces = std::move(faces);
  nodes.push_back(std::move(node));
  return static_cast<int>(nodes.size()) - 1;
}

int SceneSpec::AddOther(std::string name, int32_t type, int parent) {
  NodeSpec node;
  node.name = std::move(name);
  node.kind = NodeKind::Other;
  node.otherType = type;
  node.parent = parent;
  nodes.push_back(std::move(node));
  return static_cast<int>(nodes.size()) - 1;
}

} // namespace refhost
