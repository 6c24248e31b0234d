// TTarjanNode, TTarjanNodes and TFHeap.
//
// Reference: M. L. Fredman, R. E. Tarjan, "Fibonacci heaps and their uses in
// improved network optimization algorithms", JACM 34(3), 1987.
#include "qorvan/trees/FHeap.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <limits>

#include "qorvan/errors/Messages.hpp"
#include "qorvan/rtl/Exceptions.hpp"
#include "qorvan/rtl/Math.hpp"
#include "qorvan/rtl/Wrap.hpp"
#include "rtl/internal/OrderByKey.hpp"
#include "rtl/internal/Prefetch.hpp"

namespace qorvan::TreeAlgorithm {

// TTarjanNode

TTarjanNode::~TTarjanNode() = default;

void TTarjanNode::DestroyAll() noexcept {
  // The walk of the recursive definition (per ring: remember the next
  // sibling, free the node's children, free the node, go on until the ring
  // is back at its start), with its stack threaded through the nodes that
  // wait for their child rings: such a node's FParent names the node waiting
  // below it and its FLeft the start of its own ring.
  TTarjanNode* start = this;
  TTarjanNode* node = this;
  TTarjanNode* waiting = nullptr;
  for (;;) {
    if (TTarjanNode* const child = node->FOneChild) {
      node->FOneChild = nullptr;
      node->FLeft = start;
      node->FParent = waiting;
      waiting = node;
      start = child;
      node = child;
      continue;
    }
    TTarjanNode* next = node->FSibling;
    delete node;
    // A null sibling is a lone node: its ring is itself.
    while (next == nullptr || next == start) {
      if (waiting == nullptr) return;
      node = waiting;
      start = node->FLeft;
      waiting = node->FParent;
      next = node->FSibling;
      delete node;
    }
    node = next;
  }
}

// TTarjanNodes

TTarjanNodes::TTarjanNodes(std::int32_t Count) {
  if (Count > 0) SetCount(Count);
}

TTarjanNodes::~TTarjanNodes() = default;

}  // namespace qorvan::TreeAlgorithm

namespace qorvan::trees_internal {

// The heap's internal steps. Kept out of the exported class so that, being
// hidden, they can be inlined into the operations that use them.
struct FHeapOps {
  using TFHeap = TreeAlgorithm::TFHeap;
  using TTarjanNode = TreeAlgorithm::TTarjanNode;

  // The golden ratio as the degree bound uses it (ten decimals).
  static constexpr double kPhi = 1.6180339887;
  // Room for the degree table of any count: Floor(LogN(kPhi, 2^31 - 1) + 1) is 45.
  static constexpr std::size_t kMaxDegreeTable = 64;

  // Linking below a parent reads and writes FLeft of its first child, which
  // may lie in the second cache line of that node: asks for that line. The
  // child may be null (a hint only; the address is computed as an integer).
  static void prefetch_first_child(const TTarjanNode& AParent) noexcept {
    const auto offset = reinterpret_cast<std::uintptr_t>(&AParent.FLeft) -
                        reinterpret_cast<std::uintptr_t>(&AParent);
    rtl_internal::prefetch(
        reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(AParent.FOneChild) + offset));
  }

  static void AddToRootList(TFHeap& AHeap, TTarjanNode* ANode) noexcept {
    TTarjanNode* const min = AHeap.FMinRoot;
    if (min == nullptr) {
      ANode->FLeft = ANode;
      ANode->FSibling = ANode;
      AHeap.FMinRoot = ANode;
      return;
    }
    // Immediately before the minimum; ties keep the current minimum.
    TTarjanNode* const before = min->FLeft;
    ANode->FLeft = before;
    ANode->FSibling = min;
    before->FSibling = ANode;
    min->FLeft = ANode;
    if (ANode->FKey < min->FKey) AHeap.FMinRoot = ANode;
  }

