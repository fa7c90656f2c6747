// SceneModel.h - the host's scene as the application shows it, read through the reference host's hooks:
// the tree of nodes with their names and types, and the geometry of every polyhedron.
#ifndef VELDAMO_HOST_SCENEMODEL_H
#define VELDAMO_HOST_SCENEMODEL_H

#include <cstdint>
#include <string>
#include <vector>

#include "refhost/win32/RefHostHooks.h"

namespace tsxhost {

struct SceneNode {
  TsxHandle handle = 0;
  int32_t type = 0;
  std::wstring name;
  int parent = -1; // index of the enclosing group, -1 at the top
};

struct SceneMesh {
  TsxHandle handle = 0;
  // Its size, read with the nodes; the geometry below only when it is asked for (ReadGeometry).
  size_t vertexCount = 0, faceCount = 0, cornerCount = 0;
  std::vector<Vector3f> vertices;
  std::vector<int32_t> faceSizes; // corners per face
  std::vector<int32_t> corners;   // the corners' vertex indices, face after face
  Transform3f transform{};
  // A section: two faces, drawn as its outline too.
  bool IsSection() const { return faceCount == 2; }
};

struct SceneModel {
  std::vector<SceneNode> nodes; // depth first, parents before their children
  std::vector<SceneMesh> meshes;
  TsxHandle selection = 0;
  size_t topLevelObjects = 0;

  // Reads the reference host's scene as it now stands: its nodes, and each polyhedron's size. Throws
  // std::bad_alloc when there is not the memory for it, leaving the model empty.
  void Read();
  // Copies every polyhedron's vertices, faces and transform, for the view to make its arrays of. Throws
  // std::bad_alloc when there is not the memory for them, leaving none copied.
  void ReadGeometry();
  // Lets every polyhedron's vertices and faces go, keeping the nodes and the sizes: once the view has made
  // its own arrays of the geometry, the host keeps no third copy of it.
  void ReleaseGeometry();

private:
  void ReadNodes();
};

// "Vase (group)", "S0 (polyhedron, 4 vertices, 2 faces)", "(no name) (object type 205)".
std::wstring NodeLabel(const SceneNode& node, const SceneMesh* mesh);

} // namespace tsxhost

#endif
