#ifndef QORVAN_TREES_SBTREE_HPP
#define QORVAN_TREES_SBTREE_HPP

#include <cstdint>

#include "qorvan/export.h"
#include "qorvan/rtl/Object.hpp"

namespace qorvan::trees_internal {
template <class Node>
struct SBTreeOps;
}  // namespace qorvan::trees_internal

namespace qorvan::TreeAlgorithm {

/// Node of a size-balanced binary search tree. There is no tree object: a
/// tree is its root node, held by the caller, and every node heads its own
/// subtree. Each node records the number of nodes in its subtree (`Size`),
/// so positions in order (counted from 0) can be selected and told along one
/// root-to-leaf path. TSBTree carries no key; TSBTreeIntKey adds one.
///
/// Nodes are allocated with `new`; `DestroyAll` deletes a whole subtree,
/// `delete` frees one node only (its children stay alive). A node owns
/// nothing by itself.
///
/// No operation recurses on the tree: walks are loops, and `Maintain` and
/// `DestroyAll` keep their pending work on an explicit stack, so a
/// degenerate hand-built chain of any length is handled. On a tree whose
/// `Size` fields are wrong the results are unspecified (all size arithmetic
/// wraps, no memory is misused, but Maintain's rotations need not settle);
/// `Parent` links and child pointers must form a tree (no cycles, no node
/// twice), or walks may not end.
class QORVAN_API TSBTree : public rtl::TObject {
 protected:
  // The fields in the design's order: FLeft, FRight, Size, Parent.
  /// Left child, or null (protected: set through SetLeftChild).
  TSBTree* FLeft = nullptr;
  /// Right child, or null (protected: set through SetRightChild).
  TSBTree* FRight = nullptr;

 public:
  /// A lone node: no children, Size 1, Parent null.
  TSBTree() noexcept = default;
  /// Frees this node only.
  ~TSBTree() override;
  TSBTree(const TSBTree&) = delete;
  TSBTree& operator=(const TSBTree&) = delete;

  /// Number of nodes in the subtree headed by this node, itself included.
  std::int32_t Size = 1;

 private:
  // Set by Delete while Parent still names the former parent, cleared when
  // the library links the node again: the insertion check then never reads
  // a former parent that the caller may have freed. Placed beside Size, in
  // the padding before Parent, so a node is no larger for it.
  bool FParentStale = false;

 public:
  /// Parent node; null at the root. `Delete` leaves it naming the former
  /// parent.
  TSBTree* Parent = nullptr;

  /// Left child, or null.
  [[nodiscard]] TSBTree* LeftChild() noexcept { return FLeft; }
  /// Left child, or null.
  [[nodiscard]] const TSBTree* LeftChild() const noexcept { return FLeft; }
  /// Right child, or null.
  [[nodiscard]] TSBTree* RightChild() noexcept { return FRight; }
  /// Right child, or null.
  [[nodiscard]] const TSBTree* RightChild() const noexcept { return FRight; }
  /// Sets the child; a non-null Value gets this node as its Parent. The old
  /// child's Parent is not touched and no Size changes.
  void SetLeftChild(TSBTree* Value) noexcept;
  /// As SetLeftChild, for the right child.
  void SetRightChild(TSBTree* Value) noexcept;

  /// Deletes the subtree headed by this node, the node included: the left
  /// subtree, then the right subtree, then the node. Nodes of the library's
  /// classes are handled in one loop; a node of a class derived by the
  /// caller is handed to its own DestroyAll (through the virtual slot), one
  /// stack frame per such node on a path. The parent's link to this node is
  /// not cleared: call it on a root or a detached subtree.
  virtual void DestroyAll(bool FreeContent);

  /// Restores balance after an insertion into the left (Flag false) or
  /// right (Flag true) subtree, with single or double rotations, then
  /// maintains the children of the node that came up (not that node
  /// itself). NewRoot receives the root of the subtree afterwards (this node
  /// when nothing rotated); moved nodes are already linked to their parents.
  /// Needs no memory: the replay follows the Parent links back up.
  void Maintain(bool Flag, TSBTree*& NewRoot);

  /// The node at in-order position Index within this subtree, or null when
  /// Index >= Size. A negative Index gives the subtree's first node.
  /// O(height).
  [[nodiscard]] TSBTree* GetIthTree(std::int32_t Index) noexcept;
  /// As above, on a const tree.
  [[nodiscard]] const TSBTree* GetIthTree(std::int32_t Index) const noexcept;
  /// Number of Parent links from this node up to the root (0 at the root).
  [[nodiscard]] std::int32_t GetHeight() const noexcept;
  /// This node's in-order position, from 0, within the whole tree.
  [[nodiscard]] std::int32_t GetIndex() const noexcept;
  /// First node in order of this subtree (the node itself when it has no left child).
  [[nodiscard]] TSBTree* FirstTree() noexcept;
  /// First node in order of this subtree, on a const tree.
  [[nodiscard]] const TSBTree* FirstTree() const noexcept;
  /// Last node in order of this subtree (the node itself when it has no right child).
  [[nodiscard]] TSBTree* LastTree() noexcept;
  /// Last node in order of this subtree, on a const tree.
  [[nodiscard]] const TSBTree* LastTree() const noexcept;
  /// Next node in order within the whole tree; null past the last.
  [[nodiscard]] TSBTree* NextTree() noexcept;
  /// Next node in order, on a const tree.
  [[nodiscard]] const TSBTree* NextTree() const noexcept;
  /// Previous node in order within the whole tree; null before the first.
  [[nodiscard]] TSBTree* PreviousTree() noexcept;
  /// Previous node in order, on a const tree.
  [[nodiscard]] const TSBTree* PreviousTree() const noexcept;

  /// Unlinks this node from its tree without rebalancing. The replacement
  /// is the last node of the left subtree when that subtree is strictly
  /// larger, else the first node of the right subtree; it takes this node's
  /// place, children and Size - 1, and every ancestor loses 1 from its Size.
  /// Returns the replacement (the new root when this node was the root), or
  /// null for a leaf. Afterwards this node is lone (Size 1, no children)
  /// but its Parent still names the former parent; the caller frees it.
  TSBTree* Delete() noexcept;

 protected:
  /// Rotates this node down to the left; returns the node that took its
  /// place (its right child), or null (and changes nothing) when that child
  /// is missing.
  TSBTree* LeftRotate() noexcept;
  /// As LeftRotate, to the right (needs the left child).
  TSBTree* RightRotate() noexcept;
  /// node->Size, or 0 for null.
  [[nodiscard]] static std::int32_t GetSize(const TSBTree* node) noexcept {
    return node == nullptr ? 0 : node->Size;
  }

 private:
  template <class Node>
  friend struct trees_internal::SBTreeOps;
};

}  // namespace qorvan::TreeAlgorithm

#endif
