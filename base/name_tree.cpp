// The named-node tree: path resolution, the per-set child index, the
// priority-ordered children list, creation and release.
#include "base/name_tree.h"

#include <algorithm>
#include <cstring>

#include "base/hash.h"
#include "base/sjis.h"

namespace orv {

// Bit 31 holds the kind, so every leaf key sorts below every set key, and leaves fall in index
// buckets 0-127 while sets fall in 128-255. Two names may share a key, so lookups still compare
// the names.
uint32_t NodeKey(std::string_view name, NodeKind kind) {
  return (static_cast<uint32_t>(kind) << 31) | (MurmurHash2(name) & 0x7fffffffu);
}

// For example, "bgm" and -3 give "bgm.-3".
std::string NameWithNumber(std::string_view name, int64_t number) {
  std::string s(name);
  s += NAME_NUMBER_SEPARATOR;
  s += std::to_string(number);
  return s;
}

ResolvedPath ResolveNodePath(std::string_view name, std::string_view currentPath, bool allowSpaces) {
  ResolvedPath r;
  std::string joined;
  // A name with none of ".", "/" or ":" is one component under currentPath and is not rebuilt.
  // Under "menu", "btn" becomes the leaf "menu/btn"; under an empty currentPath it is just "btn".
  if (name.find_first_of("./:") == std::string_view::npos) {
    if (!currentPath.empty()) {
      joined.assign(currentPath);
      joined += '/';
    }
    joined += name;
    r.kind = NODE_LEAF;
    r.path = joined;
    r.joined = std::move(joined);
    // This check covers the whole joined path, currentPath included.
    if (!allowSpaces && r.path.find(' ') != std::string::npos) r.error = 100242;
    return r;
  }
  // A leading ":" makes the name absolute, and an optional "/" after it is dropped, so ":/ui/x"
  // and ":ui/x" both give "ui/x". Otherwise one leading "/" is dropped and the name still joins
  // currentPath, so "/x" under "menu" gives "menu/x".
  if (name[0] == ':') {
    std::string_view rest = name.substr(1);
    if (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
    joined.assign(rest);
  } else {
    std::string_view rest = name;
    if (rest[0] == '/') rest.remove_prefix(1);
    joined.assign(currentPath);
    if (!joined.empty()) joined += '/';
    joined += rest;
  }
  // joined keeps the text from before "." and ".." are collapsed, so a caller can report what was
  // written.
  r.joined = joined;

  // Rebuild component by component; a lead byte and its trail byte are one
  // unit, so a trail byte equal to "/" or "." never splits a name.
  std::string out;
  // starts lets ".." cut back exactly one built component, even one made of double-byte
  // characters.
  std::vector<size_t> starts;  // where each built component begins in out
  size_t i = 0;
  const size_t n = joined.size();
  while (i < n) {
    if (joined[i] == '/') {
      out += '/';
      ++i;
      continue;
    }
    size_t b = i;
    while (i < n && joined[i] != '/') {
      // A lead byte that is the last byte of joined advances by one only, so i never passes n.
      if (IsLeadByte(static_cast<uint8_t>(joined[i])) && i + 1 < n)
        i += 2;
      else
        ++i;
    }
    std::string_view comp(joined.data() + b, i - b);
    bool followedBySlash = i < n;
    // On a space the whole result is abandoned with error 100242 and an empty path.
    if (!allowSpaces && comp.find(' ') != std::string_view::npos) {
      // Only a space that is a byte of its own counts, not a trail byte.
      for (size_t k = 0; k < comp.size(); ++k) {
        if (IsLeadByte(static_cast<uint8_t>(comp[k])) && k + 1 < comp.size()) {
          ++k;
          continue;
        }
        if (comp[k] == ' ') r.error = 100242;
      }
      if (r.error) return r;
    }
    // Only a "." or ".." followed by "/" is collapsed; as the last component it is kept, so "a/.."
    // rebuilds as "a/..".
    if (followedBySlash && comp == ".") {
      ++i;  // drop the component and its "/"
      continue;
    }
    // Trace of "a/b/../c": out reaches "a/b/" with starts {0, 2}. The ".." strips the "/" to give
    // "a/b", then cuts back to 2 to give "a/", and "c" makes "a/c". At the top level, ".." removes
    // nothing.
    if (followedBySlash && comp == "..") {
      ++i;
      // Remove the last component built so far with the "/" after it.
      while (!out.empty() && out.back() == '/') out.pop_back();
      if (!starts.empty()) {
        out.resize(starts.back());
        starts.pop_back();
      }
      continue;
    }
    starts.push_back(out.size());
    out.append(comp);
  }
  // A trailing "/" means the path names a set, so "a/b/" gives the set "a/b".
  if (!out.empty() && out.back() == '/') {
    out.pop_back();
    r.kind = NODE_SET;
  } else {
    r.kind = NODE_LEAF;
  }
  r.path = std::move(out);
  return r;
}

namespace {

uint8_t TopByte(uint32_t key) { return static_cast<uint8_t>(key >> 24); }

// The index range of a key inside its bucket.
std::pair<int32_t, int32_t> KeyRange(const NameNode* set, uint32_t key) {
  // The result is the absolute range [lo, hi) in keys of every entry equal to key. The binary
  // searches stay inside one bucket, which is sorted because keys is sorted. A set with no index
  // gives the empty range.
  const auto* ix = set->index.get();
  if (!ix) return {0, 0};
  uint8_t b = TopByte(key);
  const uint32_t* begin = ix->keys + ix->bucketStart[b];
  const uint32_t* end = begin + ix->bucketCount[b];
  auto lo = std::lower_bound(begin, end, key);
  auto hi = std::upper_bound(lo, end, key);
  return {static_cast<int32_t>(lo - ix->keys), static_cast<int32_t>(hi - ix->keys)};
}

// Several children may share a key, so the candidates are compared by name and the first match in
// index order wins. Either tries the leaf first, so a leaf and a set with the same name resolve to
// the leaf.
NameNode* FindChild(NameNode* set, std::string_view name, FindMode mode) {
  if (!set->index) return nullptr;
  auto look = [&](NodeKind kind) -> NameNode* {
    uint32_t key = NodeKey(name, kind);
    auto [lo, hi] = KeyRange(set, key);
    for (int32_t k = lo; k < hi; ++k) {
      NameNode* c = set->index->nodes[k];
      if (c->name == name) return c;
    }
    return nullptr;
  };
  switch (mode) {
    case FindMode::Leaf:
      return look(NODE_LEAF);
    case FindMode::Set:
      return look(NODE_SET);
    default:
      if (NameNode* c = look(NODE_LEAF)) return c;
      return look(NODE_SET);
  }
}

// The buckets are recounted from scratch after each change. bucketCount[256] stays 0, so
// bucketStart[256] ends equal to count. The starts fit in 16 bits because count never exceeds
// 4096.
void RebuildBuckets(NameNode::ChildIndex* ix, int32_t count) {
  std::memset(ix->bucketCount, 0, sizeof ix->bucketCount);
  for (int32_t k = 0; k < count; ++k) ++ix->bucketCount[TopByte(ix->keys[k])];
  uint16_t start = 0;
  for (int b = 0; b < 257; ++b) {
    ix->bucketStart[b] = start;
    start = static_cast<uint16_t>(start + ix->bucketCount[b]);
  }
}

// upper_bound puts the new key after any equal keys, so among same-named children the oldest is
// still found first. The caller must have checked indexCount < MAX_SET_CHILDREN, because the
// arrays have that fixed size.
void IndexInsert(NameNode* set, NameNode* child) {
  if (!set->index) set->index = std::make_unique<NameNode::ChildIndex>();
  auto* ix = set->index.get();
  int32_t pos = static_cast<int32_t>(std::upper_bound(ix->keys, ix->keys + set->indexCount, child->key) - ix->keys);
  std::memmove(ix->keys + pos + 1, ix->keys + pos, sizeof(uint32_t) * (set->indexCount - pos));
  std::memmove(ix->nodes + pos + 1, ix->nodes + pos, sizeof(NameNode*) * (set->indexCount - pos));
  ix->keys[pos] = child->key;
  ix->nodes[pos] = child;
  ++set->indexCount;
  RebuildBuckets(ix, set->indexCount);
}

// The child is found by pointer, not by key, because keys can repeat; a child that is not in the
// index leaves it unchanged.
void IndexRemove(NameNode* set, NameNode* child) {
  auto* ix = set->index.get();
  if (!ix) return;
  for (int32_t k = 0; k < set->indexCount; ++k) {
    if (ix->nodes[k] != child) continue;
    std::memmove(ix->keys + k, ix->keys + k + 1, sizeof(uint32_t) * (set->indexCount - k - 1));
    std::memmove(ix->nodes + k, ix->nodes + k + 1, sizeof(NameNode*) * (set->indexCount - k - 1));
    --set->indexCount;
    RebuildBuckets(ix, set->indexCount);
    return;
  }
}

// Only the sibling list changes, and the parent must not be null; removing the index entry is the
// caller's job.
void Unlink(NameNode* node) {
  NameNode* p = node->parent;
  if (node->previous)
    node->previous->next = node->next;
  else
    p->firstChild = node->next;
  if (node->next)
    node->next->previous = node->previous;
  else
    p->lastChild = node->previous;
  node->previous = node->next = nullptr;
  --p->childCount;
}

// Into the parent's children list after every sibling of lower or equal
// priority.
void LinkByPriority(NameNode* p, NameNode* node) {
  // The walk goes back from the end, so the node lands after every sibling whose priority is not
  // greater. Inserting 3 into 1, 3, 5 gives 1, 3, 3 (new), 5.
  NameNode* after = p->lastChild;
  while (after && after->priority > node->priority) after = after->previous;
  node->previous = after;
  node->next = after ? after->next : p->firstChild;
  if (node->next)
    node->next->previous = node;
  else
    p->lastChild = node;
  if (after)
    after->next = node;
  else
    p->firstChild = node;
  ++p->childCount;
}

// The walk is depth first: children are freed before the node's own record is released. Their
// index entries are not removed one by one, because the node's index is freed with it.
void Free(NameTree& tree, NameNode* node) {
  while (NameNode* c = node->firstChild) {
    Unlink(c);
    Free(tree, c);
  }
  if (tree.releasePayload && node->payload) tree.releasePayload(&tree, node);
  node->payload = nullptr;
  delete node;
}

}  // namespace

// Every component except the last must be an existing set; the last is returned unchecked. For
// "ui/menu/btn" the sets "ui" and "menu" are looked up and "btn" is returned. A path without "/"
// returns the root.
NameNode* FindParentSet(NameTree& tree, std::string_view path, std::string_view* lastComponent, std::string* missing) {
  NameNode* set = &tree.root;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      if (lastComponent) *lastComponent = path.substr(start);
      return set;
    }
    std::string_view comp = path.substr(start, slash - start);
    NameNode* next = FindChild(set, comp, FindMode::Set);
    if (!next) {
      if (missing) missing->assign(comp);
      return nullptr;
    }
    set = next;
    start = slash + 1;
  }
}

