#ifndef QORVAN_TREES_FHEAP_HPP
#define QORVAN_TREES_FHEAP_HPP

#include <cstdint>
#include <memory>

#include "qorvan/export.h"
#include "qorvan/rtl/List.hpp"
#include "qorvan/rtl/Object.hpp"

namespace qorvan::trees_internal {
struct FHeapOps;      // the heap's internal steps (in the library only)
struct FHeapInspect;  // read access to the links, for invariant checks in tests
}  // namespace qorvan::trees_internal

namespace qorvan::TreeAlgorithm {

class TFHeap;

/// Node of a Fibonacci heap: a double key (smaller is served first) and a
/// content pointer the library never reads or frees. A node is the
/// caller's until it is inserted into a TFHeap, which then owns it until it
/// leaves the heap again. Nodes are allocated with `new`.
///
/// A node that leaves a heap (ExtractMinNode, DeleteOneNode) has its link
/// fields reset: it is a lone node again, may be freed with `delete`, with
/// DestroyAll (which then frees that node only), or be inserted again.
class QORVAN_API TTarjanNode : public rtl::TObject {
 public:
  /// A lone node with the given key and no content.
  explicit TTarjanNode(double Key) noexcept : FKey(Key) {}
  /// A lone node with the given key and content.
  TTarjanNode(double Key, void* AContent) noexcept : FContent(AContent), FKey(Key) {}
  /// Frees this node only.
  ~TTarjanNode() override;
  TTarjanNode(const TTarjanNode&) = delete;
  TTarjanNode& operator=(const TTarjanNode&) = delete;

  /// The key.
  [[nodiscard]] double Key() const noexcept { return FKey; }
  /// The content pointer, as given.
  [[nodiscard]] void* Content() const noexcept { return FContent; }

  /// Frees this node, every node of its sibling ring and all their
  /// descendants (for a node in a heap: that whole ring of trees). On a lone
  /// node (never inserted, or removed) it frees that node only. Iterative:
  /// no stack growth with the size or depth of the trees.
  void DestroyAll() noexcept;

 private:
  void* FContent = nullptr;
  double FKey;
  TTarjanNode* FParent = nullptr;
  TTarjanNode* FOneChild = nullptr;
  TTarjanNode* FLeft = nullptr;
  TTarjanNode* FSibling = nullptr;
  std::int32_t FDegree = 0;
  bool FMark = false;

  friend class TFHeap;
  friend struct trees_internal::FHeapOps;
  friend struct trees_internal::FHeapInspect;
};

/// A list of nodes; TFHeap's degree table during consolidation.
class QORVAN_API TTarjanNodes : public rtl::TList<TTarjanNode*> {
 public:
  /// An empty list with Count null entries appended (none when Count <= 0).
  explicit TTarjanNodes(std::int32_t Count);
  ~TTarjanNodes() override;
};

/// Fibonacci heap: a min-priority queue of TTarjanNode over double keys.
/// Insert and Union are O(1); ExtractMinNode is amortised O(log n);
/// DecreaseKey is amortised O(1) (cuts along marked ancestors only). Equal
/// keys come out in an order fixed by the consolidation (three equal keys
/// inserted A, B, C come out A, B, C; seven A..G come out A, F, G, B, C, D,
/// E). The heap owns the nodes inserted into it and frees those still in it
/// on Clear and destruction. Not copyable; one thread at a time.
///
/// A node is "in no heap" when it was never inserted or has left its heap;
/// the operations below define what they do with such a node. A node that
/// lies in another heap must not be passed (this cannot be detected).
class QORVAN_API TFHeap : public rtl::TObject {
 public:
  /// An empty heap.
  TFHeap() noexcept = default;
  /// Frees every node still in the heap (not their contents).
  ~TFHeap() override;
  TFHeap(const TFHeap&) = delete;
  TFHeap& operator=(const TFHeap&) = delete;

  /// A root with the smallest key, or null when the heap is empty.
  [[nodiscard]] TTarjanNode* MinNode() noexcept { return FMinRoot; }
  /// As above, on a const heap.
  [[nodiscard]] const TTarjanNode* MinNode() const noexcept { return FMinRoot; }
  /// Number of nodes in the heap.
  [[nodiscard]] std::int32_t Count() const noexcept { return FCount; }

  /// Adds a node that is in no heap to the root list; the heap takes
  /// ownership. It becomes MinNode only when its key is strictly smaller
  /// (ties keep the current minimum). A null node, or one already in a heap,
  /// is ignored.
  virtual void InsertOneNode(TTarjanNode* ANode);

  /// Removes a node with the smallest key and hands it back to the caller,
  /// or returns null when the heap is empty. The node comes back lone (link
  /// fields reset), its key and content unchanged.
  [[nodiscard]] std::unique_ptr<TTarjanNode> ExtractMinNode();

  /// Lowers ANode's key to NewKey (an equal key is accepted and moves
  /// nothing), cutting the node from its parent when the parent's key is
  /// now strictly greater, with cascading cuts of marked ancestors. Raises
  /// rtl::Exception "NewKey is not decreased" when NewKey is greater than
  /// the key, before any change. For a node in no heap only the key
  /// changes; a null node is ignored.
  void DecreaseKey(TTarjanNode* ANode, double NewKey);

  /// Removes ANode from the heap without freeing it: its key is lowered to
  /// the lowest finite double (-1.7976931348623157e308) as by DecreaseKey,
  /// which raises for a key of negative infinity, and the node is then
  /// extracted; the caller keeps and frees it. ANode itself is removed even
  /// when other keys are equal to or below that value (or NaN). For a node
  /// in no heap only the key changes; a null node is ignored.
  virtual void DeleteOneNode(TTarjanNode* ANode);

  /// Moves every node of AHeap into this heap: AHeap's ring of roots is
  /// spliced in right after this heap's minimum, whose place AHeap's
  /// minimum takes only when strictly smaller. AHeap is left empty. Uniting
  /// a heap with itself, or with an empty heap, changes nothing.
  void Union(TFHeap& AHeap) noexcept;

  /// Frees every node in the heap (not their contents) and empties it.
  void Clear() noexcept;

 private:
  TTarjanNode* FMinRoot = nullptr;
  std::int32_t FCount = 0;

  friend struct trees_internal::FHeapOps;
  friend struct trees_internal::FHeapInspect;
};

}  // namespace qorvan::TreeAlgorithm

#endif
