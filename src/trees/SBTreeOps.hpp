#ifndef QORVAN_SRC_TREES_SBTREEOPS_HPP
#define QORVAN_SRC_TREES_SBTREEOPS_HPP

// The node operations shared by TSBTree and TSBTreeFloatKey, written once
// over the node type. Every walk is a loop and every pending step sits on an
// explicit stack, so the host's thread stack never grows with the tree.
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "qorvan/rtl/Wrap.hpp"
#include "rtl/internal/ExactType.hpp"
#include "rtl/internal/Prefetch.hpp"

namespace qorvan::trees_internal {

/// True when ANode's dynamic class is exactly T (ANode not null).
template <class T, class U>
[[nodiscard]] bool is_exactly(const U* ANode) noexcept {
  return rtl_internal::is_exactly<T>(*ANode);
}

/// A LIFO stack that keeps its first N items inline (no allocation for any
/// balanced tree) and spills the rest to the heap.
template <class T, std::size_t N>
class InlineStack {
 public:
  [[nodiscard]] bool empty() const noexcept { return FCount == 0; }
  [[nodiscard]] std::size_t size() const noexcept { return FCount; }
  void push(const T& AValue) {
    if (FCount < N) {
      FInline[FCount] = AValue;
    } else {
      FSpill.push_back(AValue);
    }
    ++FCount;
  }
  /// As push, but a failed allocation is reported by returning false
  /// (nothing pushed) instead of raising, so that a caller's loop needs no
  /// exception handler of its own.
  [[nodiscard]] bool try_push(const T& AValue) noexcept {
    if (FCount < N) {
      FInline[FCount++] = AValue;
      return true;
    }
    return try_spill(AValue);
  }
  T pop() noexcept {
    --FCount;
    if (FCount < N) return FInline[FCount];
    T out = FSpill.back();
    FSpill.pop_back();
    return out;
  }
  /// The item at AIndex (0 = bottom). Inline items never move; spilled
  /// ones may move when the stack grows.
  [[nodiscard]] T& operator[](std::size_t AIndex) noexcept {
    return AIndex < N ? FInline[AIndex] : FSpill[AIndex - N];
  }
  [[nodiscard]] T& top() noexcept { return (*this)[FCount - 1]; }

 private:
  bool try_spill(const T& AValue) noexcept {
    try {
      FSpill.push_back(AValue);
    } catch (const std::bad_alloc&) {
      return false;
    }
    ++FCount;
    return true;
  }

  std::array<T, N> FInline;
  std::vector<T> FSpill;
  std::size_t FCount = 0;
};

/// AFirst when ACond holds, else ASecond, chosen by masking rather than by
/// a branch: on random keys the side of a tree walk is a coin toss that a
/// branch predictor loses half the time.
template <class T>
[[nodiscard]] inline T* pick(bool ACond, T* AFirst, T* ASecond) noexcept {
  const auto a = reinterpret_cast<std::uintptr_t>(AFirst);
  const auto b = reinterpret_cast<std::uintptr_t>(ASecond);
  const std::uintptr_t mask = std::uintptr_t{0} - static_cast<std::uintptr_t>(ACond);
  return reinterpret_cast<T*>(b ^ ((a ^ b) & mask));
}

template <class Node>
struct SBTreeOps {
  [[nodiscard]] static std::int32_t size(const Node* ANode) noexcept {
    return ANode == nullptr ? 0 : ANode->Size;
  }
  static void set_parent(Node* ANode, Node* AParent) noexcept {
    ANode->Parent = AParent;
    ANode->FParentStale = false;
  }
  static void set_left(Node* ANode, Node* AValue) noexcept {
    ANode->FLeft = AValue;
    if (AValue != nullptr) set_parent(AValue, ANode);
  }
  static void set_right(Node* ANode, Node* AValue) noexcept {
    ANode->FRight = AValue;
    if (AValue != nullptr) set_parent(AValue, ANode);
  }

  /// Makes ANode a root: a node that Delete left naming its former parent
  /// is in no tree, so when it heads one its Parent must be null.
  static void drop_stale_parent(Node* ANode) noexcept {
    if (ANode->FParentStale) set_parent(ANode, nullptr);
  }

  /// True when ANode is in no tree: it has no children, and its Parent is
  /// null, was left behind by Delete (never read: that node may be gone),
  /// or does not link to it. O(1).
  [[nodiscard]] static bool is_lone(const Node* ANode) noexcept {
    if (ANode->FLeft != nullptr || ANode->FRight != nullptr) return false;
    const Node* const p = ANode->Parent;
    if (p == nullptr || ANode->FParentStale) return true;
    return p->FLeft != ANode && p->FRight != ANode;
  }

