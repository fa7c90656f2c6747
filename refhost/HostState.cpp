/*
 * Turns handles into nodes and polyhedra, and collects faults and logged calls in the one state
 * that Host() returns. FindPolyhedron goes through FindNode, so a bad handle leaves one fault, not
 * two. A Node pointer from here points into the node vector and must not be kept while that grows
 * or a new scene is loaded.
 */
#include "refhost/HostState.h"

#include <new>

namespace refhost {

// Without memory the record is left out: the host's operations answer a plug-in without throwing, and
// a log or a fault is not worth the plug-in's command.
void AppendCall(std::string_view function, TsxHandle handle, int32_t arg1, int32_t arg2) {
  try {
    Host().callLog.push_back(CallRecord{function, handle, arg1, arg2});
  } catch (const std::bad_alloc&) {
  }
}

void RecordFault(std::string_view function, std::string_view problem) {
  try {
    // Built inside the try, because joining the text can run out of memory as well as storing it.
    std::string fault(function);
    fault += ": ";
    fault += problem;
    Host().faults.push_back(std::move(fault));
  } catch (const std::bad_alloc&) {
  }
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
  // With 3 nodes, handles 1 to 3 are valid and 4 is the first unknown one.
  if (handle > host.nodes.size()) {
    RecordFault(function, [&] { return "unknown handle " + std::to_string(handle); });
    return nullptr;
  }
  return &host.nodes[handle - 1];
}

Polyhedron* FindPolyhedron(std::string_view function, TsxHandle handle) {
  Node* node = FindNode(function, handle);
  if (node == nullptr) {
    return nullptr;
  }
  if (!node->polyhedron) {
    RecordFault(function, [&] {
      return Describe(handle, *node) + " is no polyhedron (type " + std::to_string(node->type) + ")";
    });
    return nullptr;
  }
  return node->polyhedron.get();
}

bool NullPointerFault(std::string_view function, std::string_view argument) {
  RecordFault(function, [&] { return "null pointer for " + std::string(argument); });
  return false;
}

// Refers to the live list, which later faults extend and LoadScene empties.
const std::vector<std::string>& Faults() {
  return Host().faults;
}

const std::vector<CallRecord>& CallLog() {
  return Host().callLog;
}

void SetCallLogging(bool on) {
  CallLogging = on;
}

void ClearCallLog() {
  Host().callLog.clear();
}

} // namespace refhost
