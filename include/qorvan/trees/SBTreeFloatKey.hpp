#ifndef QORVAN_TREES_SBTREEFLOATKEY_HPP
#define QORVAN_TREES_SBTREEFLOATKEY_HPP

#include <cstdint>

#include "qorvan/export.h"
#include "qorvan/rtl/Object.hpp"

namespace qorvan::trees_internal {
template <class Node>
struct SBTreeOps;
}  // namespace qorvan::trees_internal

namespace qorvan::TreeAlgorithm {

/// Size-balanced tree node with a double key and a content object: its own
/// copy of the TSBTree node design (it does not derive from TSBTree), with
/// no Search and no PreviousTree. Keys stand in descending order up to the
/// insertion tolerance of 1.0E-6: a new key goes left only when it exceeds
/// the node's key by more than 1.0E-6 (a NaN on either side goes right).
/// Sizes, parent links and positions are as for TSBTree.
///
/// Nodes are allocated with `new`. No operation recurses on the tree for
/// nodes of this class; Insert on a node of a derived class recurses
/// through the virtual slot, one frame per tree level.
class QORVAN_API TSBTreeFloatKey : public rtl::TObject {
 private:
  // The fields in the design's order: FKey, FLeft, FRight, FContent, Size,
  // Parent.
  double FKey;
  TSBTreeFloatKey* FLeft = nullptr;
  TSBTreeFloatKey* FRight = nullptr;
  rtl::TObject* FContent;

 public:
  /// A lone node: no children, Size 1, Parent null, the given content
  /// (null by default). The content stays the caller's unless
  /// DestroyAll(true) frees it.
  explicit TSBTreeFloatKey(double Key, rtl::TObject* AContent = nullptr) noexcept
      : FKey(Key), FContent(AContent) {}
  /// Frees this node only.
  ~TSBTreeFloatKey() override;
  TSBTreeFloatKey(const TSBTreeFloatKey&) = delete;
  TSBTreeFloatKey& operator=(const TSBTreeFloatKey&) = delete;

  /// Number of nodes in the subtree, itself included.
  std::int32_t Size = 1;
  /// Parent node; null at the root. `Delete` leaves it naming the former
  /// parent.
  TSBTreeFloatKey* Parent = nullptr;

 private:
  // Set by Delete while Parent still names the former parent, cleared when
  // the library links the node again (see TSBTree).
  bool FParentStale = false;

 public:
  /// The key.
  [[nodiscard]] double Key() const noexcept { return FKey; }
  /// Changes the key in place; the node does not move.
  void SetKey(double Value) noexcept { FKey = Value; }
  /// The content object, or null; the node does not own it unless DestroyAll(true) frees it.
  [[nodiscard]] rtl::TObject* Content() const noexcept { return FContent; }
  /// Left child, or null.
  [[nodiscard]] TSBTreeFloatKey* LeftChild() noexcept { return FLeft; }
  /// Left child, or null.
  [[nodiscard]] const TSBTreeFloatKey* LeftChild() const noexcept { return FLeft; }
  /// Right child, or null.
  [[nodiscard]] TSBTreeFloatKey* RightChild() noexcept { return FRight; }
  /// Right child, or null.
  [[nodiscard]] const TSBTreeFloatKey* RightChild() const noexcept { return FRight; }
  /// Sets the child; a non-null Value gets this node as its Parent.
  void SetLeftChild(TSBTreeFloatKey* Value) noexcept;
  /// As SetLeftChild, for the right child.
  void SetRightChild(TSBTreeFloatKey* Value) noexcept;

  /// Deletes the subtree: per node the left subtree, the right subtree,
  /// then (with FreeContent) the content object, then the node. A node of a
  /// class derived by the caller is handed to its own DestroyAll.
  virtual void DestroyAll(bool FreeContent);

  /// Inserts this lone node into the tree headed by Root and returns that
  /// tree's root afterwards. Lone is tested as for TSBTreeIntKey::Insert:
  /// a node with children or whose parent links to it raises rtl::Exception
  /// ("Node is already in a tree") before anything changes. Adds 1 to each
  /// Size on the path; below each node that is passed, the insertion
  /// continues through the virtual slot (Insert of this node with the
  /// child) and is followed by Maintain of that node. A null Root, or Root equal to this node, returns this node
  /// with its Parent set to null; a Root that Delete left naming its former
  /// parent gets a null Parent too (as for TSBTreeIntKey). O(height).
  /// On nodes of this class it allocates only on a path deeper than 64
  /// levels, where std::bad_alloc leaves the tree and this node as they
  /// were, or when Maintain's replay nests deeper than 64 (a tree far from
  /// balanced): std::bad_alloc there leaves this node inserted, with every
  /// Size and the order right, and the rotations done so far kept.
  virtual TSBTreeFloatKey* Insert(TSBTreeFloatKey* Root);

  /// As TSBTree::Maintain, with two differences: NewRoot is left as the
  /// caller set it when nothing rotates, and after a rotation, once the
  /// children of the node that came up are maintained, that node is
  /// maintained again (Flag false, then Flag true on whatever NewRoot names
  /// then). Its first 64 nested steps need no memory; deeper ones may
  /// raise std::bad_alloc, with the rotations done so far kept.
  void Maintain(bool Flag, TSBTreeFloatKey*& NewRoot);

  /// The node at in-order position Index within this subtree, or null when Index >= Size (as
  /// TSBTree::GetIthTree).
  [[nodiscard]] TSBTreeFloatKey* GetIthTree(std::int32_t Index) noexcept;
  /// As above, on a const tree.
  [[nodiscard]] const TSBTreeFloatKey* GetIthTree(std::int32_t Index) const noexcept;
  /// Number of Parent links up to the root.
  [[nodiscard]] std::int32_t GetHeight() const noexcept;
  /// In-order position, from 0, within the whole tree.
  [[nodiscard]] std::int32_t GetIndex() const noexcept;
  /// First node in order of this subtree.
  [[nodiscard]] TSBTreeFloatKey* FirstTree() noexcept;
  /// First node in order of this subtree, on a const tree.
  [[nodiscard]] const TSBTreeFloatKey* FirstTree() const noexcept;
  /// Next node in order within the whole tree; null past the last.
  [[nodiscard]] TSBTreeFloatKey* NextTree() noexcept;
  /// Next node in order, on a const tree.
  [[nodiscard]] const TSBTreeFloatKey* NextTree() const noexcept;
  /// Last node in order of this subtree.
  [[nodiscard]] TSBTreeFloatKey* LastTree() noexcept;
  /// Last node in order of this subtree, on a const tree.
  [[nodiscard]] const TSBTreeFloatKey* LastTree() const noexcept;
  /// Unlinks this node without rebalancing, as TSBTree::Delete; returns the replacement or null.
  TSBTreeFloatKey* Delete() noexcept;

 protected:
  /// Rotates this node down to the left; returns its former right child, or null (nothing changes)
  /// when there is none.
  TSBTreeFloatKey* LeftRotate() noexcept;
  /// Rotates this node down to the right; returns its former left child, or null (nothing changes)
  /// when there is none.
  TSBTreeFloatKey* RightRotate() noexcept;
  /// node->Size, or 0 for null.
  [[nodiscard]] static std::int32_t GetSize(const TSBTreeFloatKey* node) noexcept {
    return node == nullptr ? 0 : node->Size;
  }

 private:
  template <class Node>
  friend struct trees_internal::SBTreeOps;
};

}  // namespace qorvan::TreeAlgorithm

#endif
