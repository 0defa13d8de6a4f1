// The tree of named nodes that layers, tasks, sounds and menus live in:
// sets hold children ordered by priority and indexed by name key, leaves
// carry their tree's record; scripts address nodes by "/"-separated paths.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

enum NodeKind : uint8_t {
  NODE_LEAF = 0,
  NODE_SET = 1,
};

// Bit 31 of a key is the kind; bits 0-30 the low bits of the name hash.
uint32_t NodeKey(std::string_view name, NodeKind kind);

inline constexpr int32_t MAX_SET_CHILDREN = 4096;
inline constexpr char NAME_NUMBER_SEPARATOR = '.';

struct NameTree;

struct NameNode {
  NameNode* firstChild = nullptr;
  NameNode* lastChild = nullptr;
  NameNode* previous = nullptr;
  NameNode* next = nullptr;
  NameNode* parent = nullptr;
  std::string name;  // the last path component only
  uint32_t key = 0;
  // The child index: keys sorted ascending, the child of each key in the
  // same order, and per top byte b of the key where its entries start and
  // how many there are. Allocated with the first child.
  struct ChildIndex {
    uint32_t keys[MAX_SET_CHILDREN];
    NameNode* nodes[MAX_SET_CHILDREN];
    uint16_t bucketStart[257];
    uint16_t bucketCount[257];
  };
  std::unique_ptr<ChildIndex> index;
  int32_t indexCount = 0;
  int32_t childCount = 0;
  int64_t priority = 0;
  NodeKind kind = NODE_LEAF;
  void* payload = nullptr;
};

// How a tree frees the record of a released node (null: records are not
// owned by the tree).
using ReleasePayload = void (*)(NameTree* tree, NameNode* node);

struct NameTree {
  NameNode root;  // a set with the empty name
  ReleasePayload releasePayload = nullptr;
  std::string currentPath;  // the path relative names start from
  NameTree() { root.kind = NODE_SET; }
  ~NameTree();
  NameTree(const NameTree&) = delete;
  NameTree& operator=(const NameTree&) = delete;
};

// The path a command names. `error` is 0, or the number of the report the
// caller makes with the joined text (100242: a space where none is allowed).
struct ResolvedPath {
  std::string path;  // absolute, without a trailing "/"
  NodeKind kind = NODE_LEAF;
  int error = 0;
  std::string joined;  // the text before rebuilding, for messages
};
ResolvedPath ResolveNodePath(std::string_view name, std::string_view currentPath, bool allowSpaces);

// name + "." + number in signed decimal.
std::string NameWithNumber(std::string_view name, int64_t number);

// How FindNode compares the last component.
enum class FindMode : uint8_t { Leaf, Set, Either };
NameNode* FindNode(NameTree& tree, std::string_view path, FindMode mode);
inline NameNode* FindNode(NameTree& tree, std::string_view path, NodeKind kind) {
  return FindNode(tree, path, kind == NODE_SET ? FindMode::Set : FindMode::Leaf);
}
// The set a path's components lead to (the last component excluded), or
// null; *missing receives the first component that names no set.
NameNode* FindParentSet(NameTree& tree, std::string_view path, std::string_view* lastComponent, std::string* missing);

// Creates a node under the set the path names. Errors: 100230 a missing
// intermediate set (*missing names it), 101430 the set already has 4096
// children. The payload is left null for the caller to attach.
NameNode* CreateNode(NameTree& tree, std::string_view path, NodeKind kind, int64_t priority, int* error,
                     std::string* missing = nullptr);
void ReprioritiseNode(NameNode* node, int64_t priority);
void SwapPriorities(NameNode* a, NameNode* b);
// Removes the node (a set with all its descendants, children first) from
// the tree and frees it and, through the tree, its record.
void ReleaseNode(NameTree& tree, NameNode* node);
// The two halves of ReleaseNode, for trees walked while nodes end: the node
// leaves its parent at once and is freed when nothing refers to it.
void DetachNode(NameNode* node);
void FreeDetachedNode(NameTree& tree, NameNode* node);
// The n-th child (1 = first) of a set, or null.
NameNode* NthChild(NameNode* set, int32_t n);
// Every node below `set`, depth first, children in list order.
template <typename F>
void ForEachNode(NameNode* set, F&& f) {
  for (NameNode* c = set->firstChild; c; c = c->next) {
    f(c);
    if (c->kind == NODE_SET) ForEachNode(c, f);
  }
}
// The absolute path of a node (sets end without "/").
std::string NodePath(const NameNode* node);

}  // namespace orv