  /// Puts ANew where AOld hung below AParent (left if AOld was the left
  /// child, else right), or makes it a root when there is no parent.
  static void replace_in_parent(Node* AParent, bool AWasLeft, Node* ANew) noexcept {
    if (AParent == nullptr) {
      set_parent(ANew, nullptr);
    } else if (AWasLeft) {
      set_left(AParent, ANew);
    } else {
      set_right(AParent, ANew);
    }
  }

  static Node* left_rotate(Node* S) noexcept {
    Node* const r = S->FRight;
    if (r == nullptr) return nullptr;
    Node* const p = S->Parent;
    const bool was_left = p != nullptr && p->FLeft == S;
    set_right(S, r->FLeft);
    set_left(r, S);
    r->Size = S->Size;
    S->Size = rtl::WrapAdd(rtl::WrapAdd(size(S->FLeft), size(S->FRight)), 1);
    replace_in_parent(p, was_left, r);
    return r;
  }
  static Node* right_rotate(Node* S) noexcept {
    Node* const l = S->FLeft;
    if (l == nullptr) return nullptr;
    Node* const p = S->Parent;
    const bool was_left = p != nullptr && p->FLeft == S;
    set_left(S, l->FRight);
    set_right(l, S);
    l->Size = S->Size;
    S->Size = rtl::WrapAdd(rtl::WrapAdd(size(S->FLeft), size(S->FRight)), 1);
    replace_in_parent(p, was_left, l);
    return l;
  }

  /// The balance test and rotations of one Maintain call: the node that
  /// came up, or null when nothing rotated. All size tests are strict.
  static Node* maintain_step(Node* S, bool AFlag) noexcept {
    if (!AFlag) {
      Node* const l = S->FLeft;
      if (l == nullptr) return nullptr;
      const std::int32_t rs = size(S->FRight);
      if (size(l->FLeft) > rs) return right_rotate(S);
      if (size(l->FRight) > rs) {
        left_rotate(l);
        return right_rotate(S);
      }
      return nullptr;
    }
    Node* const r = S->FRight;
    if (r == nullptr) return nullptr;
    const std::int32_t ls = size(S->FLeft);
    if (size(r->FRight) > ls) return left_rotate(S);
    if (size(r->FLeft) > ls) {
      right_rotate(r);
      return left_rotate(S);
    }
    return nullptr;
  }

  /// True when maintain_step(S, AFlag) would rotate: the same size tests,
  /// without a branch on the side, so the insertion's way back up pays no
  /// mispredicted branch at the nodes that stay (nearly all of them).
  [[nodiscard]] static bool would_rotate(const Node* S, bool AFlag) noexcept {
    const Node* const near = pick<const Node>(AFlag, S->FRight, S->FLeft);
    if (near == nullptr) return false;
    const Node* const far = pick<const Node>(AFlag, S->FLeft, S->FRight);
    const Node* const outer = pick<const Node>(AFlag, near->FRight, near->FLeft);
    const Node* const inner = pick<const Node>(AFlag, near->FLeft, near->FRight);
    const std::int32_t fs = size(far);
    // Both tests evaluated (no short circuit, so no branch).
    return (static_cast<int>(size(outer) > fs) | static_cast<int>(size(inner) > fs)) != 0;
  }

  /// TSBTree's Maintain: after a rotation the children of the node that
  /// came up are maintained (left first, then right), recursively in the
  /// same way; that node itself is not maintained again. The recursion is
  /// replayed without a stack, so it never allocates: a rotation keeps the
  /// maintained position's parent, so the way back up follows Parent links,
  /// and maintaining a left subtree never changes its parent's right link,
  /// so the right child read afterwards is the one the recursion would see.
  static Node* maintain(Node* S, bool AFlag) noexcept {
    Node* const up = maintain_step(S, AFlag);
    if (up == nullptr) return S;
    // Usually neither child of the node that came up needs a rotation:
    // then there is nothing to walk.
    const bool left_rotates = up->FLeft != nullptr && would_rotate(up->FLeft, false);
    const bool right_rotates = up->FRight != nullptr && would_rotate(up->FRight, true);
    if (!left_rotates && !right_rotates) return up;
    maintain_below(up);
    return up;
  }

  /// The replay below the node that came up (apart, so that the common
  /// case above stays small where Insert inlines it).
  static void maintain_below(Node* up) noexcept {
    // (at, right): the child of at on that side is maintained next.
    Node* at = up;
    bool right = false;
    for (;;) {
      Node* const child = right ? at->FRight : at->FLeft;
      if (child != nullptr) {
        if (Node* const moved = maintain_step(child, right)) {
          at = moved;
          right = false;
          continue;
        }
      }
      // That position is done: on to at's right child, or back up past
      // every node whose right side is done.
      while (right) {
        if (at == up) return;
        Node* const p = at->Parent;
        right = p->FRight == at;
        at = p;
      }
      right = true;
    }
  }

