// Every allocation of the tree and heap operations made to fail in turn:
// the call raises std::bad_alloc and the tree is as before (every node's
// links and Size), nothing leaks, and the call repeated without the failure
// gives the reference tree. Inserts into trees of up to 64 levels, and the
// heap's operations, allocate nothing at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

#include "qorvan/TreeAlgorithm.hpp"
#include "support/AllocFault.hpp"

namespace {

using qorvan::TreeAlgorithm::TFHeap;
using qorvan::TreeAlgorithm::TSBTree;
using qorvan::TreeAlgorithm::TSBTreeFloatKey;
using qorvan::TreeAlgorithm::TSBTreeIntKey;
using qorvan::TreeAlgorithm::TTarjanNode;
using qorvan::test_support::AllocFault;
using qorvan::test_support::SweepAllocations;

// A tree's shape: per node in order, its key, Size, the keys of its
// children and parent (-1 for none), and which node is the root.
using Shape = std::vector<std::tuple<double, std::int32_t, double, double, double>>;

template <class N>
double key_of(const N* ANode) {
  if (ANode == nullptr) return -1;
  if constexpr (std::is_same_v<N, TSBTreeFloatKey>) {
    return ANode->Key();
  } else {
    return static_cast<double>(static_cast<const TSBTreeIntKey*>(ANode)->Key());
  }
}

template <class N>
void shape_of(const N* ANode, Shape& AOut) {
  // Explicit stack: the chains below are deeper than a test should recurse.
  std::vector<const N*> pending = {ANode};
  while (!pending.empty()) {
    const N* const n = pending.back();
    pending.pop_back();
    if (n == nullptr) continue;
    AOut.emplace_back(key_of(n), n->Size, key_of(n->LeftChild()), key_of(n->RightChild()),
                      key_of(n->Parent));
    pending.push_back(static_cast<const N*>(n->RightChild()));
    pending.push_back(static_cast<const N*>(n->LeftChild()));
  }
}

template <class N>
Shape shape(const N* ARoot) {
  Shape out;
  shape_of(ARoot, out);
  return out;
}

template <class N>
std::unique_ptr<N> make_node(std::int64_t AKey) {
  if constexpr (std::is_same_v<N, TSBTreeFloatKey>) {
    return std::make_unique<N>(static_cast<double>(AKey), nullptr);
  } else {
    return std::make_unique<N>(AKey, nullptr);
  }
}

// Builds the tree of AKeys by Insert, in order; returns the root.
template <class N>
N* build(const std::vector<std::int64_t>& AKeys) {
  N* root = nullptr;
  for (const std::int64_t k : AKeys) root = make_node<N>(k).release()->Insert(root);
  return root;
}

// A chain of ACount nodes hand-built through the setters, each the right
// child of the one before (keys descending: an Insert goes right while its
// key is not greater), with correct sizes.
template <class N>
N* right_chain(std::int32_t ACount) {
  std::vector<N*> nodes;
  for (std::int32_t i = 0; i < ACount; ++i) nodes.push_back(make_node<N>(1000 - i).release());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i + 1 < nodes.size()) nodes[i]->SetRightChild(nodes[i + 1]);
    nodes[i]->Size = ACount - static_cast<std::int32_t>(i);
  }
  return nodes[0];
}

template <class N, class Make>
void sweep_insert(Make AMake, std::int64_t AKey, bool AAllocates) {
  // The reference: the same insert, nothing failing.
  N* ref_root = AMake();
  ref_root = make_node<N>(AKey).release()->Insert(ref_root);
  const Shape ref = shape(ref_root);
  ref_root->DestroyAll(false);
  const std::int64_t points = SweepAllocations([&](AllocFault& fault) {
    N* root = AMake();
    const Shape before = shape(root);
    std::unique_ptr<N> node = make_node<N>(AKey);
    N* result = nullptr;
    if (fault.Run([&] { result = node->Insert(root); })) {
      static_cast<void>(node.release());
    } else {
      EXPECT_EQ(shape(root), before);
      EXPECT_EQ(node->Size, 1);
      EXPECT_EQ(node->Parent, nullptr);
      result = node.release()->Insert(root);  // the retry is accepted
    }
    EXPECT_EQ(shape(result), ref);
    result->DestroyAll(false);
  });
  if (AAllocates) {
    EXPECT_GT(points, 0);
  } else {
    EXPECT_EQ(points, 0);
  }
}

