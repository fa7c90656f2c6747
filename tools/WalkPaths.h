// WalkPaths.h - the places of the nodes of a walk through a group tree, as paths of names.
//
// A node's path shares its parent's, so keeping the paths of a walk takes memory in proportion to the
// number of nodes, at any depth. The text of a deep path leaves its middle out, and each name in it is cut
// to a bounded length, so that a shown path has a bounded size whatever the scene.
#ifndef VELDAMO_WALK_PATHS_H
#define VELDAMO_WALK_PATHS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tsxskin {

class WalkPaths {
public:
  static constexpr int None = -1;
  static constexpr size_t ShownLevels = 6;     // at each end of a deep path
  static constexpr size_t NameCharacters = 64; // of each name in a path's text

  // The path of a node named `name` below the node of path `parent` (None for the top); gives its id.
  int Add(int parent, std::string_view name);
  // "Top/Child/Grandchild"; beyond 2 * ShownLevels names, the first and the last ShownLevels with the
  // number of levels left out between them. Names are valid UTF-8 there (see scenefile::ValidUtf8).
  std::string Text(int path) const;
  // The number of names in the path.
  size_t Depth(int path) const { return nodes_[size_t(path)].depth; }

private:
  struct Node {
    int parent;
    size_t depth;
    int head; // the ancestor whose name is the last of the first ShownLevels, or this node when shallower
    std::string name;
  };
  std::vector<Node> nodes_;
};

} // namespace tsxskin

#endif