  /// TSBTreeFloatKey's Maintain: after a rotation, the children of the node
  /// that came up are maintained into a scratch variable, then the node that
  /// NewRoot names is maintained with false and then with true, each call
  /// updating NewRoot when it rotates. Replayed with explicit frames; a
  /// frame's NewRoot variable is named by index (-1: the caller's, k: the
  /// scratch of frame k) because spilled frames may move. The first 64
  /// frames are inline, so only a replay nested deeper than that (a tree
  /// far from balanced) allocates, and only then can this raise
  /// std::bad_alloc, with the rotations done so far kept.
  static void maintain_twice(Node* S, bool AFlag, Node*& ANewRoot) {
    Node* const up = maintain_step(S, AFlag);
    if (up == nullptr) return;
    ANewRoot = up;
    struct Frame {
      std::ptrdiff_t target;
      Node* scratch;
      int stage;
    };
    InlineStack<Frame, 64> frames;
    frames.push({-1, nullptr, 0});
    auto var = [&frames, &ANewRoot](std::ptrdiff_t ATarget) -> Node*& {
      return ATarget < 0 ? ANewRoot : frames[static_cast<std::size_t>(ATarget)].scratch;
    };
    while (!frames.empty()) {
      const std::ptrdiff_t self = static_cast<std::ptrdiff_t>(frames.size()) - 1;
      Frame& frame = frames.top();
      Node* const node = var(frame.target);
      Node* call_on = nullptr;
      bool call_flag = false;
      std::ptrdiff_t call_target = 0;
      switch (frame.stage++) {
        case 0: call_on = node->FLeft; call_flag = false; call_target = self; break;
        case 1: call_on = node->FRight; call_flag = true; call_target = self; break;
        case 2: call_on = node; call_flag = false; call_target = frame.target; break;
        case 3: call_on = node; call_flag = true; call_target = frame.target; break;
        default: static_cast<void>(frames.pop()); continue;
      }
      if (call_on == nullptr) continue;
      if (Node* const moved = maintain_step(call_on, call_flag)) {
        var(call_target) = moved;
        frames.push({call_target, nullptr, 0});
      }
    }
  }

  static Node* get_ith(Node* S, std::int32_t AIndex) noexcept {
    // In a tree of up to kLargeSelect nodes (mostly in the near caches),
    // the coin-toss side of each step costs more as a mispredicted branch
    // than as a select; in a larger one the nodes come from memory, and a
    // predicted branch starts the next load early half the time.
    return S->Size > kLargeSelect ? get_ith_branching(S, AIndex) : get_ith_masked(S, AIndex);
  }

  static constexpr std::int32_t kLargeSelect = std::int32_t{1} << 15;

  static Node* get_ith_masked(Node* S, std::int32_t AIndex) noexcept {
    for (;;) {
      if (AIndex >= S->Size) return nullptr;
      // The next node and position are chosen by masking; the right child
      // loads meanwhile (S itself stands in for a missing one: a prefetch
      // of null can cost a page walk).
      Node* const l = S->FLeft;
      Node* const r = S->FRight;
      rtl_internal::prefetch(pick(r != nullptr, r, S));
      const std::int32_t ls = size(l);
      if (AIndex == ls) return S;
      const bool go_left = AIndex < ls;
      Node* const next = pick(go_left, l, r);
      if (next == nullptr) return S;
      const auto keep = std::uint32_t{0} - static_cast<std::uint32_t>(go_left);
      const auto at = static_cast<std::uint32_t>(AIndex);
      const std::uint32_t right_at = at - static_cast<std::uint32_t>(ls) - 1u;  // wraps
      AIndex = static_cast<std::int32_t>((at & keep) | (right_at & ~keep));
      S = next;
    }
  }

  /// The same walk as get_ith_masked, step for step, with branches.
  static Node* get_ith_branching(Node* S, std::int32_t AIndex) noexcept {
    for (;;) {
      if (AIndex >= S->Size) return nullptr;
      // The left child's Size decides the way; the right child loads
      // meanwhile, so either next node is on its way.
      Node* const r = S->FRight;
      rtl_internal::prefetch(pick(r != nullptr, r, S));
      const std::int32_t ls = size(S->FLeft);
      if (AIndex == ls) return S;
      if (AIndex < ls) {
        if (S->FLeft == nullptr) return S;
        S = S->FLeft;
      } else {
        if (r == nullptr) return S;
        AIndex = rtl::WrapSub(rtl::WrapSub(AIndex, ls), 1);
        S = r;
      }
    }
  }

