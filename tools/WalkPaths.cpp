// WalkPaths.cpp - shared paths, and their bounded texts.
#include "tools/WalkPaths.h"

#include <algorithm>

#include "scenefile/SceneFile.h"

namespace tsxskin {

// Gives the node's index in nodes_ as its id. Nodes are only appended, so ids stay valid; `parent`
// must be None or an id given earlier.
int WalkPaths::Add(int parent, std::string_view name) {
  const int id = int(nodes_.size());
  const size_t depth = parent == None ? 1 : nodes_[size_t(parent)].depth + 1;
  // Down to level 6 a node is its own head; a node at level 7 or deeper inherits the level 6
  // ancestor, so Text need not climb the whole path to find it.
  const int head = depth <= ShownLevels ? id : nodes_[size_t(parent)].head;
  nodes_.push_back({parent, depth, head, scenefile::ValidUtf8(name, NameCharacters)});
  return id;
}

std::string WalkPaths::Text(int path) const {
  const Node& node = nodes_[size_t(path)];
  // The names from `from` up `count` levels, in top-down order, joined by '/'.
  const auto names = [&](int from, size_t count) {
    std::vector<const std::string*> chain;
    // The climb meets the deepest name first, hence the reversed loop below.
    for (int at = from; at != None && chain.size() < count; at = nodes_[size_t(at)].parent)
      chain.push_back(&nodes_[size_t(at)].name);
    std::string text;
    for (auto name = chain.rbegin(); name != chain.rend(); ++name) {
      if (name != chain.rbegin())
        text += '/';
      text += **name;
    }
    return text;
  };
  if (node.depth <= 2 * ShownLevels)
    return names(path, node.depth);
  // At depth 15, 3 levels are left out: six names end at the head, six at the node itself.
  const size_t left = node.depth - 2 * ShownLevels;
  return names(node.head, ShownLevels) + "/... (" + std::to_string(left) +
         (left == 1 ? " level" : " levels") + ") .../" + names(path, ShownLevels);
}

} // namespace tsxskin
