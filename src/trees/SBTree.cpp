// TSBTree and TSBTreeIntKey.
//
// Reference: Chen Qifeng, "Size Balanced Tree" (2006).
#include "qorvan/trees/SBTree.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

#include "qorvan/errors/Messages.hpp"
#include "qorvan/rtl/Cast.hpp"
#include "qorvan/rtl/Exceptions.hpp"
#include "qorvan/rtl/Wrap.hpp"
#include "qorvan/trees/SBTreeIntKey.hpp"
#include "trees/SBTreeOps.hpp"

namespace qorvan::TreeAlgorithm {

// The stale-parent flag sits in the padding after Size: a node is the vtable
// pointer, three links and Size, no more.
static_assert(sizeof(void*) != 8 || sizeof(TSBTree) == 5 * sizeof(void*));

namespace {

using Ops = trees_internal::SBTreeOps<TSBTree>;

// The checked conversion of a child on the way down. A node of exactly
// TSBTreeIntKey (the common case) skips the dynamic_cast; anything else goes
// through rtl::As, which accepts derived classes and raises EInvalidCast.
TSBTreeIntKey* as_int_key(TSBTree* ANode) {
  if (ANode != nullptr && trees_internal::is_exactly<TSBTreeIntKey>(ANode)) {
    return static_cast<TSBTreeIntKey*>(ANode);
  }
  return rtl::As<TSBTreeIntKey>(ANode);
}

}  // namespace

TSBTree::~TSBTree() = default;

void TSBTree::SetLeftChild(TSBTree* Value) noexcept { Ops::set_left(this, Value); }
void TSBTree::SetRightChild(TSBTree* Value) noexcept { Ops::set_right(this, Value); }
TSBTree* TSBTree::LeftRotate() noexcept { return Ops::left_rotate(this); }
TSBTree* TSBTree::RightRotate() noexcept { return Ops::right_rotate(this); }
void TSBTree::Maintain(bool Flag, TSBTree*& NewRoot) { NewRoot = Ops::maintain(this, Flag); }

TSBTree* TSBTree::GetIthTree(std::int32_t Index) noexcept { return Ops::get_ith(this, Index); }
const TSBTree* TSBTree::GetIthTree(std::int32_t Index) const noexcept {
  return Ops::get_ith(const_cast<TSBTree*>(this), Index);
}
std::int32_t TSBTree::GetHeight() const noexcept { return Ops::height(this); }
std::int32_t TSBTree::GetIndex() const noexcept { return Ops::index(this); }
TSBTree* TSBTree::FirstTree() noexcept { return Ops::first(this); }
const TSBTree* TSBTree::FirstTree() const noexcept {
  return Ops::first(const_cast<TSBTree*>(this));
}
TSBTree* TSBTree::LastTree() noexcept { return Ops::last(this); }
const TSBTree* TSBTree::LastTree() const noexcept { return Ops::last(const_cast<TSBTree*>(this)); }
TSBTree* TSBTree::NextTree() noexcept { return Ops::next(this); }
const TSBTree* TSBTree::NextTree() const noexcept { return Ops::next(const_cast<TSBTree*>(this)); }
TSBTree* TSBTree::PreviousTree() noexcept { return Ops::previous(this); }
const TSBTree* TSBTree::PreviousTree() const noexcept {
  return Ops::previous(const_cast<TSBTree*>(this));
}
TSBTree* TSBTree::Delete() noexcept { return Ops::remove(this); }

void TSBTree::DestroyAll(bool FreeContent) {
  // Nodes of exactly TSBTree or TSBTreeIntKey are destroyed in the loop,
  // doing what their DestroyAll would (an int-key node frees its content
  // before its subtrees); any other class gets its own DestroyAll.
  const auto own_class = [](const TSBTree* ANode) {
    return trees_internal::is_exactly<TSBTree>(ANode) ||
           trees_internal::is_exactly<TSBTreeIntKey>(ANode);
  };
  const auto free_content = [FreeContent](TSBTree* ANode) {
    if (!FreeContent || !trees_internal::is_exactly<TSBTreeIntKey>(ANode)) return;
    auto* const node = static_cast<TSBTreeIntKey*>(ANode);
    delete node->FInfo;
    node->FInfo = nullptr;
  };
  Ops::destroy_below(
      this, own_class, free_content, [](TSBTree*) {},
      [FreeContent](TSBTree* ANode) { ANode->DestroyAll(FreeContent); });
  delete this;
}

// TSBTreeIntKey

TSBTreeIntKey::~TSBTreeIntKey() = default;

TSBTreeIntKey* TSBTreeIntKey::Insert(TSBTreeIntKey* Root) {
  // A node already in a tree would end up reachable twice (or below
  // itself): refuse it before any Size changes.
  if (!Ops::is_lone(this)) throw rtl::Exception(messages::NodeAlreadyInTree);
  if (Root == nullptr || Root == this) {
    Ops::set_parent(this, nullptr);  // a one-node tree: this is its root
    return this;
  }
  Ops::drop_stale_parent(Root);
  // Down: every node passed gains 1; the nodes below which the walk went on
  // are kept, deepest last, for Maintain on the way back up, each with its
  // Size and the Size of its other child. The side is chosen without a
  // branch (random keys would mispredict half of them).
  struct Passed {
    TSBTreeIntKey* node;
    std::int32_t size;   // node->Size, after the increment
    std::int32_t other;  // Size of the child the walk did not take
  };
  const std::int64_t key = FKey;
  trees_internal::InlineStack<Passed, 64> passed;
  TSBTreeIntKey* node = Root;
  for (;;) {
    const std::int32_t size = rtl::WrapAdd(node->Size, 1);
    node->Size = size;
    const bool left = key > node->FKey;
    TSBTree* const next = trees_internal::pick(left, node->FLeft, node->FRight);
    if (next == nullptr) {
      if (left) {
        Ops::set_left(node, this);
      } else {
        Ops::set_right(node, this);
      }
      break;
    }
    if (!passed.try_push(
            {node, size, Ops::size(trees_internal::pick(left, node->FRight, node->FLeft))})) {
      // The stack could not grow past 64 levels: nothing is linked yet, so
      // taking back the increments, on the stacked levels and this one
      // (found again from Root), leaves the tree as it was.
      TSBTree* at = Root;
      for (std::size_t level = passed.size() + 1; level > 0; --level) {
        at->Size = rtl::WrapSub(at->Size, 1);
        at = trees_internal::pick(key > static_cast<TSBTreeIntKey*>(at)->FKey, at->LeftChild(),
                                  at->RightChild());
      }
      throw std::bad_alloc();
    }
    node = as_int_key(next);
  }
  // Up: each passed node is maintained on the side the new key went to.
  // Maintain runs only where its size tests call for a rotation (elsewhere
  // it changes nothing). Those tests compare the Sizes of the taken child's
  // two children with the other child's. Where the taken child did not
  // rotate, they are known from the way down: its own other child's Size
  // and the Size of the path position below it, which rotations there keep.
  // Below the deepest passed node and above a rotation, they are read.
  TSBTree* new_root = Root;
  bool read_sizes = true;
  std::int32_t below = 0;        // Size of the path position below the taken child
  std::int32_t below_other = 0;  // Size of the taken child's other child
  std::int32_t taken = node->Size;  // Size of the taken child's position
  while (!passed.empty()) {
    const Passed at = passed.pop();
    const bool right = !(key > at.node->FKey);
    const bool rotates = read_sizes ? Ops::would_rotate(at.node, right)
                                    : (static_cast<int>(below > at.other) |
                                       static_cast<int>(below_other > at.other)) != 0;
    new_root = rotates ? Ops::maintain(at.node, right) : at.node;
    read_sizes = rotates;
    below = taken;
    below_other = at.other;
    taken = at.size;
  }
  return new_root == Root ? Root : as_int_key(new_root);
}

const TSBTreeIntKey* TSBTreeIntKey::Search(std::int64_t AKey) const {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // The window AKey - 1 .. AKey + 1, clipped to the 64-bit range (the
  // clipped bounds admit exactly the same keys, without overflow).
  const std::int64_t low = AKey == kMin ? kMin : AKey - 1;
  const std::int64_t high = AKey == kMax ? kMax : AKey + 1;
  const TSBTreeIntKey* node = this;
  while (node != nullptr) {
    if (node->FKey < low) {
      node = as_int_key(node->FLeft);
    } else if (node->FKey <= high) {
      return node;
    } else {
      node = as_int_key(node->FRight);
    }
  }
  return nullptr;
}

TSBTreeIntKey* TSBTreeIntKey::Search(std::int64_t AKey) {
  return const_cast<TSBTreeIntKey*>(static_cast<const TSBTreeIntKey*>(this)->Search(AKey));
}

TSBTreeIntKey* TSBTreeIntKey::Search(TSBTreeIntKey* ARoot, std::int64_t AKey) {
  return ARoot == nullptr ? nullptr : ARoot->Search(AKey);
}

void TSBTreeIntKey::DestroyAll(bool FreeContent) {
  if (FreeContent) {
    delete FInfo;
    FInfo = nullptr;
  }
  TSBTree::DestroyAll(FreeContent);
}

}  // namespace qorvan::TreeAlgorithm