  [[nodiscard]] static std::int32_t height(const Node* S) noexcept {
    std::int32_t h = 0;
    for (const Node* p = S->Parent; p != nullptr; p = p->Parent) h = rtl::WrapAdd(h, 1);
    return h;
  }

  [[nodiscard]] static std::int32_t index(const Node* S) noexcept {
    // Without a branch on the side: coming from the left, p->FLeft is cur
    // itself (already loaded) and adds nothing.
    std::int32_t r = size(S->FLeft);
    for (const Node* cur = S; cur->Parent != nullptr; cur = cur->Parent) {
      const Node* const p = cur->Parent;
      const std::int32_t add = rtl::WrapAdd(size(p->FLeft), 1);
      const auto from_right = static_cast<std::uint32_t>(p->FRight == cur);
      r = rtl::WrapAdd(r, static_cast<std::int32_t>(static_cast<std::uint32_t>(add) & (0u - from_right)));
    }
    return r;
  }

  static Node* first(Node* S) noexcept {
    while (S->FLeft != nullptr) S = S->FLeft;
    return S;
  }
  static Node* last(Node* S) noexcept {
    while (S->FRight != nullptr) S = S->FRight;
    return S;
  }
  static Node* next(Node* S) noexcept {
    if (S->FRight != nullptr) return first(S->FRight);
    for (Node* cur = S; cur->Parent != nullptr; cur = cur->Parent) {
      if (cur->Parent->FLeft == cur) return cur->Parent;
    }
    return nullptr;
  }
  static Node* previous(Node* S) noexcept {
    if (S->FLeft != nullptr) return last(S->FLeft);
    for (Node* cur = S; cur->Parent != nullptr; cur = cur->Parent) {
      if (cur->Parent->FRight == cur) return cur->Parent;
    }
    return nullptr;
  }

  static Node* remove(Node* S) noexcept {
    Node* m = nullptr;
    if (S->Size != 1) {
      if (size(S->FLeft) > size(S->FRight) && S->FLeft != nullptr) {
        // The last node of the left subtree; its left child takes its place.
        Node* above = S;
        m = S->FLeft;
        while (m->FRight != nullptr) {
          m->Size = rtl::WrapSub(m->Size, 1);
          above = m;
          m = m->FRight;
        }
        if (above == S) {
          set_left(S, m->FLeft);
        } else {
          set_right(above, m->FLeft);
        }
      } else if (S->FRight != nullptr) {
        // The first node of the right subtree; its right child takes its place.
        Node* above = S;
        m = S->FRight;
        while (m->FLeft != nullptr) {
          m->Size = rtl::WrapSub(m->Size, 1);
          above = m;
          m = m->FLeft;
        }
        if (above == S) {
          set_right(S, m->FRight);
        } else {
          set_left(above, m->FRight);
        }
      }
    }
    Node* const p = S->Parent;
    if (m != nullptr) {
      set_parent(m, p);
      set_left(m, S->FLeft);
      set_right(m, S->FRight);
      m->Size = rtl::WrapSub(S->Size, 1);
    }
    if (p != nullptr) {
      if (p->FLeft == S) {
        p->FLeft = m;
      } else {
        p->FRight = m;
      }
      for (Node* a = p; a != nullptr; a = a->Parent) a->Size = rtl::WrapSub(a->Size, 1);
    }
    S->Size = 1;
    S->FLeft = nullptr;
    S->FRight = nullptr;
    // S keeps naming its former parent, which the caller may free.
    S->FParentStale = p != nullptr;
    return m;
  }

  /// Deletes the subtrees below ATop in the order of the recursive walk
  /// (per node: APre, left subtree, right subtree, APost, delete), leaving
  /// ATop itself to the caller. The walk keeps its stack in the nodes it
  /// is about to free: a child's Parent names the node below it on the
  /// stack, and a child link is cleared once its subtree is entered.
  /// Nodes that AInline rejects are handed to ADelegate, which frees their
  /// whole subtree.
  template <class Inline, class Pre, class Post, class Delegate>
  static void destroy_below(Node* ATop, Inline AInline, Pre APre, Post APost,
                            Delegate ADelegate) {
    Node* cur = ATop;
    for (;;) {
      Node* child = cur->FLeft;
      if (child != nullptr) {
        cur->FLeft = nullptr;
      } else if ((child = cur->FRight) != nullptr) {
        cur->FRight = nullptr;
      }
      if (child != nullptr) {
        if (!AInline(child)) {
          ADelegate(child);
          continue;
        }
        APre(child);
        child->Parent = cur;
        cur = child;
        continue;
      }
      if (cur == ATop) return;
      Node* const below = cur->Parent;
      APost(cur);
      delete cur;
      cur = below;
    }
  }
};

}  // namespace qorvan::trees_internal

#endif