  static void Consolidate(TFHeap& AHeap) {
    // The degree table holds Floor(LogN(kPhi, Count) + 1) entries; a degree at
    // or past that size raises, as indexing the checked list would. Degrees
    // never reach it in a heap used as documented (a tree of degree d holds at
    // least phi^d nodes), so the table lives on the stack, and its exact size
    // (two logarithms) is computed only for a degree at or past a cheap lower
    // bound of it: 1.440 * (bit width - 1) + 1 <= log2(Count) / log2(kPhi) + 1.
    const auto bits =
        static_cast<std::int32_t>(std::bit_width(static_cast<std::uint32_t>(AHeap.FCount)));
    const auto surely_inside =
        static_cast<std::uint32_t>(bits <= 1 ? 1 : (bits - 1) * 1440 / 1000 + 1);
    if (AHeap.FCount < 1) {
      static_cast<void>(rtl::Floor(rtl::LogN(kPhi, AHeap.FCount) + 1.0));  // raises
    }
    const auto check_degree = [&AHeap](std::int32_t AAt) {
      const std::int32_t size = rtl::Floor(rtl::LogN(kPhi, AHeap.FCount) + 1.0);
      if (AAt < 0 || AAt >= size) rtl::detail::raise_out_of_range();
    };
    // Which entries hold a tree is kept as a bit set beside the table (entries
    // whose bit is clear are never read, so the table needs no clearing, and
    // the final pass visits the filled entries only). Only entries below the
    // table size are ever filled, and the size is at most 45 (Count < 2^31):
    // a chain of links therefore stops at the first index past the size, and
    // the check when storing there raises after the same links as a checked
    // read of that index would.
    std::array<TTarjanNode*, kMaxDegreeTable> table;
    std::uint64_t filled = 0;

    // Each root leaves the ring when the walk passes it (it is stored in the
    // table or linked below another root), and the ring is rebuilt from the
    // table at the end: unlinking a visited root from the ring only writes
    // links that are overwritten before they are read again, so the walk
    // keeps them as they are and stops at the root that was last in the ring.
    TTarjanNode* w = AHeap.FMinRoot;
    TTarjanNode* const last = w->FLeft;
    rtl_internal::prefetch(&w->FSibling->FSibling);
    prefetch_first_child(*w);
    for (;;) {
      TTarjanNode* const next = w->FSibling;
      // The walk is a chain of dependent loads, and linking reads the
      // parent's FOneChild: ask early for the root after next and for the next
      // root's first child (the next root itself was asked for one step ago).
      rtl_internal::prefetch(&next->FSibling->FSibling);
      prefetch_first_child(*next);
      w->FParent = nullptr;  // a former child of the extracted node
      TTarjanNode* x = w;
      std::int32_t d = x->FDegree;
      if (static_cast<std::uint32_t>(d) >= kMaxDegreeTable) check_degree(d);
      while (((filled >> static_cast<std::uint32_t>(d)) & 1U) != 0) {
        TTarjanNode* y = table[static_cast<std::uint32_t>(d)];
        // The strictly greater key goes below; on equal keys x goes below y.
        rtl_internal::order_by_key(x->FKey, y->FKey, x, y);
        // Link y under x, before x's FOneChild.
        if (TTarjanNode* const oc = x->FOneChild) {
          TTarjanNode* const before = oc->FLeft;
          y->FLeft = before;
          y->FSibling = oc;
          before->FSibling = y;
          oc->FLeft = y;
        } else {
          y->FLeft = y;
          y->FSibling = y;
          x->FOneChild = y;
        }
        x->FDegree += 1;
        y->FParent = x;
        y->FMark = false;
        filled &= ~(std::uint64_t{1} << static_cast<std::uint32_t>(d));
        ++d;
      }
      const auto at = static_cast<std::uint32_t>(d);
      if (at >= surely_inside) check_degree(d);
      table[at] = x;
      filled |= std::uint64_t{1} << at;
      prefetch_first_child(*x);
      if (w == last) break;
      w = next;
    }

    // The trees go back to the root list in increasing degree order, each
    // unmarked and added as AddToRootList does (before the current minimum,
    // which it replaces only when strictly smaller). At least one is filled.
    TTarjanNode* min = table[static_cast<std::uint32_t>(std::countr_zero(filled))];
    filled &= filled - 1;
    min->FMark = false;
    min->FLeft = min;
    min->FSibling = min;
    while (filled != 0) {
      TTarjanNode* const root = table[static_cast<std::uint32_t>(std::countr_zero(filled))];
      filled &= filled - 1;
      root->FMark = false;
      TTarjanNode* const before = min->FLeft;
      root->FLeft = before;
      root->FSibling = min;
      before->FSibling = root;
      min->FLeft = root;
      min = root->FKey < min->FKey ? root : min;
    }
    AHeap.FMinRoot = min;
  }

  static void Cut(TFHeap& AHeap, TTarjanNode* ANode, TTarjanNode* AParent) noexcept {
    if (ANode->FSibling == ANode) {
      AParent->FOneChild = nullptr;
    } else {
      ANode->FLeft->FSibling = ANode->FSibling;
      ANode->FSibling->FLeft = ANode->FLeft;
      AParent->FOneChild = ANode->FSibling;
    }
    AParent->FDegree -= 1;
    ANode->FParent = nullptr;
    ANode->FMark = false;
    AddToRootList(AHeap, ANode);
  }

  static void CascadingCut(TFHeap& AHeap, TTarjanNode* ANode) noexcept {
    TTarjanNode* p = ANode;
    for (;;) {
      if (!p->FMark) {
        if (p->FParent != nullptr) p->FMark = true;
        return;
      }
      TTarjanNode* const q = p->FParent;
      if (q == nullptr) return;
      Cut(AHeap, p, q);
      p = q;
    }
  }
};

}  // namespace qorvan::trees_internal