// Keys 1..6 ascending, then 7: the insert rotates.
std::vector<std::int64_t> ascending(std::int64_t ACount) {
  std::vector<std::int64_t> keys;
  for (std::int64_t k = 1; k <= ACount; ++k) keys.push_back(k);
  return keys;
}

TEST(TreesAllocSweep, FloatKeyInsertThatRotates) {
  sweep_insert<TSBTreeFloatKey>([] { return build<TSBTreeFloatKey>(ascending(6)); }, 7, false);
  // A larger tree whose insert rotates more than once on the way up.
  sweep_insert<TSBTreeFloatKey>([] { return build<TSBTreeFloatKey>(ascending(200)); }, 201,
                                false);
}

TEST(TreesAllocSweep, IntKeyInsertThatRotates) {
  sweep_insert<TSBTreeIntKey>(
      [] { return build<TSBTreeIntKey>(ascending(6)); }, 7, false);
  sweep_insert<TSBTreeIntKey>(
      [] { return build<TSBTreeIntKey>(ascending(200)); }, 201, false);
}

TEST(TreesAllocSweep, InsertIntoTreesDeeperThan64) {
  // Keys that go to the bottom of the chain (a smaller key goes right) and
  // one that stops halfway.
  for (const std::int64_t key : {1, 950}) {
    SCOPED_TRACE(key);
    sweep_insert<TSBTreeIntKey>(
        [] { return right_chain<TSBTreeIntKey>(100); }, key, key == 1);
    sweep_insert<TSBTreeFloatKey>([] { return right_chain<TSBTreeFloatKey>(100); }, key,
                                  key == 1);
  }
}

TEST(TreesAllocSweep, HeapOperationsAllocateNothing) {
  const auto run = [] {
    TFHeap heap;
    std::vector<TTarjanNode*> nodes;
    for (int i = 0; i < 300; ++i) {
      nodes.push_back(new TTarjanNode(static_cast<double>((i * 37) % 101), nullptr));
      heap.InsertOneNode(nodes.back());
    }
    std::vector<double> keys;
    // Keys 0 to 3 leave first; the nodes changed below hold 59 and 25.
    for (int i = 0; i < 10; ++i) keys.push_back(heap.ExtractMinNode()->Key());
    heap.DecreaseKey(nodes[250], -5.0);
    heap.DeleteOneNode(nodes[260]);
    delete nodes[260];
    TFHeap other;
    other.InsertOneNode(new TTarjanNode(-7.0, nullptr));
    heap.Union(other);
    while (heap.Count() > 0) keys.push_back(heap.ExtractMinNode()->Key());
    return keys;
  };
  const std::vector<double> ref = run();
  EXPECT_EQ(SweepAllocations([&](AllocFault& fault) {
              std::vector<double> got;
              // Only the heap's own work runs under the fault: the nodes
              // and the key list are made with nothing failing.
              TFHeap heap;
              std::vector<TTarjanNode*> nodes;
              for (int i = 0; i < 300; ++i) {
                nodes.push_back(new TTarjanNode(static_cast<double>((i * 37) % 101), nullptr));
              }
              auto extra = std::make_unique<TTarjanNode>(-7.0, nullptr);
              got.reserve(400);
              EXPECT_TRUE(fault.Run([&] {
                for (TTarjanNode* n : nodes) heap.InsertOneNode(n);
                for (int i = 0; i < 10; ++i) got.push_back(heap.ExtractMinNode()->Key());
                heap.DecreaseKey(nodes[250], -5.0);
                heap.DeleteOneNode(nodes[260]);
                delete nodes[260];
                TFHeap other;
                other.InsertOneNode(extra.release());
                heap.Union(other);
                while (heap.Count() > 0) got.push_back(heap.ExtractMinNode()->Key());
              }));
              EXPECT_EQ(got, ref);
            }),
            0);
}

}  // namespace
