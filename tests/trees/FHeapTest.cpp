/*
 * Drives a Fibonacci heap through fixed cases and long random runs, checking both what it hands
 * out and the shape of its internal links. A friend-style inspector exposes the links, and one
 * structural walk over every ring of siblings is reused after most operations. Random runs keep a
 * second structure in step: an ordered set that predicts the smallest key, or a plain reference
 * heap whose links must match node for node. Ownership runs through every test: a node belongs to
 * the heap once inserted, and to the caller again after it is extracted or deleted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qorvan/TreeAlgorithm.hpp"

using qorvan::TreeAlgorithm::TFHeap;
using qorvan::TreeAlgorithm::TTarjanNode;
using qorvan::TreeAlgorithm::TTarjanNodes;
namespace rtl = qorvan::rtl;

// Read access to the heap's links, for structure checks.
struct qorvan::trees_internal::FHeapInspect {
  static const TTarjanNode* Parent(const TTarjanNode* ANode) { return ANode->FParent; }
  // Gives one node of the child ring. The other children are reached from it through Next, and a
  // node without children gives null.
  static const TTarjanNode* Child(const TTarjanNode* ANode) { return ANode->FOneChild; }
  static const TTarjanNode* Next(const TTarjanNode* ANode) { return ANode->FSibling; }
  static const TTarjanNode* Prev(const TTarjanNode* ANode) { return ANode->FLeft; }
  static std::int32_t Degree(const TTarjanNode* ANode) { return ANode->FDegree; }
  static bool Mark(const TTarjanNode* ANode) { return ANode->FMark; }
};

namespace {

using In = qorvan::trees_internal::FHeapInspect;
// The key DeleteOneNode leaves on a node. It is finite, so negative infinity still sorts below it,
// which several delete cases depend on.
constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Rings closed both ways, parents and degrees right, roots unmarked and
// unparented, heap order (ignoring NaN), MinNode a smallest root, node count
// equal to Count.
::testing::AssertionResult well_formed(const TFHeap& AHeap, bool AOrdered = true) {
  // Pass AOrdered as false when NaN keys may be replaced by numbers. A child of -1 may sit under a
  // NaN parent, and lowering that parent to 0 then leaves -1 below 0, so order can't be promised
  // although the links are still right.
  const TTarjanNode* min = AHeap.MinNode();
  if (min == nullptr) {
    return AHeap.Count() == 0 ? ::testing::AssertionSuccess()
                              : ::testing::AssertionFailure() << "empty with Count " << AHeap.Count();
  }
  std::int64_t nodes = 0;
  struct Ring { const TTarjanNode* first; const TTarjanNode* parent; };
  // Work list of rings still to visit, each with the parent all its nodes must name. An explicit
  // list keeps deep trees off the call stack.
  std::vector<Ring> todo{{min, nullptr}};
  while (!todo.empty()) {
    const Ring ring = todo.back();
    todo.pop_back();
    std::int32_t length = 0;
    const TTarjanNode* n = ring.first;
    do {
      ++nodes;
      ++length;
      // Tested at each node all the way round, this proves that the backward links mirror the
      // forward ones.
      if (In::Prev(In::Next(n)) != n) return ::testing::AssertionFailure() << "ring not closed";
      if (In::Parent(n) != ring.parent) return ::testing::AssertionFailure() << "wrong parent";
      if (ring.parent == nullptr) {
        if (In::Mark(n)) return ::testing::AssertionFailure() << "marked root";
        // A comparison with NaN is false, so NaN keys pass here and in the heap order check below.
        if (AOrdered && n->Key() < min->Key()) return ::testing::AssertionFailure() << "min not smallest";
      } else if (AOrdered && n->Key() < ring.parent->Key()) {
        return ::testing::AssertionFailure() << "heap order broken";
      }
      std::int32_t children = 0;
      if (const TTarjanNode* c = In::Child(n)) {
        todo.push_back({c, n});
        const TTarjanNode* k = c;
        do { ++children; k = In::Next(k); } while (k != c);
      }
      if (children != In::Degree(n)) return ::testing::AssertionFailure() << "degree wrong";
      n = In::Next(n);
      // Stops a walk that has entered a loop not containing the first node, which would otherwise
      // never end.
      if (length > 1'000'000) return ::testing::AssertionFailure() << "ring does not close";
    } while (n != ring.first);
  }
  // Catches nodes that were dropped from the links but are still counted, and the reverse.
  if (nodes != AHeap.Count()) {
    return ::testing::AssertionFailure() << nodes << " nodes, Count " << AHeap.Count();
  }
  return ::testing::AssertionSuccess();
}

// The heap owns the new node, so the returned pointer is only borrowed until the node is extracted
// or deleted. The id is stored as the content pointer's value and is not an address: nothing may
// dereference or free it.
TTarjanNode* put(TFHeap& AHeap, double AKey, int AId = 0) {
  auto* n = new TTarjanNode(AKey, reinterpret_cast<void*>(static_cast<std::intptr_t>(AId)));
  AHeap.InsertOneNode(n);
  return n;
}
int id_of(const TTarjanNode* ANode) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(ANode->Content()));
}

TEST(FHeap, InsertAndExtract) {
  TFHeap heap;
  put(heap, 5);
  put(heap, 3);
  put(heap, 8);
  EXPECT_EQ(heap.MinNode()->Key(), 3);
  EXPECT_EQ(heap.Count(), 3);
  std::unique_ptr<TTarjanNode> n = heap.ExtractMinNode();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Key(), 3);
  EXPECT_EQ(heap.MinNode()->Key(), 5);
  EXPECT_EQ(heap.Count(), 2);
  EXPECT_TRUE(well_formed(heap));
}

TEST(FHeap, EmptyHeap) {
  TFHeap heap;
  EXPECT_EQ(heap.ExtractMinNode(), nullptr);
  EXPECT_EQ(heap.Count(), 0);
  EXPECT_EQ(heap.MinNode(), nullptr);
  heap.Clear();
  EXPECT_EQ(heap.Count(), 0);
}

// With equal keys the earlier root stays the parent. For seven nodes, taking A leaves B to G: C
// goes under B, E under D, D under B, and G under F. The roots are put back by rising degree, F
// (1) before B (2), so F is the next minimum. Taking F frees G, whose degree 0 puts it ahead of B,
// and B then releases C and D, with E under D. That gives AFGBCDE.
TEST(FHeap, EqualKeysComeOutInTheDerivedOrder) {
  struct Case { int Count; const char* Want; };
  for (const Case c : {Case{3, "ABC"}, Case{7, "AFGBCDE"}, Case{1, "A"}}) {
    TFHeap heap;
    for (int i = 0; i < c.Count; ++i) put(heap, 1.0, 'A' + i);
    std::string got;
    while (auto n = heap.ExtractMinNode()) {
      got += static_cast<char>(id_of(n.get()));
      EXPECT_TRUE(well_formed(heap));
    }
    EXPECT_EQ(got, c.Want);
  }
}

TEST(FHeap, DecreaseKeyRules) {
  TFHeap heap;
  TTarjanNode* five = put(heap, 5);
  put(heap, 7);
  // Caught by hand instead of with EXPECT_THROW so that the message can be compared as well. The
  // key must still be 5 afterwards, so the refusal has to come before the key is written.
  try {
    heap.DecreaseKey(five, 6);
    FAIL() << "no exception";
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.what(), qorvan::messages::NewKeyNotDecreased);
    EXPECT_STREQ(e.what(), "NewKey is not decreased");
  }
  EXPECT_EQ(five->Key(), 5);
  heap.DecreaseKey(five, 5);
  EXPECT_EQ(five->Key(), 5);
  EXPECT_EQ(heap.MinNode(), five);
  EXPECT_TRUE(well_formed(heap));
}

// Builds, through one consolidation, R(2) over B(3) over A(6) over a1(7),
// with b2(4) a second child of B and R's other children 10 and 11 (over 12).
struct Cascade : ::testing::Test {
  TFHeap heap;
  TTarjanNode *r, *b, *a, *a1, *b2;
  // The insertion order fixes the shape. After 0 leaves, the walk meets 2, 10, 11, 12, 3, 4, 6, 7
  // and joins equal degrees: 10 under 2, 12 under 11, 11 under 2, 4 under 3, 7 under 6, 6 under 3,
  // and finally 3 under 2. Reordering the inserts would break the parent checks below.
  void SetUp() override {
    put(heap, 0);  // extracted to trigger the consolidation
    r = put(heap, 2);
    put(heap, 10);
    put(heap, 11);
    put(heap, 12);
    b = put(heap, 3);
    b2 = put(heap, 4);
    a = put(heap, 6);
    a1 = put(heap, 7);
    ASSERT_EQ(heap.ExtractMinNode()->Key(), 0);
    ASSERT_EQ(In::Parent(a1), a);
    ASSERT_EQ(In::Parent(a), b);
    ASSERT_EQ(In::Parent(b2), b);
    ASSERT_EQ(In::Parent(b), r);
    ASSERT_EQ(heap.MinNode(), r);
  }
};

TEST_F(Cascade, DecreaseWithinTheParentStaysAChild) {
  heap.DecreaseKey(a1, 6.5);
  EXPECT_EQ(In::Parent(a1), a);
  heap.DecreaseKey(a1, 6);  // equal to the parent's: still no cut
  EXPECT_EQ(In::Parent(a1), a);
  heap.DecreaseKey(b2, -1);  // below the minimum
  EXPECT_EQ(heap.MinNode(), b2);
  EXPECT_EQ(In::Parent(b2), nullptr);
  EXPECT_TRUE(well_formed(heap));
}

// A node that loses a child is marked, and losing a second one cuts it too. Cutting a1 marks a,
// and cutting b2 marks b. Lowering a to 0.5 cuts it from b, whose mark then sends b to the roots
// as well. The climb stops at r, which is a root and so stays unmarked.
TEST_F(Cascade, CascadingCut) {
  heap.DecreaseKey(a1, 5);
  EXPECT_EQ(In::Parent(a1), nullptr);
  EXPECT_TRUE(In::Mark(a));
  heap.DecreaseKey(b2, 2.5);
  EXPECT_EQ(In::Parent(b2), nullptr);
  EXPECT_TRUE(In::Mark(b));
  heap.DecreaseKey(a, 0.5);
  EXPECT_EQ(In::Parent(a), nullptr);
  EXPECT_EQ(In::Parent(b), nullptr);
  EXPECT_FALSE(In::Mark(a));
  EXPECT_FALSE(In::Mark(b));
  EXPECT_FALSE(In::Mark(r));
  EXPECT_EQ(heap.MinNode(), a);
  // Nine nodes were inserted and the 0 was extracted during setup.
  EXPECT_EQ(heap.Count(), 8);
  EXPECT_TRUE(well_formed(heap));
  std::vector<double> order;
  while (auto n = heap.ExtractMinNode()) order.push_back(n->Key());
  EXPECT_EQ(order, (std::vector<double>{0.5, 2, 2.5, 3, 5, 10, 11, 12}));
}

TEST(FHeap, Union) {
  TFHeap first, second;
  put(first, 3);
  put(first, 7);
  put(second, 1);
  put(second, 9);
  // The nodes move rather than being copied. The second heap must end up empty, or both
  // destructors would free the same nodes.
  first.Union(second);
  EXPECT_EQ(first.Count(), 4);
  EXPECT_EQ(first.MinNode()->Key(), 1);
  EXPECT_EQ(second.Count(), 0);
  EXPECT_EQ(second.MinNode(), nullptr);
  EXPECT_TRUE(well_formed(first));
  // The ring: this minimum (3), the other minimum (1) and its ring (9), then
  // the former next root (7).
  const TTarjanNode* m = first.MinNode();
  EXPECT_EQ(In::Next(m)->Key(), 9);
  EXPECT_EQ(In::Next(In::Next(m))->Key(), 7);
  EXPECT_EQ(In::Next(In::Next(In::Next(m)))->Key(), 3);

  first.Union(first);  // with itself: nothing
  first.Union(second);  // with an empty heap: nothing
  EXPECT_EQ(first.Count(), 4);
  second.Union(first);  // into an empty heap
  EXPECT_EQ(second.Count(), 4);
  EXPECT_EQ(second.MinNode()->Key(), 1);
  EXPECT_EQ(first.Count(), 0);
  EXPECT_TRUE(well_formed(second));
}

TEST(FHeap, DeleteOneNode) {
  TFHeap heap;
  put(heap, 0);
  TTarjanNode* n = put(heap, 4);
  put(heap, 2);
  put(heap, 6);
  // Consolidates the roots 4, 2, 6, which puts 4 under 2, so the deletion below has to cut a child
  // rather than remove a root.
  static_cast<void>(heap.ExtractMinNode());
  heap.DeleteOneNode(n);
  EXPECT_EQ(heap.Count(), 2);
  EXPECT_EQ(n->Key(), -1.7976931348623157e308);
  EXPECT_TRUE(well_formed(heap));
  delete n;  // still the caller's to free
  EXPECT_EQ(heap.ExtractMinNode()->Key(), 2);
  EXPECT_EQ(heap.ExtractMinNode()->Key(), 6);

  // Deleting lowers the key to the lowest finite double, which would be an increase from negative
  // infinity, so it throws. The node stays in the heap, which still frees it.
  TTarjanNode* inf = put(heap, -kInf);
  EXPECT_THROW(heap.DeleteOneNode(inf), rtl::Exception);
  EXPECT_EQ(heap.Count(), 1);
}

TEST(FHeap, DeleteOneNodeRemovesThatNodeEvenBesideLowerKeys) {
  {  // another root at negative infinity would be the minimum
    TFHeap heap;
    TTarjanNode* low = put(heap, -kInf);
    TTarjanNode* n = put(heap, 5);
    heap.DeleteOneNode(n);
    EXPECT_EQ(heap.Count(), 1);
    EXPECT_EQ(heap.MinNode(), low);
    EXPECT_TRUE(well_formed(heap));
    delete n;
  }
  {  // a parent at the lowest finite double would keep the node as a child
    TFHeap heap;
    put(heap, -kInf);
    TTarjanNode* p = put(heap, kLowest);
    TTarjanNode* c = put(heap, 1);
    // Links c under p, since p has the smaller key. Lowering c then only equals p's key, and an
    // equal key does not cause a cut.
    static_cast<void>(heap.ExtractMinNode());
    ASSERT_EQ(In::Parent(c), p);
    heap.DeleteOneNode(c);
    EXPECT_EQ(heap.Count(), 1);
    EXPECT_EQ(heap.MinNode(), p);
    EXPECT_TRUE(well_formed(heap));
    delete c;
  }
}

TEST(FHeap, NodesInNoHeapAndNullArguments) {
  TFHeap heap;
  put(heap, 1);
  // A node never inserted: only its key changes.
  TTarjanNode loose(5);
  // This node lives on the stack, so the heap must not link it in or take ownership of it.
  heap.DecreaseKey(&loose, 0);
  EXPECT_EQ(loose.Key(), 0);
  EXPECT_EQ(heap.MinNode()->Key(), 1);
  heap.DeleteOneNode(&loose);
  EXPECT_EQ(loose.Key(), kLowest);
  EXPECT_EQ(heap.Count(), 1);
  // The deletion above left the key at the lowest double, so 3 counts as an increase even for a
  // node outside the heap.
  EXPECT_THROW(heap.DecreaseKey(&loose, 3), rtl::Exception);
  // Null arguments are ignored.
  heap.InsertOneNode(nullptr);
  heap.DecreaseKey(nullptr, 0);
  heap.DeleteOneNode(nullptr);
  EXPECT_EQ(heap.Count(), 1);
  // A node already in the heap is not inserted twice.
  TTarjanNode* n = put(heap, 2);
  heap.InsertOneNode(n);
  EXPECT_EQ(heap.Count(), 2);
  EXPECT_TRUE(well_formed(heap));
  // DestroyAll on a lone node frees that node only.
  (new TTarjanNode(9))->DestroyAll();
}

TEST(FHeap, RemovedNodesComeBackLone) {
  TFHeap heap;
  for (int k = 0; k < 10; ++k) put(heap, k);
  // The ten nodes are all still roots here, so the first one taken had ring neighbours but no
  // children. Its sibling links are what must be cleared before it can be inserted again.
  std::unique_ptr<TTarjanNode> first = heap.ExtractMinNode();
  ASSERT_EQ(first->Key(), 0);
  EXPECT_EQ(In::Child(first.get()), nullptr);
  EXPECT_EQ(In::Next(first.get()), nullptr);
  EXPECT_EQ(In::Prev(first.get()), nullptr);
  EXPECT_EQ(In::Degree(first.get()), 0);
  // It can go in again, and DestroyAll on a removed node frees it alone.
  heap.InsertOneNode(first.release());
  EXPECT_EQ(heap.Count(), 10);
  EXPECT_TRUE(well_formed(heap));
  TTarjanNode* six = nullptr;
  std::vector<double> keys;
  while (auto n = heap.ExtractMinNode()) {
    keys.push_back(n->Key());
    // Releasing the node stops the unique_ptr from freeing it at the end of the pass, so
    // DestroyAll can be tried on it after the heap is empty.
    if (n->Key() == 6) six = n.release();
  }
  EXPECT_EQ(keys, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  six->DestroyAll();
}

TEST(TTarjanNodes, Create) {
  TTarjanNodes three(3);
  EXPECT_EQ(three.Count(), 3);
  for (TTarjanNode* n : three) EXPECT_EQ(n, nullptr);
  EXPECT_EQ(TTarjanNodes(1).Count(), 1);
  EXPECT_EQ(TTarjanNodes(0).Count(), 0);
  EXPECT_EQ(TTarjanNodes(-4).Count(), 0);
}

// Random inserts, extractions, decreases, deletes and unions against a
// multiset of (key, node); the heap must hand out a smallest key each time
// and stay well formed.
TEST(FHeap, RandomOperationsAgainstAModel) {
  // A fixed seed makes every run repeat the same operations, so a failure can be reproduced.
  std::mt19937_64 rng(2024);
  for (int round = 0; round < 6; ++round) {
    TFHeap heap;
    // Ordered by key, then by address. Which of several equal keys comes out is left open, so
    // extraction is checked against the first key and then only for membership.
    std::set<std::pair<double, TTarjanNode*>> model;
    auto key = [&rng, round] {
      // Round 0 and 1: few distinct keys, so many ties.
      return round < 2 ? static_cast<double>(rng() % 5) : static_cast<double>(rng() % 100000) / 7.0;
    };
    // Returns a copy, so the key and pointer stay usable after the entry is erased. The model must
    // not be empty, because its size is the divisor.
    auto random_member = [&] {
      auto it = model.begin();
      std::advance(it, static_cast<std::ptrdiff_t>(rng() % model.size()));
      return *it;
    };
    for (int step = 0; step < 3000; ++step) {
      const unsigned op = static_cast<unsigned>(rng() % 10);
      if (op < 4 || model.empty()) {
        TTarjanNode* n = put(heap, key());
        model.insert({n->Key(), n});
      } else if (op < 6) {
        std::unique_ptr<TTarjanNode> n = heap.ExtractMinNode();
        ASSERT_NE(n, nullptr);
        ASSERT_EQ(n->Key(), model.begin()->first);
        ASSERT_EQ(model.erase({n->Key(), n.get()}), 1u);
      } else if (op < 8) {
        auto [k, n] = random_member();
        const double lower = k - static_cast<double>(rng() % 4);
        // The key is part of the set's ordering, so the old entry is erased and a new one inserted
        // instead of being changed in place. A step of zero is possible and tests an unchanged
        // key.
        model.erase({k, n});
        heap.DecreaseKey(n, lower);
        model.insert({lower, n});
      } else if (op < 9) {
        auto [k, n] = random_member();
        model.erase({k, n});
        heap.DeleteOneNode(n);
        delete n;
      } else {
        TFHeap other;
        for (unsigned i = static_cast<unsigned>(rng() % 6); i > 0; --i) {
          TTarjanNode* n = put(other, key());
          // Entered in the model before the union, which is sound because the next comparison runs
          // only once the nodes have moved. Zero nodes is a valid draw and tests a union with an
          // empty heap.
          model.insert({n->Key(), n});
        }
        heap.Union(other);
        ASSERT_EQ(other.Count(), 0);
      }
      ASSERT_EQ(heap.Count(), static_cast<std::int32_t>(model.size()));
      if (step % 10 == 0) {
        ASSERT_TRUE(well_formed(heap));
      }
    }
    // Whatever is left is freed by the destructor (checked by the leak checker).
  }
}

TEST(FHeap, NaNKeysKeepTheStructureSound) {
  std::mt19937_64 rng(5);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TFHeap heap;
  // A plain list rather than an ordered set, since NaN would break the set's ordering. Only
  // membership and counts are compared, not which key comes out.
  std::vector<TTarjanNode*> in;
  for (int step = 0; step < 2000; ++step) {
    const unsigned op = static_cast<unsigned>(rng() % 6);
    if (op < 2 || in.empty()) {
      in.push_back(put(heap, rng() % 4 == 0 ? nan : static_cast<double>(rng() % 50)));
    } else if (op == 2) {
      std::unique_ptr<TTarjanNode> n = heap.ExtractMinNode();
      std::erase(in, n.get());
    } else if (op == 3) {
      TTarjanNode* n = in[rng() % in.size()];
      heap.DecreaseKey(n, rng() % 2 ? nan : (std::isnan(n->Key()) ? 0.0 : n->Key() - 1));
    } else if (op == 4) {
      TTarjanNode* n = in[rng() % in.size()];
      heap.DeleteOneNode(n);
      std::erase(in, n);
      delete n;
    } else {
      std::unique_ptr<TTarjanNode> n = heap.ExtractMinNode();
      std::erase(in, n.get());
    }
    ASSERT_EQ(heap.Count(), static_cast<std::int32_t>(in.size()));
    if (step % 20 == 0) {
      ASSERT_TRUE(well_formed(heap, false));
    }
  }
}

TEST(FHeap, LargeHeapClears) {
  TFHeap heap;
  std::mt19937_64 rng(9);
  for (int i = 0; i < 200'000; ++i) put(heap, static_cast<double>(rng() % 1000));
  // The first extraction joins the flat list of roots into trees, so Clear has to free nested
  // children and not just one long ring.
  for (int i = 0; i < 1000; ++i) static_cast<void>(heap.ExtractMinNode());
  EXPECT_EQ(heap.Count(), 199'000);
  heap.Clear();
  EXPECT_EQ(heap.Count(), 0);
  EXPECT_EQ(heap.MinNode(), nullptr);
  put(heap, 1);
  EXPECT_EQ(heap.Count(), 1);
}

}  // namespace

// A plain reference heap that follows the designed steps literally (children
// added one by one, a checked degree table of the designed size, each root
// unlinked as the walk passes it, the root list rebuilt from the table), run
// side by side with TFHeap: after every operation every node's links, degree,
// mark and key, the minimum and the count must be the same.
namespace {

struct RefNode {
  double key;
  int id;
  RefNode* parent = nullptr;
  RefNode* child = nullptr;
  RefNode* left = nullptr;
  RefNode* right = nullptr;
  std::int32_t degree = 0;
  bool mark = false;
};

// Owns no nodes: the test keeps them in its own vector, so removed nodes remain readable.
struct RefHeap {
  RefNode* min = nullptr;
  std::int32_t count = 0;

  // Places the node just before the minimum, which is the end of the ring as walked from it. The
  // strict comparison lets the earlier of two equal keys remain the minimum. The count is left
  // alone because extraction, cutting and consolidation also use this to move nodes that are
  // already counted.
  void add_root(RefNode* n) {
    if (min == nullptr) {
      n->left = n->right = n;
      min = n;
      return;
    }
    n->left = min->left;
    n->right = min;
    min->left->right = n;
    min->left = n;
    if (n->key < min->key) min = n;
  }
  void insert(RefNode* n) {
    add_root(n);
    ++count;
  }
  // Appends to the end of the child ring, so the child pointer keeps naming the same node. The
  // sibling links of c are overwritten, so a caller walking the roots must have saved its
  // neighbours first.
  static void link(RefNode* c, RefNode* p) {
    if (p->child != nullptr) {
      c->left = p->child->left;
      c->right = p->child;
      p->child->left->right = c;
      p->child->left = c;
    } else {
      c->left = c->right = c;
      p->child = c;
    }
    ++p->degree;
    c->parent = p;
    c->mark = false;
  }
  void consolidate() {
    // Needs a count of at least 1, already reduced by the extraction. For 8 nodes, log 8 / log
    // 1.618 + 1 is about 5.3, giving 5 slots for degrees 0 to 4. The checked access below throws
    // if a degree does not fit.
    const auto size = static_cast<std::size_t>(std::floor(std::log(count) / std::log(1.6180339887) + 1.0));
    std::vector<RefNode*> table(size, nullptr);
    RefNode* w = min;
    for (;;) {
      // Both neighbours are read before any linking overwrites them. Since passed roots are taken
      // out of the ring, prev is the last root, still unvisited, until w is that root itself and
      // the walk ends.
      RefNode* const prev = w->left;
      RefNode* const next = w->right;
      RefNode* x = w;
      auto d = static_cast<std::size_t>(x->degree);
      while (table.at(d) != nullptr) {
        RefNode* y = table[d];
        // On a tie the root already in the table becomes the parent, which decides the shape when
        // keys repeat.
        if (y->key > x->key) {
          link(y, x);
        } else {
          link(x, y);
          x = y;
        }
        table[d] = nullptr;
        ++d;
      }
      table.at(d) = x;
      if (prev == w) break;
      prev->right = next;
      next->left = prev;
      w = next;
    }
    min = nullptr;
    // Roots return by rising degree, so among equal smallest keys the one of lowest degree becomes
    // the minimum.
    for (RefNode* t : table) {
      if (t != nullptr) {
        t->mark = false;
        add_root(t);
      }
    }
  }
  RefNode* extract() {
    RefNode* const z = min;
    if (z == nullptr) return nullptr;
    if (z->child != nullptr) {
      RefNode* c = z->child;
      do {
        // Saved first, because adding c to the roots overwrites its sibling links.
        RefNode* const next = c->right;
        add_root(c);
        c->parent = nullptr;
        c = next;
      } while (c != z->child);
    }
    // Must come before consolidation, which sizes its table from the count.
    --count;
    if (z->left == z) {
      min = nullptr;
    } else {
      z->left->right = z->right;
      z->right->left = z->left;
      // Only a starting point for the walk. Consolidation finds the real minimum.
      min = z->right;
      consolidate();
    }
    return z;
  }
  void cut(RefNode* x, RefNode* p) {
    if (x->right == x) {
      p->child = nullptr;
    } else {
      x->left->right = x->right;
      x->right->left = x->left;
      // The child pointer moves to the next sibling even when x was not the child it named. TFHeap
      // must do the same for the links to match.
      p->child = x->right;
    }
    --p->degree;
    x->parent = nullptr;
    x->mark = false;
    add_root(x);
  }
  // Does not check that k is lower, so the caller must ensure it. After the first cut it climbs:
  // an unmarked parent is marked, unless it is a root, and ends the climb, while a marked one is
  // cut in turn.
  void decrease(RefNode* x, double k) {
    x->key = k;
    RefNode* p = x->parent;
    if (p != nullptr && p->key > k) {
      cut(x, p);
      for (;;) {
        if (!p->mark) {
          if (p->parent != nullptr) p->mark = true;
          break;
        }
        RefNode* const q = p->parent;
        if (q == nullptr) break;
        cut(p, q);
        p = q;
      }
    }
    // Covers a root whose key was lowered in place. A node that was cut has already been compared
    // when it joined the roots.
    if (min->key > x->key) min = x;
  }
  void unite(RefHeap& other) {
    if (other.min == nullptr) return;
    if (min == nullptr) {
      min = other.min;
    } else {
      // Both ring ends are read before the splice overwrites them. The result runs from this
      // minimum through the whole other ring and back to the former next root.
      RefNode* const after = min->right;
      RefNode* const other_last = other.min->left;
      min->right = other.min;
      other.min->left = min;
      other_last->right = after;
      after->left = other_last;
      if (other.min->key < min->key) min = other.min;
    }
    count += other.count;
    other.min = nullptr;
    other.count = 0;
  }
};

// The two heaps hold different objects, so links are compared by id, with -1 standing for null.
int link_id(const TTarjanNode* ANode) { return ANode == nullptr ? -1 : id_of(ANode); }
int link_id(const RefNode* ANode) { return ANode == nullptr ? -1 : ANode->id; }

}  // namespace

TEST(FHeap, LinksMatchALiteralReference) {
  std::mt19937_64 rng(77);
  for (int round = 0; round < 4; ++round) {
    TFHeap heap;
    RefHeap ref;
    std::vector<TTarjanNode*> nodes;               // by id; null once removed
    std::vector<std::unique_ptr<RefNode>> refs;    // by id
    std::vector<int> live;                         // ids in the heap
    // Rounds 0 and 1: few distinct keys, so ties decide most links.
    const unsigned spread = round < 2 ? 4 : 100000;
    // The id is the index in both vectors and is also stored in the node's content. The vectors
    // never shrink within a round, so an id is not reused.
    auto add = [&](TFHeap& AHeap, RefHeap& ARef) {
      const int id = static_cast<int>(nodes.size());
      const double k = static_cast<double>(rng() % spread);
      nodes.push_back(new TTarjanNode(k, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id))));
      refs.push_back(std::make_unique<RefNode>(RefNode{k, id}));
      AHeap.InsertOneNode(nodes.back());
      ARef.insert(refs.back().get());
      live.push_back(id);
    };
    // Clears only the library pointer. The reference node stays allocated until the round ends, so
    // its id can still be read after removal.
    auto take = [&](int AId) {
      nodes[static_cast<std::size_t>(AId)] = nullptr;
      live.erase(std::find(live.begin(), live.end(), AId));
    };
    for (int step = 0; step < 2500; ++step) {
      const unsigned op = static_cast<unsigned>(rng() % 12);
      if (op < 4 || live.empty()) {
        add(heap, ref);
      } else if (op < 7) {
        std::unique_ptr<TTarjanNode> n = heap.ExtractMinNode();
        const RefNode* r = ref.extract();
        ASSERT_NE(n, nullptr);
        ASSERT_EQ(link_id(n.get()), link_id(r));
        take(r->id);
      } else if (op < 10) {
        const int id = live[rng() % live.size()];
        RefNode* r = refs[static_cast<std::size_t>(id)].get();
        const double lower = r->key - static_cast<double>(rng() % 3) * (spread < 10 ? 1.0 : 997.0);
        heap.DecreaseKey(nodes[static_cast<std::size_t>(id)], lower);
        ref.decrease(r, lower);
      } else if (op < 11) {
        const int id = live[rng() % live.size()];
        TTarjanNode* n = nodes[static_cast<std::size_t>(id)];
        heap.DeleteOneNode(n);
        // The reference has no delete of its own. Lowering the key below every other one makes the
        // node the minimum, so the extraction must return that same node, and TFHeap's deletion
        // must leave identical links.
        ref.decrease(refs[static_cast<std::size_t>(id)].get(), std::numeric_limits<double>::lowest());
        ASSERT_EQ(ref.extract()->id, id);
        delete n;
        take(id);
      } else {
        TFHeap other;
        RefHeap other_ref;
        for (unsigned i = static_cast<unsigned>(rng() % 7); i > 0; --i) add(other, other_ref);
        heap.Union(other);
        ref.unite(other_ref);
      }
      ASSERT_EQ(heap.Count(), ref.count);
      ASSERT_EQ(link_id(heap.MinNode()), link_id(ref.min)) << "step " << step;
      // Only nodes still in the heap are compared, since an extracted reference node keeps its old
      // links.
      for (const int id : live) {
        const TTarjanNode* n = nodes[static_cast<std::size_t>(id)];
        const RefNode* r = refs[static_cast<std::size_t>(id)].get();
        ASSERT_EQ(n->Key(), r->key);
        ASSERT_EQ(link_id(In::Parent(n)), link_id(r->parent)) << "step " << step << " node " << id;
        ASSERT_EQ(link_id(In::Child(n)), link_id(r->child)) << "step " << step << " node " << id;
        ASSERT_EQ(link_id(In::Prev(n)), link_id(r->left)) << "step " << step << " node " << id;
        ASSERT_EQ(link_id(In::Next(n)), link_id(r->right)) << "step " << step << " node " << id;
        ASSERT_EQ(In::Degree(n), r->degree) << "step " << step << " node " << id;
        ASSERT_EQ(In::Mark(n), r->mark) << "step " << step << " node " << id;
      }
    }
  }
}
