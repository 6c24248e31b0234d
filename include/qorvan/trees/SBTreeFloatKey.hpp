#ifndef QORVAN_TREES_SBTREEFLOATKEY_HPP
#define QORVAN_TREES_SBTREEFLOATKEY_HPP

#include <cstdint>

#include "qorvan/export.h"
#include "qorvan/rtl/Object.hpp"

namespace qorvan::detail {
template <class Node>
struct SBTreeOps;
}  // namespace qorvan::detail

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
  /// Parent node; null at the root.
  TSBTreeFloatKey* Parent = nullptr;

  [[nodiscard]] double Key() const noexcept { return FKey; }
  /// Changes the key in place; the node does not move.
  void SetKey(double Value) noexcept { FKey = Value; }
  [[nodiscard]] rtl::TObject* Content() const noexcept { return FContent; }
  [[nodiscard]] TSBTreeFloatKey* LeftChild() noexcept { return FLeft; }
  [[nodiscard]] const TSBTreeFloatKey* LeftChild() const noexcept { return FLeft; }
  [[nodiscard]] TSBTreeFloatKey* RightChild() noexcept { return FRight; }
  [[nodiscard]] const TSBTreeFloatKey* RightChild() const noexcept { return FRight; }
  /// Sets the child; a non-null Value gets this node as its Parent.
  void SetLeftChild(TSBTreeFloatKey* Value) noexcept;
  void SetRightChild(TSBTreeFloatKey* Value) noexcept;

  /// Deletes the subtree: per node the left subtree, the right subtree,
  /// then (with FreeContent) the content object, then the node. A node of a
  /// class derived by the caller is handed to its own DestroyAll.
  virtual void DestroyAll(bool FreeContent);

  /// Inserts this lone node into the tree headed by Root and returns that
  /// tree's root afterwards. Adds 1 to each Size on the path; below each
  /// node that is passed, the insertion continues through the virtual slot
  /// (Insert of this node with the child) and is followed by Maintain of
  /// that node. A null Root, or Root equal to this node, returns this node
  /// unchanged. O(height).
  virtual TSBTreeFloatKey* Insert(TSBTreeFloatKey* Root);

  /// As TSBTree::Maintain, with two differences: NewRoot is left as the
  /// caller set it when nothing rotates, and after a rotation, once the
  /// children of the node that came up are maintained, that node is
  /// maintained again (Flag false, then Flag true on whatever NewRoot names
  /// then).
  void Maintain(bool Flag, TSBTreeFloatKey*& NewRoot);

  /// As the TSBTree operations of the same names.
  [[nodiscard]] TSBTreeFloatKey* GetIthTree(std::int32_t Index) noexcept;
  [[nodiscard]] const TSBTreeFloatKey* GetIthTree(std::int32_t Index) const noexcept;
  [[nodiscard]] std::int32_t GetHeight() const noexcept;
  [[nodiscard]] std::int32_t GetIndex() const noexcept;
  [[nodiscard]] TSBTreeFloatKey* FirstTree() noexcept;
  [[nodiscard]] const TSBTreeFloatKey* FirstTree() const noexcept;
  [[nodiscard]] TSBTreeFloatKey* NextTree() noexcept;
  [[nodiscard]] const TSBTreeFloatKey* NextTree() const noexcept;
  [[nodiscard]] TSBTreeFloatKey* LastTree() noexcept;
  [[nodiscard]] const TSBTreeFloatKey* LastTree() const noexcept;
  TSBTreeFloatKey* Delete() noexcept;

 protected:
  TSBTreeFloatKey* LeftRotate() noexcept;
  TSBTreeFloatKey* RightRotate() noexcept;
  [[nodiscard]] static std::int32_t GetSize(const TSBTreeFloatKey* node) noexcept {
    return node == nullptr ? 0 : node->Size;
  }

 private:
  template <class Node>
  friend struct detail::SBTreeOps;
};

}  // namespace qorvan::TreeAlgorithm

#endif