NameNode* FindNode(NameTree& tree, std::string_view path, FindMode mode) {
  std::string_view last;
  NameNode* set = FindParentSet(tree, path, &last, nullptr);
  if (!set) return nullptr;
  // The empty path names the root only when a set is asked for.
  if (path.empty() && mode == FindMode::Set) return &tree.root;
  return FindChild(set, last, mode);
}

// A name already present under the parent is not refused. The new node is indexed after the
// existing one, so lookups keep finding the older node.
NameNode* CreateNode(NameTree& tree, std::string_view path, NodeKind kind, int64_t priority, int* error,
                     std::string* missing) {
  std::string_view last;
  std::string miss;
  NameNode* parent = FindParentSet(tree, path, &last, &miss);
  if (!parent) {
    if (error) *error = 100230;
    if (missing) *missing = miss;
    return nullptr;
  }
  // Checking both counts protects the fixed-size index arrays before IndexInsert writes into them.
  if (parent->childCount >= MAX_SET_CHILDREN || parent->indexCount >= MAX_SET_CHILDREN) {
    if (error) *error = 101430;
    return nullptr;
  }
  auto* node = new NameNode;
  node->name.assign(last);
  node->kind = kind;
  node->key = NodeKey(last, kind);
  node->priority = priority;
  node->parent = parent;
  // Both the index entry and the list link are added here; every removal path must undo both.
  IndexInsert(parent, node);
  LinkByPriority(parent, node);
  if (error) *error = 0;
  return node;
}

