#ifndef QORVAN_TREES_SBTREEINTKEY_HPP
#define QORVAN_TREES_SBTREEINTKEY_HPP

#include <cstdint>

#include "qorvan/export.h"
#include "qorvan/rtl/Object.hpp"
#include "qorvan/trees/SBTree.hpp"

namespace qorvan::TreeAlgorithm {

/// Size-balanced tree node with a signed 64-bit key and a content object.
/// Keys stand in descending order: position 0 (`GetIthTree(0)`,
/// `FirstTree()` of the root) holds the largest key, `NextTree` moves to
/// smaller keys, and equal keys stand in order of insertion. Children are
/// taken as TSBTreeIntKey through a checked conversion on the way down, so
/// a node of another class linked in by hand raises rtl::EInvalidCast.
/// Everything else is inherited from TSBTree (navigation results come back
/// as TSBTree*; use rtl::As<TSBTreeIntKey> to read their keys).
class QORVAN_API TSBTreeIntKey : public TSBTree {
 public:
  /// A lone node holding the key and the content. The content stays the
  /// caller's unless DestroyAll(true) frees it.
  TSBTreeIntKey(std::int64_t AKey, rtl::TObject* AInfo) noexcept : FKey(AKey), FInfo(AInfo) {}
  ~TSBTreeIntKey() override;

  /// The key.
  [[nodiscard]] std::int64_t Key() const noexcept { return FKey; }
  /// Changes the key in place; the node does not move, so the order holds
  /// only if the caller keeps it.
  void SetKey(std::int64_t Value) noexcept { FKey = Value; }
  /// The content object, or null.
  [[nodiscard]] rtl::TObject* Info() const noexcept { return FInfo; }

  /// Inserts this lone node into the tree headed by Root and returns that
  /// tree's root afterwards (store it when Root is the whole tree's root).
  /// The node is lone when it has no children and its Parent is null, was
  /// left behind by Delete, or does not link back to it (an O(1) test that
  /// reads the parent only in the last case, so Parent must then name a
  /// live node). Any other node (a root with children, an inner node, a
  /// leaf its parent links to) raises rtl::Exception ("Node is already in a
  /// tree") before anything changes, whatever Root is.
  /// Goes left where this key is strictly greater, so an equal key goes
  /// after the ones already there; adds 1 to each Size on the path and runs
  /// Maintain on the way back up at every node passed except the one that
  /// receives this node. A null Root means an empty tree, and Root equal
  /// to this node means it already is one: both return this node, its
  /// Parent set to null. A Root that Delete left naming its former parent
  /// heads its own tree: its Parent is set to null too.
  /// Raises rtl::EInvalidCast at a child of another class (the sizes
  /// already incremented stay incremented). Allocates only on a path deeper
  /// than 64 levels (a tree built by hand); std::bad_alloc there leaves the
  /// tree and this node as they were. O(height), no recursion.
  TSBTreeIntKey* Insert(TSBTreeIntKey* Root);

  /// The first node met on the way down from this node whose key lies
  /// within 1 of AKey (AKey - 1 .. AKey + 1, clipped to the 64-bit range, so
  /// no overflow at either end), or null. Not an exact match: a node with
  /// exactly AKey may lie deeper. Raises rtl::EInvalidCast like Insert.
  [[nodiscard]] TSBTreeIntKey* Search(std::int64_t AKey);
  /// As above, on a const tree.
  [[nodiscard]] const TSBTreeIntKey* Search(std::int64_t AKey) const;
  /// Search starting at ARoot, which may be null (then the result is null).
  [[nodiscard]] static TSBTreeIntKey* Search(TSBTreeIntKey* ARoot, std::int64_t AKey);

  /// Deletes the subtree; with FreeContent also every node's content
  /// object (null contents are skipped). Per node: content, left subtree,
  /// right subtree, node. Each non-null content must be a distinct object
  /// allocated with `new`.
  void DestroyAll(bool FreeContent) override;

 private:
  std::int64_t FKey;
  rtl::TObject* FInfo;

  template <class Node>
  friend struct trees_internal::SBTreeOps;
  friend class TSBTree;
};

}  // namespace qorvan::TreeAlgorithm

#endif
