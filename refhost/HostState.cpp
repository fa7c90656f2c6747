/*
 * Looks up nodes and polyhedra by handle and keeps the host's record of calls and faults.
 * FindPolyhedron builds on FindNode, and whichever finds the problem records it under the calling
 * function's name before returning null. A caller therefore only tests the result and reports
 * nothing itself.
 */
#include "refhost/HostState.h"

namespace refhost {

void AppendCall(std::string_view function, TsxHandle handle, int32_t arg1, int32_t arg2) {
  Host().callLog.push_back(CallRecord{function, handle, arg1, arg2});
}

void RecordFault(std::string_view function, std::string_view problem) {
  std::string fault(function);
  fault += ": ";
  fault += problem;
  Host().faults.push_back(std::move(fault));
}

namespace {

std::string Describe(TsxHandle handle, const Node& node) {
  std::string text = "handle " + std::to_string(handle);
  if (!node.name.empty()) {
    text += " (\"" + node.name + "\")";
  }
  return text;
}

} // namespace

Node* FindNode(std::string_view function, TsxHandle handle) {
  HostState& host = Host();
  if (handle == 0) {
    RecordFault(function, "null handle");
    return nullptr;
  }
  if (handle > host.nodes.size()) {
    RecordFault(function, "unknown handle " + std::to_string(handle));
    return nullptr;
  }
  // Points into the node vector, so it holds only until that vector is resized or the state
  // replaced.
  return &host.nodes[handle - 1];
}

Polyhedron* FindPolyhedron(std::string_view function, TsxHandle handle) {
  Node* node = FindNode(function, handle);
  if (node == nullptr) {
    return nullptr;
  }
  if (!node->polyhedron) {
    RecordFault(function,
                Describe(handle, *node) + " is no polyhedron (type " + std::to_string(node->type) + ")");
    return nullptr;
  }
  return node->polyhedron.get();
}

// The result is always false, so a pointer check can record the fault and fail in one expression.
bool NullPointerFault(std::string_view function, std::string_view argument) {
  RecordFault(function, "null pointer for " + std::string(argument));
  return false;
}

const std::vector<std::string>& Faults() {
  return Host().faults;
}

const std::vector<CallRecord>& CallLog() {
  return Host().callLog;
}

// The switch lies outside HostState, so loading a scene does not change it.
void SetCallLogging(bool on) {
  CallLogging = on;
}

void ClearCallLog() {
  Host().callLog.clear();
}

} // namespace refhost
