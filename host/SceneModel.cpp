/*
 * Takes a snapshot of the reference host's scene in two stages. Read walks the node tree into a
 * flat list, keeping each polyhedron's handle and sizes; ReadGeometry later uses those handles and
 * sizes to copy the vertices and faces, so it needs a Read before it. ReleaseGeometry drops the
 * copies but keeps the sizes, which NodeLabel still shows and a later ReadGeometry can use again.
 */
#include "host/SceneModel.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "host/Text.h"

namespace tsxhost {

void SceneModel::Read() {
  // Emptied to the last byte first, so that the old copy does not take memory beside the new one.
  std::vector<SceneNode>().swap(nodes);
  std::vector<SceneMesh>().swap(meshes);
  try {
    ReadNodes();
  } catch (const std::bad_alloc&) {
    std::vector<SceneNode>().swap(nodes);
    std::vector<SceneMesh>().swap(meshes);
    throw;
  }
}

void SceneModel::ReadGeometry() {
  try {
    for (SceneMesh& mesh : meshes) {
      // The arrays take the sizes ReadNodes recorded, and the same counts go to the hook with the
      // pointers, so the two must stay equal.
      mesh.vertices.resize(mesh.vertexCount);
      mesh.faceSizes.resize(mesh.faceCount);
      mesh.corners.resize(mesh.cornerCount);
      if (refhostCopyPolyhedron(mesh.handle, mesh.vertices.data(), int32_t(mesh.vertexCount),
                                mesh.faceSizes.data(), int32_t(mesh.faceCount), mesh.corners.data(),
                                int32_t(mesh.cornerCount), &mesh.transform) != 0) {
        // Not as the sizes said (the host's data changed under us): nothing of it is drawn.
        std::vector<Vector3f>().swap(mesh.vertices);
        std::vector<int32_t>().swap(mesh.faceSizes);
        std::vector<int32_t>().swap(mesh.corners);
      }
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory at one mesh also drops the meshes already copied, so a caller never
    // sees half the geometry.
    ReleaseGeometry();
    throw;
  }
}

void SceneModel::ReleaseGeometry() {
  for (SceneMesh& mesh : meshes) {
    std::vector<Vector3f>().swap(mesh.vertices);
    std::vector<int32_t>().swap(mesh.faceSizes);
    std::vector<int32_t>().swap(mesh.corners);
  }
}

void SceneModel::ReadNodes() {
  selection = refhostSelection();
  topLevelObjects = refhostSceneObjectCount();

  // Depth first with a stack of its own: the reference host takes trees of any depth. A handle seen
  // twice would mean a cycle in the host's links; it is not followed again.
  struct Pending {
    TsxHandle handle;
    int parent;
  };
  std::vector<Pending> pending;
  std::unordered_set<TsxHandle> seen;
  // Pushed last to first because the stack pops from its end: of three objects, 2, 1, 0 go in and
  // 0 comes out first.
  for (size_t i = topLevelObjects; i-- > 0;) {
    pending.push_back({refhostSceneObject(uint32_t(i)), -1});
  }
  char name[512];
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    RefhostNodeInfo info{};
    if (next.handle == 0 || !seen.insert(next.handle).second ||
        refhostNodeInfo(next.handle, &info, name, sizeof name) != 0) {
      continue;
    }
    // Taken before the push, so it is the place this node gets; its children carry it as their
    // parent.
    const int index = int(nodes.size());
    nodes.push_back({next.handle, info.type, FromUtf8(name), next.parent});
    if (info.type == ObjTypeGroup) {
      std::vector<TsxHandle> children;
      for (TsxHandle child = info.firstChild; child != 0 && !seen.count(child);) {
        children.push_back(child);
        RefhostNodeInfo childInfo{};
        // This child is already listed, but without its info there is no link to the siblings
        // after it, so the walk ends here.
        if (refhostNodeInfo(child, &childInfo, nullptr, 0) != 0) {
          break;
        }
        child = childInfo.next;
      }
      for (auto child = children.rbegin(); child != children.rend(); ++child) {
        pending.push_back({*child, index});
      }
    }
    int32_t vertexCount = 0, faceCount = 0, cornerCount = 0;
    // When the size can't be read, the node stays in the tree without a mesh, and NodeLabel, given
    // none, leaves out the counts.
    if (info.type == ObjTypePolyhedron &&
        refhostPolyhedronSize(next.handle, &vertexCount, &faceCount, &cornerCount) == 0) {
      SceneMesh& mesh = meshes.emplace_back();
      mesh.handle = next.handle;
      mesh.vertexCount = size_t(vertexCount);
      mesh.faceCount = size_t(faceCount);
      mesh.cornerCount = size_t(cornerCount);
    }
  }
}

std::wstring NodeLabel(const SceneNode& node, const SceneMesh* mesh) {
  std::wstring label = node.name.empty() ? L"(no name)" : node.name;
  if (node.type == ObjTypeGroup) {
    return label + L" (group)";
  }
  if (node.type == ObjTypePolyhedron) {
    if (mesh == nullptr) {
      return label + L" (polyhedron)";
    }
    return label + L" (polyhedron, " + std::to_wstring(mesh->vertexCount) + L" vertices, " +
           std::to_wstring(mesh->faceCount) + L" faces)";
  }
  return label + L" (object type " + std::to_wstring(node.type) + L")";
}

} // namespace tsxhost