namespace qorvan::TreeAlgorithm {

// TFHeap

TFHeap::~TFHeap() { Clear(); }

void TFHeap::InsertOneNode(TTarjanNode* ANode) {
  if (ANode == nullptr || ANode->FSibling != nullptr) return;
  trees_internal::FHeapOps::AddToRootList(*this, ANode);
  FCount = rtl::WrapAdd(FCount, 1);
}

std::unique_ptr<TTarjanNode> TFHeap::ExtractMinNode() {
  TTarjanNode* const z = FMinRoot;
  if (z == nullptr) return nullptr;
  if (TTarjanNode* const first = z->FOneChild) {
    // The children join the root list one by one from FOneChild, each
    // immediately before z, which stays the minimum (no child has a smaller
    // key than its parent, and a NaN compares false): the same ring as
    // splicing the child ring in before z at once. Their parent links are
    // cleared by the consolidation, which visits every root anyway (z is not
    // alone now, so it runs).
    TTarjanNode* const last = first->FLeft;
    TTarjanNode* const before = z->FLeft;
    before->FSibling = first;
    first->FLeft = before;
    last->FSibling = z;
    z->FLeft = last;
  }
  FCount = rtl::WrapSub(FCount, 1);
  // Owned from here on, so that it is freed if consolidation raises.
  std::unique_ptr<TTarjanNode> out(z);
  if (z->FLeft == z) {
    FMinRoot = nullptr;
  } else {
    z->FLeft->FSibling = z->FSibling;
    z->FSibling->FLeft = z->FLeft;
    FMinRoot = z->FSibling;
    trees_internal::FHeapOps::Consolidate(*this);
  }
  z->FParent = nullptr;
  z->FOneChild = nullptr;
  z->FLeft = nullptr;
  z->FSibling = nullptr;
  z->FDegree = 0;
  z->FMark = false;
  return out;
}

void TFHeap::DecreaseKey(TTarjanNode* ANode, double NewKey) {
  if (ANode == nullptr) return;
  if (NewKey > ANode->FKey) throw rtl::Exception(messages::NewKeyNotDecreased);
  ANode->FKey = NewKey;
  if (ANode->FSibling == nullptr) return;
  TTarjanNode* const p = ANode->FParent;
  if (p != nullptr && p->FKey > NewKey) {
    trees_internal::FHeapOps::Cut(*this, ANode, p);
    trees_internal::FHeapOps::CascadingCut(*this, p);
  }
  // Only a root may become the minimum. With ordered keys a node whose key
  // is below the minimum's is always a root by now; the test keeps a NaN
  // key in a parent from making a child the minimum.
  if (FMinRoot != nullptr && ANode->FParent == nullptr && FMinRoot->FKey > ANode->FKey) {
    FMinRoot = ANode;
  }
}

void TFHeap::DeleteOneNode(TTarjanNode* ANode) {
  if (ANode == nullptr) return;
  DecreaseKey(ANode, std::numeric_limits<double>::lowest());
  if (ANode->FSibling == nullptr) return;
  // A parent whose key is the lowest finite double, negative infinity or
  // NaN keeps the node as a child, and such a minimum would stay in place:
  // cut and select the node itself, so that it, and no other node, leaves.
  if (TTarjanNode* const p = ANode->FParent) {
    trees_internal::FHeapOps::Cut(*this, ANode, p);
    trees_internal::FHeapOps::CascadingCut(*this, p);
  }
  FMinRoot = ANode;
  static_cast<void>(ExtractMinNode().release());
}

void TFHeap::Union(TFHeap& AHeap) noexcept {
  if (&AHeap == this || AHeap.FMinRoot == nullptr) return;
  TTarjanNode* const other = AHeap.FMinRoot;
  if (FMinRoot == nullptr) {
    FMinRoot = other;
  } else {
    // This minimum, then AHeap's ring from its minimum, then the former
    // next root.
    TTarjanNode* const min = FMinRoot;
    TTarjanNode* const after = min->FSibling;
    TTarjanNode* const other_last = other->FLeft;
    min->FSibling = other;
    other->FLeft = min;
    other_last->FSibling = after;
    after->FLeft = other_last;
    if (other->FKey < min->FKey) FMinRoot = other;
  }
  FCount = rtl::WrapAdd(FCount, AHeap.FCount);
  AHeap.FMinRoot = nullptr;
  AHeap.FCount = 0;
}

void TFHeap::Clear() noexcept {
  if (FMinRoot == nullptr) return;
  FMinRoot->DestroyAll();
  FMinRoot = nullptr;
  FCount = 0;
}

}  // namespace qorvan::TreeAlgorithm