// The key does not depend on priority, so only the list position changes. Re-setting the same
// priority moves the node to the end of its equal run. The root has no parent and is left alone.
void ReprioritiseNode(NameNode* node, int64_t priority) {
  if (!node->parent) return;
  NameNode* p = node->parent;
  Unlink(node);
  node->priority = priority;
  LinkByPriority(p, node);
}

// Both priorities are read before either changes, and each node then lands after the siblings
// already holding its new priority.
void SwapPriorities(NameNode* a, NameNode* b) {
  int64_t pa = a->priority, pb = b->priority;
  ReprioritiseNode(a, pb);
  ReprioritiseNode(b, pa);
}

// The root is a member of the tree, so it cannot be released this way.
void ReleaseNode(NameTree& tree, NameNode* node) {
  if (node == &tree.root) return;
  NameNode* p = node->parent;
  IndexRemove(p, node);
  Unlink(node);
  Free(tree, node);
}

// Clearing parent makes a second detach and any reprioritising do nothing. The node keeps its own
// children until FreeDetachedNode.
void DetachNode(NameNode* node) {
  NameNode* p = node->parent;
  if (!p) return;
  IndexRemove(p, node);
  Unlink(node);
  node->parent = nullptr;
}

void FreeDetachedNode(NameTree& tree, NameNode* node) { Free(tree, node); }

// Counting follows the priority-ordered list: n = 3 stops on the third sibling after two steps,
// and an n past the end gives null.
NameNode* NthChild(NameNode* set, int32_t n) {
  if (n < 1) return nullptr;
  NameNode* c = set->firstChild;
  while (c && --n > 0) c = c->next;
  return c;
}

// The root has no parent and adds no component, so its path is "" and a path under it starts with
// its child's name.
std::string NodePath(const NameNode* node) {
  std::vector<const NameNode*> chain;
  for (const NameNode* n = node; n && n->parent; n = n->parent) chain.push_back(n);
  std::string s;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!s.empty()) s += '/';
    s += (*it)->name;
  }
  return s;
}

// The root is a member, so only its children are freed here. releasePayload is still set at this
// point, so their records are released.
NameTree::~NameTree() {
  while (NameNode* c = root.firstChild) {
    IndexRemove(&root, c);
    Unlink(c);
    Free(*this, c);
  }
}

}  // namespace orv
