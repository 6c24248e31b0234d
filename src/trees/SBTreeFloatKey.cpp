// TSBTreeFloatKey: the size-balanced node design again, over double keys.
#include "qorvan/trees/SBTreeFloatKey.hpp"

#include <cstdint>
#include <new>

#include "qorvan/errors/Messages.hpp"
#include "qorvan/rtl/Exceptions.hpp"
#include "qorvan/rtl/Wrap.hpp"
#include "trees/SBTreeOps.hpp"

namespace qorvan::TreeAlgorithm {

namespace {

using Ops = trees_internal::SBTreeOps<TSBTreeFloatKey>;

// A new key goes left only when it exceeds the node's key by more than the
// tolerance; the bound is rounded first, and a NaN makes the test false.
constexpr double kInsertTolerance = 1.0E-6;

bool goes_left(double ANew, double AAt) noexcept { return ANew > AAt + kInsertTolerance; }

}  // namespace

TSBTreeFloatKey::~TSBTreeFloatKey() = default;

void TSBTreeFloatKey::SetLeftChild(TSBTreeFloatKey* Value) noexcept { Ops::set_left(this, Value); }
void TSBTreeFloatKey::SetRightChild(TSBTreeFloatKey* Value) noexcept {
  Ops::set_right(this, Value);
}
TSBTreeFloatKey* TSBTreeFloatKey::LeftRotate() noexcept { return Ops::left_rotate(this); }
TSBTreeFloatKey* TSBTreeFloatKey::RightRotate() noexcept { return Ops::right_rotate(this); }
void TSBTreeFloatKey::Maintain(bool Flag, TSBTreeFloatKey*& NewRoot) {
  Ops::maintain_twice(this, Flag, NewRoot);
}

TSBTreeFloatKey* TSBTreeFloatKey::GetIthTree(std::int32_t Index) noexcept {
  return Ops::get_ith(this, Index);
}
const TSBTreeFloatKey* TSBTreeFloatKey::GetIthTree(std::int32_t Index) const noexcept {
  return Ops::get_ith(const_cast<TSBTreeFloatKey*>(this), Index);
}
std::int32_t TSBTreeFloatKey::GetHeight() const noexcept { return Ops::height(this); }
std::int32_t TSBTreeFloatKey::GetIndex() const noexcept { return Ops::index(this); }
TSBTreeFloatKey* TSBTreeFloatKey::FirstTree() noexcept { return Ops::first(this); }
const TSBTreeFloatKey* TSBTreeFloatKey::FirstTree() const noexcept {
  return Ops::first(const_cast<TSBTreeFloatKey*>(this));
}
TSBTreeFloatKey* TSBTreeFloatKey::LastTree() noexcept { return Ops::last(this); }
const TSBTreeFloatKey* TSBTreeFloatKey::LastTree() const noexcept {
  return Ops::last(const_cast<TSBTreeFloatKey*>(this));
}
TSBTreeFloatKey* TSBTreeFloatKey::NextTree() noexcept { return Ops::next(this); }
const TSBTreeFloatKey* TSBTreeFloatKey::NextTree() const noexcept {
  return Ops::next(const_cast<TSBTreeFloatKey*>(this));
}
TSBTreeFloatKey* TSBTreeFloatKey::Delete() noexcept { return Ops::remove(this); }

TSBTreeFloatKey* TSBTreeFloatKey::Insert(TSBTreeFloatKey* Root) {
  // A node already in a tree would end up reachable twice (or below
  // itself): refuse it before any Size changes. On the derived path each
  // level repeats the test; the node is still unlinked there.
  if (!Ops::is_lone(this)) throw rtl::Exception(messages::NodeAlreadyInTree);
  if (Root == nullptr || Root == this) {
    Ops::set_parent(this, nullptr);  // a one-node tree: this is its root
    return this;
  }
  Ops::drop_stale_parent(Root);
  if (!trees_internal::is_exactly<TSBTreeFloatKey>(this)) {
    // A derived class may replace Insert: go one level down through the
    // virtual slot, as every level must.
    TSBTreeFloatKey* new_root = Root;
    Root->Size = rtl::WrapAdd(Root->Size, 1);
    const bool left = goes_left(FKey, Root->FKey);
    TSBTreeFloatKey* const child = left ? Root->FLeft : Root->FRight;
    if (child == nullptr) {
      if (left) {
        Root->SetLeftChild(this);
      } else {
        Root->SetRightChild(this);
      }
    } else {
      static_cast<void>(Insert(child));
      Root->Maintain(!left, new_root);
    }
    return new_root;
  }
  // This class's own Insert at every level: the same steps as a loop. The
  // nodes below which the walk went on are maintained deepest first.
  trees_internal::InlineStack<TSBTreeFloatKey*, 64> passed;
  TSBTreeFloatKey* node = Root;
  for (;;) {
    node->Size = rtl::WrapAdd(node->Size, 1);
    const bool left = goes_left(FKey, node->FKey);
    TSBTreeFloatKey* const child = left ? node->FLeft : node->FRight;
    if (child == nullptr) {
      if (left) {
        node->SetLeftChild(this);
      } else {
        node->SetRightChild(this);
      }
      break;
    }
    if (!passed.try_push(node)) {
      // The stack could not grow past 64 levels: nothing is linked yet, so
      // taking back the increments, on the stacked levels and this one
      // (found again from Root), leaves the tree as it was.
      TSBTreeFloatKey* at = Root;
      for (std::size_t level = passed.size() + 1; level > 0; --level) {
        at->Size = rtl::WrapSub(at->Size, 1);
        at = goes_left(FKey, at->FKey) ? at->FLeft : at->FRight;
      }
      throw std::bad_alloc();
    }
    node = child;
  }
  TSBTreeFloatKey* new_root = Root;
  while (!passed.empty()) {
    TSBTreeFloatKey* const at = passed.pop();
    new_root = at;
    Ops::maintain_twice(at, !goes_left(FKey, at->FKey), new_root);
  }
  return new_root;
}

void TSBTreeFloatKey::DestroyAll(bool FreeContent) {
  // Nodes of exactly this class are destroyed in the loop (subtrees, then
  // content, then node); any other class gets its own DestroyAll.
  const auto free_content = [FreeContent](TSBTreeFloatKey* ANode) {
    if (!FreeContent) return;
    delete ANode->FContent;
    ANode->FContent = nullptr;
  };
  Ops::destroy_below(
      this,
      [](const TSBTreeFloatKey* ANode) {
        return trees_internal::is_exactly<TSBTreeFloatKey>(ANode);
      },
      [](TSBTreeFloatKey*) {}, free_content,
      [FreeContent](TSBTreeFloatKey* ANode) { ANode->DestroyAll(FreeContent); });
  free_content(this);
  delete this;
}

}  // namespace qorvan::TreeAlgorithm
