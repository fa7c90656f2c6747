// tsxCreateCylinder: a new polyhedron that is not yet part of the scene.
#include "refhost/CylinderGeometry.h"
#include "refhost/HostState.h"

#include <new>

using namespace refhost;

extern "C" TsxHandle TSXAPI tsxCreateCylinder(int32_t perRing, int32_t rings, float r1, float r2, float h) {
  LogCall("tsxCreateCylinder", 0, perRing, rings);
  HostState& host = Host();
  if (host.failCylinder) {
    return 0;
  }
  // Without the memory for it the host makes no cylinder and gives 0, as the contract says.
  try {
    std::unique_ptr<Polyhedron> cylinder = MakeCylinder(perRing, rings, r1, r2, h);
    if (!cylinder) {
      return 0;
    }
    Node& node = host.nodes.emplace_back();
    node.type = ObjTypePolyhedron;
    node.polyhedron = std::move(cylinder);
    return static_cast<TsxHandle>(host.nodes.size());
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

namespace refhost {

void FailCylinder(bool fail) {
  Host().failCylinder = fail;
}

} // namespace refhost
