#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "qorvan/TreeAlgorithm.hpp"

namespace {

using qorvan::TreeAlgorithm::TSBTree;
using qorvan::TreeAlgorithm::TSBTreeFloatKey;
using qorvan::TreeAlgorithm::TSBTreeIntKey;
namespace rtl = qorvan::rtl;

// Exposes the protected rotations; its nodes are of a derived class, so
// DestroyAll hands each one to its own (inherited) DestroyAll.
struct Probe : TSBTree {
  using TSBTree::LeftRotate;
  using TSBTree::RightRotate;
};

// Builds a node with children and the given size, linked through the setters.
template <class N>
N* link(N* ANode, N* ALeft, N* ARight, std::int32_t ASize) {
  // Only the children's Parent is affected here; ANode joins its own parent when it is passed as a
  // child to a later call. Trees are therefore built from the leaves up.
  ANode->SetLeftChild(ALeft);
  ANode->SetRightChild(ARight);
  ANode->Size = ASize;
  return ANode;
}

std::int64_t key_of(const TSBTree* ANode) { return rtl::As<const TSBTreeIntKey>(ANode)->Key(); }

// Keys in order, walked with NextTree from FirstTree.
std::vector<std::int64_t> in_order(TSBTree* ARoot) {
  // A null root gives an empty vector. Since larger keys go left, the result is descending: the
  // tree of 1, 2, 3 gives 3, 2, 1.
  std::vector<std::int64_t> out;
  for (TSBTree* n = ARoot == nullptr ? nullptr : ARoot->FirstTree(); n != nullptr; n = n->NextTree()) {
    out.push_back(key_of(n));
  }
  return out;
}

// Every Size is 1 + the children's, every child's Parent is its holder, the
// root's Parent is null (checked without recursion).
template <class N>
::testing::AssertionResult consistent(const N* ARoot) {
  // An empty tree counts as consistent, so callers can pass the root left over after deleting the
  // last node.
  if (ARoot == nullptr) return ::testing::AssertionSuccess();
  if (ARoot->Parent != nullptr) return ::testing::AssertionFailure() << "root has a parent";
  // An explicit stack replaces recursion, so a chain of 100,000 nodes can be checked without one
  // call frame per node.
  std::vector<const N*> todo{ARoot};
  while (!todo.empty()) {
    const N* n = todo.back();
    todo.pop_back();
    const N* l = n->LeftChild();
    const N* r = n->RightChild();
    // The children's stored sizes are taken on trust here and checked when they are popped
    // themselves. A node over children of sizes 3 and 1 must hold 5.
    const std::int32_t want = 1 + (l ? l->Size : 0) + (r ? r->Size : 0);
    if (n->Size != want) return ::testing::AssertionFailure() << "size " << n->Size << " != " << want;
    for (const N* c : {l, r}) {
      if (c == nullptr) continue;
      if (c->Parent != n) return ::testing::AssertionFailure() << "parent link broken";
      todo.push_back(c);
    }
  }
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------- core

TEST(SBTree, LoneNode) {
  auto* a = new TSBTree;
  EXPECT_EQ(a->Size, 1);
  EXPECT_EQ(a->Parent, nullptr);
  // An index at or below 0 gives the first node, down to the smallest int32, while an index equal
  // to Size or above gives null.
  EXPECT_EQ(a->GetIthTree(0), a);
  EXPECT_EQ(a->GetIthTree(-1), a);
  EXPECT_EQ(a->GetIthTree(std::numeric_limits<std::int32_t>::min()), a);
  EXPECT_EQ(a->GetIthTree(1), nullptr);
  EXPECT_EQ(a->GetHeight(), 0);
  EXPECT_EQ(a->GetIndex(), 0);
  EXPECT_EQ(a->FirstTree(), a);
  EXPECT_EQ(a->LastTree(), a);
  EXPECT_EQ(a->NextTree(), nullptr);
  EXPECT_EQ(a->PreviousTree(), nullptr);
  // Null means that no node took the deleted one's place. The node itself stays allocated and
  // usable, which is why the test goes on reading it and frees it at the end.
  EXPECT_EQ(a->Delete(), nullptr);
  EXPECT_EQ(a->Size, 1);
  EXPECT_EQ(a->LeftChild(), nullptr);
  TSBTree* root = a;
  a->Maintain(false, root);
  EXPECT_EQ(root, a);
  a->DestroyAll(false);
}

// The tree is b over a on the left and c on the right. There is no TearDown, so each test must
// free all three nodes itself, and a node that Delete took out needs its own delete.
struct ThreeNodes : ::testing::Test {
  TSBTree* a = new TSBTree;
  TSBTree* b = new TSBTree;
  TSBTree* c = new TSBTree;
  void SetUp() override { link(b, a, c, 3); }
};

TEST_F(ThreeNodes, Navigation) {
  EXPECT_EQ(b->GetIthTree(0), a);
  EXPECT_EQ(b->GetIthTree(1), b);
  EXPECT_EQ(b->GetIthTree(2), c);
  EXPECT_EQ(b->GetIthTree(3), nullptr);
  // Indexes count from 0 in the order left subtree, node, right subtree, so a, b, c are 0, 1, 2.
  // GetHeight counts the links up to the root, giving 1 for a child of b.
  EXPECT_EQ(c->GetIndex(), 2);
  EXPECT_EQ(a->GetIndex(), 0);
  EXPECT_EQ(a->GetHeight(), 1);
  EXPECT_EQ(a->NextTree(), b);
  EXPECT_EQ(b->NextTree(), c);
  EXPECT_EQ(c->NextTree(), nullptr);
  EXPECT_EQ(a->PreviousTree(), nullptr);
  EXPECT_EQ(c->PreviousTree(), b);
  const TSBTree* cb = b;
  EXPECT_EQ(cb->FirstTree(), a);
  EXPECT_EQ(cb->LastTree(), c);
  b->DestroyAll(false);
}

TEST_F(ThreeNodes, DeleteRootTakesFirstOfRightOnEqualSizes) {
  // Both subtrees hold one node. The left one is used only when it is strictly larger, so on this
  // tie the replacement is the first node of the right subtree, c.
  TSBTree* m = b->Delete();
  EXPECT_EQ(m, c);
  EXPECT_EQ(c->LeftChild(), a);
  EXPECT_EQ(c->RightChild(), nullptr);
  EXPECT_EQ(c->Size, 2);
  EXPECT_EQ(c->Parent, nullptr);
  EXPECT_EQ(a->Parent, c);
  // The removed node comes back with no children and Size 1, so it can be freed alone without
  // touching the nodes that stay in the tree.
  EXPECT_EQ(b->Size, 1);
  EXPECT_EQ(b->LeftChild(), nullptr);
  EXPECT_EQ(b->RightChild(), nullptr);
  EXPECT_TRUE(consistent<TSBTree>(c));
  delete b;
  c->DestroyAll(false);
}

TEST_F(ThreeNodes, DeleteLeafKeepsItsParentField) {
  EXPECT_EQ(c->Delete(), nullptr);
  EXPECT_EQ(b->LeftChild(), a);
  EXPECT_EQ(b->RightChild(), nullptr);
  EXPECT_EQ(b->Size, 2);
  // Parent still names b although b no longer links to c. A non-null Parent alone therefore does
  // not prove that a node is in a tree; the insertion tests further down depend on this.
  EXPECT_EQ(c->Parent, b);
  EXPECT_TRUE(consistent<TSBTree>(b));
  delete c;
  b->DestroyAll(false);
}

TEST(SBTree, DeleteTakesLastOfTheLargerLeft) {
  auto* a = new TSBTree;
  auto* b = link(new TSBTree, a, static_cast<TSBTree*>(nullptr), 2);
  // The left subtree has 1 node and the right has 0, so the last node of the left one, a, moves
  // up. It has to end as a proper root, with its old link to b cleared.
  TSBTree* m = b->Delete();
  EXPECT_EQ(m, a);
  EXPECT_EQ(a->Size, 1);
  EXPECT_EQ(a->LeftChild(), nullptr);
  EXPECT_EQ(a->RightChild(), nullptr);
  EXPECT_EQ(a->Parent, nullptr);
  delete b;
  a->DestroyAll(false);
}

TEST(SBTree, DeleteInnerNodeSplicesTheReplacement) {
  // d over (b over a, c) and e: the left subtree is larger, so c (last of
  // the left) replaces d and b loses 1 on the way.
  auto* a = new TSBTree;
  auto* c = new TSBTree;
  auto* e = new TSBTree;
  auto* b = link(new TSBTree, a, c, 3);
  auto* d = link(new TSBTree, b, e, 5);
  auto* root = link(new TSBTree, d, static_cast<TSBTree*>(nullptr), 6);
  EXPECT_EQ(d->Delete(), c);
  EXPECT_EQ(root->LeftChild(), c);
  EXPECT_EQ(c->LeftChild(), b);
  EXPECT_EQ(c->RightChild(), e);
  EXPECT_EQ(b->RightChild(), nullptr);
  // c takes over d's place and d's count less one, 5 - 1 = 4, and the ancestor drops from 6 to 5.
  // b goes from 3 to 2, which the consistency check below covers.
  EXPECT_EQ(c->Size, 4);
  EXPECT_EQ(root->Size, 5);
  EXPECT_TRUE(consistent<TSBTree>(root));
  delete d;
  root->DestroyAll(false);
}

TEST(SBTree, MaintainSingleAndDoubleRotation) {
  {
    auto* a = new TSBTree;
    auto* b = link(new TSBTree, a, static_cast<TSBTree*>(nullptr), 2);
    auto* c = link(new TSBTree, b, static_cast<TSBTree*>(nullptr), 3);
    TSBTree* root = nullptr;
    // With flag false the left side is examined. b's left child has size 1 and c has no right
    // child, so 1 > 0 and a single right rotation lifts b.
    c->Maintain(false, root);
    EXPECT_EQ(root, b);
    EXPECT_EQ(b->LeftChild(), a);
    EXPECT_EQ(b->RightChild(), c);
    EXPECT_EQ(b->Size, 3);
    EXPECT_EQ(a->Size, 1);
    EXPECT_EQ(c->Size, 1);
    EXPECT_EQ(b->Parent, nullptr);
    EXPECT_TRUE(consistent<TSBTree>(b));
    b->DestroyAll(false);
  }
  {
    auto* b = new TSBTree;
    auto* a = link(new TSBTree, static_cast<TSBTree*>(nullptr), b, 2);
    auto* c = link(new TSBTree, a, static_cast<TSBTree*>(nullptr), 3);
    TSBTree* root = nullptr;
    // Here the weight sits in the inner grandchild: a has no left child, but its right child b has
    // size 1 > 0. a is first rotated left and c then right, which lifts b by two levels.
    c->Maintain(false, root);
    EXPECT_EQ(root, b);
    EXPECT_EQ(b->LeftChild(), a);
    EXPECT_EQ(b->RightChild(), c);
    EXPECT_EQ(b->Parent, nullptr);
    EXPECT_TRUE(consistent<TSBTree>(b));
    b->DestroyAll(false);
  }
  {
    // Mirror image, under a parent: the rotated-up node hangs where c hung.
    auto* a = new TSBTree;
    auto* b = link(new TSBTree, static_cast<TSBTree*>(nullptr), a, 2);
    auto* c = link(new TSBTree, static_cast<TSBTree*>(nullptr), b, 3);
    auto* top = link(new TSBTree, c, static_cast<TSBTree*>(nullptr), 4);
    TSBTree* root = nullptr;
    // The true flag examines the right side. The reference receives the top of the maintained
    // subtree, b, and not the root of the whole tree, which is still top.
    c->Maintain(true, root);
    EXPECT_EQ(root, b);
    EXPECT_EQ(top->LeftChild(), b);
    EXPECT_EQ(b->Parent, top);
    EXPECT_TRUE(consistent<TSBTree>(top));
    top->DestroyAll(false);
  }
}

// A negative Size (a host's mistake) can make a node rotate up with no
// child on the side it came from: the rotations stay memory-safe.
TEST(SBTree, MaintainWithAWrongNegativeSizeStaysMemorySafe) {
  auto* l = new TSBTree;
  auto* r = new TSBTree;
  r->Size = -1;
  auto* s = link(new TSBTree, l, r, 3);
  TSBTree* root = nullptr;
  s->Maintain(false, root);
  EXPECT_EQ(root, l);
  EXPECT_EQ(l->LeftChild(), nullptr);
  EXPECT_EQ(l->RightChild(), s);
  EXPECT_EQ(s->RightChild(), r);
  l->DestroyAll(false);
}

TEST(SBTree, MaintainBalancedChangesNothing) {
  auto* a = new TSBTree;
  auto* c = new TSBTree;
  auto* b = link(new TSBTree, a, c, 3);
  for (bool flag : {false, true}) {
    // The variable is reset to null for each flag, so the check below proves that Maintain assigns
    // the subtree's top even when it rotates nothing.
    TSBTree* root = nullptr;
    b->Maintain(flag, root);
    EXPECT_EQ(root, b);
    EXPECT_EQ(b->LeftChild(), a);
    EXPECT_EQ(b->RightChild(), c);
  }
  b->DestroyAll(false);
}

TEST(SBTree, RotationsWithoutTheChildDoNothing) {
  auto* p = new Probe;
  EXPECT_EQ(p->LeftRotate(), nullptr);
  EXPECT_EQ(p->RightRotate(), nullptr);
  EXPECT_EQ(p->Size, 1);
  auto* q = new Probe;
  p->SetRightChild(q);
  p->Size = 2;
  // The node that is lifted is returned and takes over the full size 2, while p is recounted as 1.
  // The right rotation that follows is the exact inverse and puts p back on top.
  EXPECT_EQ(p->LeftRotate(), q);
  EXPECT_EQ(q->LeftChild(), p);
  EXPECT_EQ(q->Size, 2);
  EXPECT_EQ(p->Size, 1);
  EXPECT_EQ(q->Parent, nullptr);
  EXPECT_EQ(q->RightRotate(), p);
  EXPECT_EQ(p->RightChild(), q);
  EXPECT_TRUE(consistent<TSBTree>(p));
  p->DestroyAll(false);
}

// A derived class with its own DestroyAll: the library hands each such node
// to it and destroys the nodes of its own classes in its loop.
struct Counting : TSBTreeIntKey {
  Counting(std::int64_t AKey, int* ACalls) : TSBTreeIntKey(AKey, nullptr), Calls(ACalls) {}
  void DestroyAll(bool FreeContent) override {
    // The count goes up before the inherited DestroyAll runs, because this object may be gone once
    // that call returns.
    ++*Calls;
    TSBTreeIntKey::DestroyAll(FreeContent);
  }
  int* Calls;
};

TEST(SBTree, DestroyAllHandsDerivedNodesToTheirOwnOverride) {
  int calls = 0;
  TSBTreeIntKey* root = nullptr;
  for (std::int64_t k = 0; k < 50; ++k) {
    // The multiples of 3 below 50 run from 0 to 48, which makes 17 Counting nodes, scattered among
    // plain ones by the rotations.
    TSBTreeIntKey* n = k % 3 == 0 ? new Counting(k, &calls) : new TSBTreeIntKey(k, nullptr);
    root = n->Insert(root);
  }
  EXPECT_TRUE(consistent<TSBTree>(root));
  root->DestroyAll(true);
  EXPECT_EQ(calls, 17);  // every Counting node, wherever it sits
}

// Content that records when it is freed.
struct Tracked : rtl::TObject {
  Tracked(int AId, std::vector<int>* ALog) : Id(AId), Log(ALog) {}
  // The log is written during destruction, so the vector must outlive each Tracked object. The
  // order of the ids in it shows the order in which contents were freed.
  ~Tracked() override { Log->push_back(Id); }
  int Id;
  std::vector<int>* Log;
};

// The selection walk as plainly written: the left child's Size decides the
// way; a missing child on that side ends the walk at the node.
const TSBTree* plain_ith(const TSBTree* S, std::int32_t AIndex) {
  for (;;) {
    if (AIndex >= S->Size) return nullptr;
    const std::int32_t ls = S->LeftChild() == nullptr ? 0 : S->LeftChild()->Size;
    if (AIndex == ls) return S;
    if (AIndex < ls) {
      if (S->LeftChild() == nullptr) return S;
      S = S->LeftChild();
    } else {
      if (S->RightChild() == nullptr) return S;
      AIndex = static_cast<std::int32_t>(static_cast<std::uint32_t>(AIndex) -
                                         static_cast<std::uint32_t>(ls) - 1u);
      S = S->RightChild();
    }
  }
}

// Selection walks small trees and large ones differently; both give the
// plain walk's node, on true Sizes and on Sizes a host has set wrong.
TEST(SBTree, SelectionMatchesThePlainWalkAtEverySize) {
  // A random tree of more than 2^17 nodes (the walk for large trees):
  // every position from the root, and from a subtree of under 2^15 (the
  // walk for small ones).
  constexpr int kCount = (1 << 17) + 4'000;
  std::mt19937_64 rng(7);
  TSBTreeIntKey* root = nullptr;
  for (int i = 0; i < kCount; ++i) {
    root = (new TSBTreeIntKey(static_cast<std::int64_t>(rng() >> 1), nullptr))->Insert(root);
  }
  ASSERT_EQ(root->Size, kCount);
  std::vector<const TSBTree*> order;
  for (const TSBTree* n = root->FirstTree(); n != nullptr; n = n->NextTree()) order.push_back(n);
  ASSERT_EQ(order.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(root->GetIthTree(i), order[static_cast<std::size_t>(i)]);
  EXPECT_EQ(root->GetIthTree(kCount), nullptr);
  EXPECT_EQ(root->GetIthTree(-5), order.front());
  const TSBTree* sub = root->LeftChild()->LeftChild()->LeftChild()->LeftChild();
  ASSERT_LT(sub->Size, 1 << 15);
  for (std::int32_t i = -2; i <= sub->Size; ++i) ASSERT_EQ(sub->GetIthTree(i), plain_ith(sub, i));
  root->DestroyAll(false);

  // A hand-built tree with wrong Sizes (a missing child where a Size
  // points, Sizes larger than the subtree, a negative one), its root's
  // Size set small and then large.
  std::vector<std::unique_ptr<TSBTree>> nodes;
  for (int i = 0; i < 7; ++i) nodes.push_back(std::make_unique<TSBTree>());
  nodes[0]->SetLeftChild(nodes[1].get());
  nodes[0]->SetRightChild(nodes[2].get());
  nodes[1]->SetRightChild(nodes[3].get());
  nodes[2]->SetLeftChild(nodes[4].get());
  nodes[2]->SetRightChild(nodes[5].get());
  nodes[5]->SetLeftChild(nodes[6].get());
  const std::int32_t sizes[] = {9, 5, -3, 40, 2, 7, 1};
  for (int i = 0; i < 7; ++i) nodes[static_cast<std::size_t>(i)]->Size = sizes[i];
  for (const std::int32_t root_size : {9, 1 << 20, std::numeric_limits<std::int32_t>::max()}) {
    nodes[0]->Size = root_size;
    for (std::int32_t i = -3; i < 60; ++i) {
      ASSERT_EQ(nodes[0]->GetIthTree(i), plain_ith(nodes[0].get(), i)) << root_size << " " << i;
    }
    for (const std::int32_t i : {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
      EXPECT_EQ(nodes[0]->GetIthTree(i), plain_ith(nodes[0].get(), i)) << root_size << " " << i;
    }
  }
  // The nodes are freed one by one (unique_ptr), children first or not:
  // a node owns nothing.
}

// The rank climb as plainly written: the left subtree's Size, then at each
// ancestor reached from its right child the Size of its left child and 1
// (wrapping arithmetic, as the library's).
std::int32_t plain_index(const TSBTree* S) {
  const auto size = [](const TSBTree* ANode) {
    return ANode == nullptr ? 0u : static_cast<std::uint32_t>(ANode->Size);
  };
  std::uint32_t r = size(S->LeftChild());
  for (const TSBTree* cur = S; cur->Parent != nullptr; cur = cur->Parent) {
    const TSBTree* const p = cur->Parent;
    if (p->RightChild() == cur) r += size(p->LeftChild()) + 1u;
  }
  return static_cast<std::int32_t>(r);
}

// GetIndex gives the plain climb's result from every node: on true Sizes
// (its position), on Sizes a host has set wrong (near the wrap too), and
// where a host has edited the links (a Parent naming a node that does not
// link back, a node hung on both sides of its parent).
TEST(SBTree, RankMatchesThePlainClimbOnAnyTree) {
  constexpr int kCount = 20'000;
  std::mt19937_64 rng(11);
  TSBTreeIntKey* root = nullptr;
  std::vector<TSBTree*> nodes;
  for (int i = 0; i < kCount; ++i) {
    nodes.push_back(new TSBTreeIntKey(static_cast<std::int64_t>(rng() >> 1), nullptr));
    root = static_cast<TSBTreeIntKey*>(nodes.back())->Insert(root);
  }
  std::int32_t position = 0;
  for (const TSBTree* n = root->FirstTree(); n != nullptr; n = n->NextTree()) {
    ASSERT_EQ(n->GetIndex(), position++);
  }
  const std::int32_t wild[] = {0, -1, -7, 3, 1 << 30, std::numeric_limits<std::int32_t>::max(),
                               std::numeric_limits<std::int32_t>::min()};
  for (int i = 0; i < kCount / 3; ++i) {
    nodes[rng() % nodes.size()]->Size = wild[rng() % std::size(wild)];
  }
  for (const TSBTree* n : nodes) ASSERT_EQ(n->GetIndex(), plain_index(n));
  root->DestroyAll(false);

  std::vector<std::unique_ptr<TSBTree>> hand;
  for (int i = 0; i < 6; ++i) hand.push_back(std::make_unique<TSBTree>());
  hand[0]->SetLeftChild(hand[1].get());
  hand[0]->SetRightChild(hand[2].get());
  hand[2]->SetLeftChild(hand[3].get());
  hand[2]->SetRightChild(hand[3].get());  // the same node on both sides
  hand[4]->Parent = hand[2].get();        // names a parent that does not link to it
  hand[5]->Parent = hand[4].get();
  hand[4]->SetRightChild(hand[5].get());
  const std::int32_t sizes[] = {std::numeric_limits<std::int32_t>::max(), 12, -4, 5, 2, 1};
  for (int i = 0; i < 6; ++i) hand[static_cast<std::size_t>(i)]->Size = sizes[i];
  for (const auto& n : hand) EXPECT_EQ(n->GetIndex(), plain_index(n.get()));
  EXPECT_EQ(hand[3]->GetIndex(), static_cast<std::int32_t>(5u + 1u + 12u + 1u));
  EXPECT_EQ(hand[5]->GetIndex(), static_cast<std::int32_t>(0u + 1u + 12u + 1u));
}

TEST(SBTree, DegenerateChainsDoNotGrowTheStack) {
  // At this depth a routine that used one call frame per level would be likely to exhaust the
  // stack, so finishing at all is part of what is tested.
  constexpr int kDepth = 1'000'000;
  // A left chain of plain nodes.
  TSBTree* top = new TSBTree;
  TSBTree* bottom = top;
  for (int i = 1; i < kDepth; ++i) {
    auto* n = new TSBTree;
    // The chain is linked by hand because Insert would rebalance it. The new node always hangs on
    // the left, so the last one made is the first in tree order.
    bottom->SetLeftChild(n);
    bottom = n;
  }
  // Sizes are filled in from the bottom upwards, since each one needs its child's final value: 1
  // for bottom, 2 for its parent, up to 1,000,000 for top.
  for (TSBTree* n = bottom; n != nullptr; n = n->Parent) {
    n->Size = n->LeftChild() ? n->LeftChild()->Size + 1 : 1;
  }
  EXPECT_EQ(top->GetIthTree(0), bottom);
  EXPECT_EQ(top->GetIthTree(kDepth - 1), top);
  EXPECT_EQ(bottom->GetHeight(), kDepth - 1);
  EXPECT_EQ(top->GetIndex(), kDepth - 1);
  EXPECT_EQ(top->FirstTree(), bottom);
  EXPECT_EQ(bottom->LastTree(), bottom);
  top->DestroyAll(true);

  // A right chain of int-key nodes with contents, and Maintain on its top,
  // which rotates all the way down.
  std::vector<int> freed;
  auto* itop = new TSBTreeIntKey(0, new Tracked(0, &freed));
  TSBTree* ibottom = itop;
  constexpr int kMaintained = 100'000;
  for (int i = 1; i < kMaintained; ++i) {
    // Keys fall from 0 downwards along the right side, which matches the order the tree uses, so
    // the chain is a valid if extremely lopsided int-key tree.
    auto* n = new TSBTreeIntKey(-i, new Tracked(i, &freed));
    ibottom->SetRightChild(n);
    ibottom = n;
  }
  for (TSBTree* n = ibottom; n != nullptr; n = n->Parent) {
    n->Size = n->RightChild() ? n->RightChild()->Size + 1 : 1;
  }
  TSBTree* root = nullptr;
  // The top has no left child, and its right child's right subtree holds 99,998 nodes, so a left
  // rotation is due at once and itop cannot remain the top.
  itop->Maintain(true, root);
  EXPECT_NE(root, itop);
  EXPECT_TRUE(consistent<TSBTree>(root));
  // Rotations change depth but not tree order, so the node that was last in the chain must still
  // be last.
  EXPECT_EQ(root->GetIthTree(kMaintained - 1), ibottom);
  root->DestroyAll(true);
  // Each content logs itself once on destruction, so a total equal to the node count shows that
  // DestroyAll reached the nodes' contents even after the rotations.
  EXPECT_EQ(freed.size(), static_cast<std::size_t>(kMaintained));

  // A float-key chain.
  auto* ftop = new TSBTreeFloatKey(0.0);
  TSBTreeFloatKey* fbottom = ftop;
  for (int i = 1; i < kDepth; ++i) {
    auto* n = new TSBTreeFloatKey(i);
    // The sizes in this chain are not filled in, so the DestroyAll below has to manage by links
    // alone. There is no further check: the test passes if the call returns.
    fbottom->SetLeftChild(n);
    fbottom = n;
  }
  ftop->DestroyAll(true);
}

// ---------------------------------------------------------------- int key

// Inserts the keys in order into a fresh tree and returns its root.
TSBTreeIntKey* build(const std::vector<std::int64_t>& AKeys) {
  TSBTreeIntKey* root = nullptr;
  // The root has to be taken anew from each Insert, since a rotation can lift another node above
  // it. An empty key list gives null.
  for (std::int64_t k : AKeys) root = (new TSBTreeIntKey(k, nullptr))->Insert(root);
  return root;
}

TEST(SBTreeIntKey, ThreeIncreasingKeys) {
  // 2 goes to the left of 1 and 3 to the left of 2. The left grandchild then has size 1 against an
  // empty right side, so a right rotation lifts 2.
  TSBTreeIntKey* root = build({1, 2, 3});
  EXPECT_EQ(root->Key(), 2);
  EXPECT_EQ(key_of(root->LeftChild()), 3);
  EXPECT_EQ(key_of(root->RightChild()), 1);
  EXPECT_EQ(in_order(root), (std::vector<std::int64_t>{3, 2, 1}));
  EXPECT_EQ(key_of(root->GetIthTree(0)), 3);
  root->DestroyAll(false);
}

TEST(SBTreeIntKey, InsertIntoOneNodeTreeKeepsTheRoot) {
  auto* root = new TSBTreeIntKey(10, nullptr);
  auto* n = new TSBTreeIntKey(20, nullptr);
  // The new key is larger and becomes the left child. With only two nodes there is no grandchild
  // that could outweigh the other side, so the root stays.
  EXPECT_EQ(n->Insert(root), root);
  EXPECT_EQ(root->LeftChild(), n);
  EXPECT_EQ(root->Size, 2);
  // A null root is an empty tree; inserting a node into itself changes nothing.
  auto* lone = new TSBTreeIntKey(1, nullptr);
  EXPECT_EQ(lone->Insert(nullptr), lone);
  EXPECT_EQ(lone->Insert(lone), lone);
  EXPECT_EQ(lone->Size, 1);
  EXPECT_EQ(lone->RightChild(), nullptr);
  lone->DestroyAll(false);
  root->DestroyAll(false);
}

struct SevenKeys : ::testing::Test {
  TSBTreeIntKey* root = build({1, 2, 3, 4, 5, 6, 7});
  // Walks the nodes in order instead of calling Search, because Search also accepts a key that is
  // off by 1 and could return a neighbour. A missing key gives null, so callers that dereference
  // must ask for 1 to 7.
  const TSBTreeIntKey* find(std::int64_t AKey) const {
    for (const TSBTree* n = root->FirstTree(); n != nullptr; n = n->NextTree()) {
      if (key_of(n) == AKey) return rtl::As<const TSBTreeIntKey>(n);
    }
    return nullptr;
  }
  void TearDown() override { root->DestroyAll(false); }
};

TEST_F(SevenKeys, Shape) {
  EXPECT_EQ(root->Key(), 4);
  const TSBTree* l = root->LeftChild();
  const TSBTree* r = root->RightChild();
  EXPECT_EQ(key_of(l), 6);
  EXPECT_EQ(key_of(l->LeftChild()), 7);
  EXPECT_EQ(key_of(l->RightChild()), 5);
  EXPECT_EQ(key_of(r), 2);
  EXPECT_EQ(key_of(r->LeftChild()), 3);
  EXPECT_EQ(key_of(r->RightChild()), 1);
  struct Case { std::int64_t Key; std::int32_t Height; };
  for (const Case c : {Case{4, 0}, {6, 1}, {2, 1}, {7, 2}, {5, 2}, {3, 2}, {1, 2}}) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(find(c.Key)->GetHeight(), c.Height);
    // Descending order puts key 7 at index 0 and key 1 at index 6, hence 7 minus the key.
    EXPECT_EQ(find(c.Key)->GetIndex(), 7 - c.Key);
  }
  EXPECT_EQ(find(1)->GetIndex(), 6);
  EXPECT_EQ(in_order(root), (std::vector<std::int64_t>{7, 6, 5, 4, 3, 2, 1}));
  EXPECT_TRUE(consistent<TSBTree>(root));
}

TEST_F(SevenKeys, SearchWindow) {
  struct Case { std::int64_t Ask; std::int64_t Want; const char* Why; };
  // A Want of 0 stands for no result, which is unambiguous because the tree holds only 1 to 7.
  // Asking for 5 stops at the root 4, although 5 exists, since 4 is already within 1. Asking for 0
  // passes 4 and 2, each more than 1 away, and ends at 1.
  const Case cases[] = {
      {4, 4, "exact at the root"},
      {5, 4, "root met first, within 1"},
      {3, 4, "root met first, within 1"},
      {0, 1, "below every key: down the right side"},
      {8, 7, "above every key: down the left side"},
      {6, 6, "exact below the root"},
      {9, 0, "nothing within 1"},
      {-5, 0, "nothing within 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    const TSBTreeIntKey* got = root->Search(c.Ask);
    if (c.Want == 0) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->Key(), c.Want);
    }
  }
  EXPECT_EQ(TSBTreeIntKey::Search(nullptr, 4), nullptr);
  EXPECT_EQ(TSBTreeIntKey::Search(root, 4), root);
}

TEST(SBTreeIntKey, SearchAtTheEndsOfTheRange) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  TSBTreeIntKey* root = build({kMin, kMin + 1, 0, kMax - 1, kMax});
  struct Case { std::int64_t Ask; bool Found; };
  // kMin + 2 is found through kMin + 1 and kMax - 2 through kMax - 1. One step further in, the
  // nearest key is 2 away and nothing may be found; 5 is likewise too far from 0.
  const Case cases[] = {
      {kMin, true}, {kMax, true}, {kMin + 2, true}, {kMax - 2, true},
      {kMin + 3, false}, {kMax - 3, false}, {5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ask);
    const TSBTreeIntKey* got = root->Search(c.Ask);
    ASSERT_EQ(got != nullptr, c.Found);
    if (got == nullptr) continue;
    // Whatever node is met first, it lies within 1 of the asked key without
    // the window wrapping around.
    const auto k = static_cast<std::uint64_t>(got->Key());
    const auto a = static_cast<std::uint64_t>(c.Ask);
    EXPECT_LE(got->Key() >= c.Ask ? k - a : a - k, 1u);
  }
  // Alone, each extreme is found by itself and its neighbour, never by the
  // far end of the range.
  auto* lo = new TSBTreeIntKey(kMin, nullptr);
  EXPECT_EQ(lo->Search(kMin), lo);
  EXPECT_EQ(lo->Search(kMin + 1), lo);
  // In wrapped 64-bit arithmetic kMax + 1 equals kMin, so a search window computed without care
  // for the limits would match here.
  EXPECT_EQ(lo->Search(kMax), nullptr);
  auto* hi = new TSBTreeIntKey(kMax, nullptr);
  EXPECT_EQ(hi->Search(kMax), hi);
  EXPECT_EQ(hi->Search(kMax - 1), hi);
  EXPECT_EQ(hi->Search(kMin), nullptr);
  lo->DestroyAll(false);
  hi->DestroyAll(false);
  root->DestroyAll(false);
}

TEST(SBTreeIntKey, EqualKeysStandInInsertionOrder) {
  std::vector<std::int64_t> keys{5, 5, 5};
  TSBTreeIntKey* root = nullptr;
  std::vector<TSBTreeIntKey*> nodes;
  for (std::int64_t k : keys) {
    nodes.push_back(new TSBTreeIntKey(k, nullptr));
    root = nodes.back()->Insert(root);
  }
  // The keys are all 5, so the walk is compared by node address. An equal key goes right of the
  // existing ones, and the rotation caused by the third insertion must not disturb that order.
  std::vector<TSBTree*> seen;
  for (TSBTree* n = root->FirstTree(); n != nullptr; n = n->NextTree()) seen.push_back(n);
  EXPECT_EQ(seen, (std::vector<TSBTree*>(nodes.begin(), nodes.end())));
  root->DestroyAll(false);
}

TEST(SBTreeIntKey, ForeignChildRaisesInvalidCast) {
  TSBTreeIntKey* root = build({10});
  auto* foreign = new TSBTree;
  // The setter accepts a plain node under an int-key root. The type is only tested when a descent
  // needs the child's key: 20 is greater than 10, so Insert turns left and meets it.
  root->SetLeftChild(foreign);
  root->Size = 2;
  auto* n = new TSBTreeIntKey(20, nullptr);
  try {
    static_cast<void>(n->Insert(root));
    FAIL() << "no exception";
  } catch (const rtl::EInvalidCast& e) {
    EXPECT_STREQ(e.what(), "Invalid class typecast");
  }
  EXPECT_EQ(root->Size, 3);  // incremented before the failing step, not restored
  EXPECT_THROW(static_cast<void>(root->Search(30)), rtl::EInvalidCast);
  // The root matches before any child is visited, so the foreign node does no harm to this search.
  EXPECT_EQ(root->Search(10), root);
  root->Size = 2;
  // The foreign node is linked under root and is freed along with it. n was never attached,
  // because the insertion stopped with the exception, and so it is deleted separately.
  root->DestroyAll(false);
  delete n;
}

TEST(SBTreeIntKey, DestroyAllFreesContentsOnRequestContentFirst) {
  std::vector<int> freed;
  // Keys 1..3 give root 2 with children 3 (left) and 1 (right).
  std::vector<Tracked*> contents;
  TSBTreeIntKey* root = nullptr;
  for (int k = 1; k <= 3; ++k) {
    contents.push_back(new Tracked(k, &freed));
    root = (new TSBTreeIntKey(k, contents.back()))->Insert(root);
  }
  // Key 0 ends up below 1 on the right and leaves the root at 2, so the expected order below is
  // not affected by it.
  root = (new TSBTreeIntKey(0, nullptr))->Insert(root);  // a null content is skipped
  root->DestroyAll(true);
  EXPECT_EQ(freed, (std::vector<int>{2, 3, 1}));  // content, left, right

  std::vector<int> kept;
  auto* alive = new Tracked(7, &kept);
  TSBTreeIntKey* other = build({1, 2});
  other = (new TSBTreeIntKey(3, alive))->Insert(other);
  // With false the contents stay alive and remain the caller's to free, which is why the log is
  // still empty until alive is deleted by hand.
  other->DestroyAll(false);
  EXPECT_TRUE(kept.empty());
  delete alive;
  EXPECT_EQ(kept, (std::vector<int>{7}));
}

// A plain recursive rendering of the insertion and both Maintain variants,
// step by step as designed; the library's loops must give the same shapes.
template <class K, bool Float>
struct Ref {
  K key;
  Ref* l = nullptr;
  Ref* r = nullptr;
  Ref* p = nullptr;
  std::int32_t size = 1;
  explicit Ref(K AKey) : key(AKey) {}

  // Treating a missing child as size 0 lets the rotation and balance code compare and add sizes
  // without separate null cases.
  static std::int32_t sz(const Ref* n) { return n ? n->size : 0; }
  // Only the new child's parent link is set. A child that is replaced keeps its old p until it is
  // attached elsewhere, so the rotations must reattach whatever they displace.
  static void setl(Ref* n, Ref* v) { n->l = v; if (v) v->p = n; }
  static void setr(Ref* n, Ref* v) { n->r = v; if (v) v->p = n; }
  // Hangs the lifted node n where the rotated node used to be. Without a parent, n has become a
  // root, and its p must be cleared because it still names the node that was above it.
  static void put(Ref* p, bool was_left, Ref* n) {
    if (!p) n->p = nullptr; else if (was_left) setl(p, n); else setr(p, n);
  }
  static Ref* lrot(Ref* s) {
    Ref* r = s->r;
    if (!r) return nullptr;
    // The parent has to be saved now: setl(r, s) below overwrites s->p with r, and the way back up
    // would be lost.
    Ref* p = s->p;
    const bool wl = p && p->l == s;
    setr(s, r->l); setl(r, s);
    // The lifted node covers the same set of nodes as s did, so it inherits s's size before s is
    // recounted from its new children. With s of 3 and r of 2 over one right child, r becomes 3
    // and s becomes 1.
    r->size = s->size; s->size = sz(s->l) + sz(s->r) + 1;
    put(p, wl, r);
    return r;
  }
  static Ref* rrot(Ref* s) {
    Ref* l = s->l;
    if (!l) return nullptr;
    Ref* p = s->p;
    const bool wl = p && p->l == s;
    setl(s, l->r); setr(l, s);
    l->size = s->size; s->size = sz(s->l) + sz(s->r) + 1;
    put(p, wl, l);
    return l;
  }
  // Rebalances the subtree at s on one side, left for a false flag and right for a true one. nr
  // receives the subtree's top whenever a rotation takes place. Each side compares the
  // grandchildren under one child with the size of the other child.
  static void maintain(Ref* s, bool flag, Ref*& nr) {
    // The int variant reports s even if nothing rotates. The float variant leaves nr as it was, so
    // its callers must set it beforehand if they use the result; insert does so by starting with
    // root.
    if (!Float) nr = s;
    if (!flag) {
      if (!s->l) return;
      const std::int32_t rs = sz(s->r);
      // The comparison is strict. A left-left grandchild of size 1 over an empty right side gives
      // 1 > 0 and one rotation, while equal sizes cause none. The inner grandchild is considered
      // only when the outer one is not too large, and needs two rotations.
      if (sz(s->l->l) > rs) nr = rrot(s);
      else if (sz(s->l->r) > rs) { lrot(s->l); nr = rrot(s); }
      else return;
    } else {
      if (!s->r) return;
      const std::int32_t ls = sz(s->l);
      if (sz(s->r->r) > ls) nr = lrot(s);
      else if (sz(s->r->l) > ls) { rrot(s->r); nr = lrot(s); }
      else return;
    }
    // The results for the two children can be discarded, since each rotation has already hung its
    // lifted node under nr through put.
    Ref* scratch = nullptr;
    if (nr->l) maintain(nr->l, false, scratch);
    if (nr->r) maintain(nr->r, true, scratch);
    // The float variant also rechecks the top on both sides. s is passed by value and nr by
    // reference, so the same variable can serve as both, and the second call starts from whatever
    // node the first one lifted.
    if (Float) {
      maintain(nr, false, nr);
      maintain(nr, true, nr);
    }
  }
  static bool left_of(K a, K b) {
    // With b at 1.0, a key of 1.0000005 does not exceed 1.000001 and goes right, while 1.000002
    // goes left. A comparison with NaN is false, so NaN on either side also means right.
    if constexpr (Float) return a > b + 1.0E-6; else return a > b;
  }
  // root must not be null; callers make the first node the root themselves. The function returns
  // the top of the subtree after balancing.
  static Ref* insert(Ref* n, Ref* root) {
    Ref* nr = root;
    // The node is certain to land somewhere below root, so each level counts it on the way down,
    // before any balancing reads the sizes.
    root->size++;
    const bool left = left_of(n->key, root->key);
    Ref* child = left ? root->l : root->r;
    // A new leaf can be attached without balancing, because it has no children that could outweigh
    // the other side of root.
    if (!child) { if (left) setl(root, n); else setr(root, n); return root; }
    // The new top of the child's subtree is not needed here, since put has already linked it under
    // root.
    insert(n, child);
    // Only the side that received the node has grown, so only that side is examined: !left is
    // false, the left check, after a descent to the left.
    maintain(root, !left, nr);
    return nr;
  }
};

// Compares the library tree with the reference node by node; both vectors
// are indexed by insertion.
template <class N, class R>
::testing::AssertionResult same_shape(const std::vector<N*>& ALib, const std::vector<R*>& ARef) {
  // The two trees live at different addresses, so each pointer is translated into its node's
  // insertion number, and links are compared by number. Both vectors must have the same length and
  // order.
  std::unordered_map<const void*, std::size_t> lib_id, ref_id;
  for (std::size_t i = 0; i < ALib.size(); ++i) {
    lib_id[ALib[i]] = i;
    ref_id[ARef[i]] = i;
  }
  auto id = [](const auto& map, const void* p) -> long {
    // Null becomes -1, which no index uses. A link to a node outside the vector makes at throw, so
    // it cannot pass for a match.
    return p == nullptr ? -1 : static_cast<long>(map.at(p));
  };
  for (std::size_t i = 0; i < ALib.size(); ++i) {
    const N* a = ALib[i];
    const R* b = ARef[i];
    if (a->Size != b->size || id(lib_id, a->Parent) != id(ref_id, b->p) ||
        id(lib_id, a->LeftChild()) != id(ref_id, b->l) ||
        id(lib_id, a->RightChild()) != id(ref_id, b->r)) {
      return ::testing::AssertionFailure() << "node " << i << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<std::vector<std::int64_t>> shape_sequences() {
  // The seed is fixed, and the output of mt19937_64 is defined by the standard, so the same key
  // sequences come up on each run.
  std::mt19937_64 rng(7);
  std::vector<std::vector<std::int64_t>> out;
  std::vector<std::int64_t> up, down, zig, few, wide, same;
  for (int i = 0; i < 300; ++i) {
    up.push_back(i);
    down.push_back(-i);
    // Gives 0, 1, -2, 3, -4 and so on, so that new keys land alternately at the two ends of the
    // tree.
    zig.push_back(i % 2 ? i : -i);
    // Only four different values occur among 300 keys, which makes nearly each insertion meet
    // equal keys. The wide sequence does the opposite and covers the signed 64-bit range, negative
    // keys included.
    few.push_back(static_cast<std::int64_t>(rng() % 4));
    wide.push_back(static_cast<std::int64_t>(rng()));
    same.push_back(5);
  }
  return {up, down, zig, few, wide, same};
}

TEST(SBTreeIntKey, InsertShapesMatchTheRecursiveReference) {
  using R = Ref<std::int64_t, false>;
  for (const auto& keys : shape_sequences()) {
    std::vector<TSBTreeIntKey*> lib;
    std::vector<std::unique_ptr<R>> own;
    std::vector<R*> ref;
    TSBTreeIntKey* root = nullptr;
    R* ref_root = nullptr;
    for (std::int64_t k : keys) {
      lib.push_back(new TSBTreeIntKey(k, nullptr));
      root = lib.back()->Insert(root);
      // own holds the reference nodes and frees them, while ref lists the same nodes as plain
      // pointers in the form same_shape expects.
      own.push_back(std::make_unique<R>(k));
      ref.push_back(own.back().get());
      ref_root = ref_root ? R::insert(ref.back(), ref_root) : ref.back();
      // Comparing after each insertion stops at the first step where the shapes part, instead of
      // leaving a difference to be traced back through 300 keys.
      ASSERT_TRUE(same_shape(lib, ref));
    }
    root->DestroyAll(false);
  }
}

// Insertion into trees that Delete reshaped (no longer size-balanced, with
// stale parents on the removed nodes) and into deeper trees: after each
// round of deletes the reference is rebuilt as a copy of the library's
// shape, then both take the same inserts.
TEST(SBTreeIntKey, InsertAfterDeletesMatchesTheRecursiveReference) {
  using R = Ref<std::int64_t, false>;
  std::mt19937_64 rng(11);
  // A span of 16 fills the tree with equal keys; a span of 2^40 makes repeats rare and exercises
  // the ordinary descent.
  for (const std::uint64_t span : {std::uint64_t{16}, std::uint64_t{1} << 40}) {
    std::vector<TSBTreeIntKey*> lib;
    std::vector<std::unique_ptr<R>> own;
    std::vector<R*> ref;
    TSBTreeIntKey* root = nullptr;
    R* ref_root = nullptr;
    for (int round = 0; round < 6; ++round) {
      for (int step = 0; step < 700; ++step) {
        const auto k = static_cast<std::int64_t>(rng() % span);
        lib.push_back(new TSBTreeIntKey(k, nullptr));
        root = lib.back()->Insert(root);
        own.push_back(std::make_unique<R>(k));
        ref.push_back(own.back().get());
        ref_root = ref_root ? R::insert(ref.back(), ref_root) : ref.back();
        // A comparison visits the whole tree, so within a round it is done only on each 61st step,
        // and once more after the last.
        if (step % 61 == 0) {
          ASSERT_TRUE(same_shape(lib, ref));
        }
      }
      ASSERT_TRUE(same_shape(lib, ref));
      // same_shape compares nodes but not the two root variables, so this looks up the library
      // root's insertion number and requires the reference root to have the same one.
      ASSERT_EQ(ref_root, ref[static_cast<std::size_t>(
                              std::find(lib.begin(), lib.end(), root) - lib.begin())]);
      // Delete a third of the nodes; some deleted nodes go back in later.
      std::vector<TSBTreeIntKey*> kept, removed;
      for (TSBTreeIntKey* n : lib) {
        if (rng() % 3 != 0) {
          kept.push_back(n);
          continue;
        }
        TSBTree* const repl = n->Delete();
        // Delete returns the node that moved into the gap. That matters to the caller only if the
        // root itself was removed; otherwise the root variable still names the top.
        if (n == root) root = repl ? rtl::As<TSBTreeIntKey>(repl) : nullptr;
        removed.push_back(n);
      }
      for (std::size_t i = 0; i < removed.size(); ++i) {
        if (i % 2 == 0) {
          kept.push_back(removed[i]);
          // Every second removed node is reused as it is, with the Parent that Delete left in it.
          // The root may be null here, in which case the node starts a new tree.
          root = removed[i]->Insert(root);
        } else {
          delete removed[i];
        }
      }
      ASSERT_TRUE(consistent<TSBTree>(root));
      // The reference takes the library's shape.
      lib = kept;
      own.clear();
      ref.clear();
      std::unordered_map<const TSBTree*, R*> to_ref;
      // All reference nodes must exist before any link is translated, since a child or parent may
      // come later in lib. That is why the copy takes two loops.
      for (TSBTreeIntKey* n : lib) {
        own.push_back(std::make_unique<R>(n->Key()));
        ref.push_back(own.back().get());
        to_ref[n] = ref.back();
      }
      // Turns a library link into the matching reference node and keeps null as null. at throws if
      // a link leads to a node that is not in lib.
      auto mapped = [&to_ref](const TSBTree* n) { return n ? to_ref.at(n) : nullptr; };
      for (std::size_t i = 0; i < lib.size(); ++i) {
        ref[i]->l = mapped(lib[i]->LeftChild());
        ref[i]->r = mapped(lib[i]->RightChild());
        ref[i]->p = mapped(lib[i]->Parent);
        ref[i]->size = lib[i]->Size;
      }
      ref_root = mapped(root);
    }
    root->DestroyAll(false);
  }
}

TEST(SBTreeIntKey, RandomInsertsAndDeletesAgainstASortedModel) {
  std::mt19937_64 rng(42);
  for (int round = 0; round < 4; ++round) {
    const std::uint64_t span = round == 0 ? 8 : 1000;  // many equal keys in round 0
    TSBTreeIntKey* root = nullptr;
    std::vector<TSBTreeIntKey*> model;  // nodes in tree order
    for (int step = 0; step < 1500; ++step) {
      // Two of three steps insert on average, so the tree grows overall while still seeing many
      // deletions. An empty model forces an insertion, which also keeps the modulo below from
      // dividing by zero.
      if (model.empty() || rng() % 3 != 0) {
        auto* n = new TSBTreeIntKey(static_cast<std::int64_t>(rng() % span), nullptr);
        // Descending, and after every equal key.
        const auto at = std::partition_point(model.begin(), model.end(), [n](auto* m) {
          return m->Key() >= n->Key();
        });
        model.insert(at, n);
        root = n->Insert(root);
      } else {
        const std::size_t at = rng() % model.size();
        TSBTreeIntKey* victim = model[at];
        TSBTree* repl = victim->Delete();
        // The model already knows the victim's place, so only the root needs updating, and only
        // when it was the victim. Null then means that the tree is empty.
        if (victim == root) root = repl ? rtl::As<TSBTreeIntKey>(repl) : nullptr;
        EXPECT_EQ(victim->Size, 1);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        delete victim;
      }
      // The checks below look up each index both ways, which is costly, so they run on each 50th
      // step only.
      if (step % 50 != 0) continue;
      ASSERT_TRUE(consistent<TSBTree>(root));
      std::vector<TSBTree*> walked;
      for (TSBTree* n = root ? root->FirstTree() : nullptr; n; n = n->NextTree()) walked.push_back(n);
      ASSERT_EQ(walked, (std::vector<TSBTree*>(model.begin(), model.end())));
      std::vector<TSBTree*> back;
      for (TSBTree* n = root ? root->LastTree() : nullptr; n; n = n->PreviousTree()) back.push_back(n);
      // The backward walk starts at the last node, so it must equal the forward walk once
      // reversed.
      std::reverse(back.begin(), back.end());
      ASSERT_EQ(back, walked);
      for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(root->GetIthTree(static_cast<std::int32_t>(i)), model[i]);
        ASSERT_EQ(model[i]->GetIndex(), static_cast<std::int32_t>(i));
      }
      if (root) {
        // Valid indexes end at Size - 1, so Size itself is the first one past the end.
        EXPECT_EQ(root->GetIthTree(root->Size), nullptr);
      }
    }
    if (root) root->DestroyAll(false);
  }
}

// ---------------------------------------------------------------- float key

std::vector<double> float_in_order(TSBTreeFloatKey* ARoot) {
  // Unlike in_order, this needs a non-null root. The walk stays within float-key nodes, so keys
  // are read without a cast.
  std::vector<double> out;
  for (TSBTreeFloatKey* n = ARoot->FirstTree(); n != nullptr; n = n->NextTree()) out.push_back(n->Key());
  return out;
}

TEST(SBTreeFloatKey, InsertTolerance) {
  struct Case { double First, Second; bool Left; const char* Why; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {1.0, 1.0000005, false, "within 1e-6 above counts as not greater"},
      {1.0, 1.000002, true, "beyond the tolerance goes left"},
      {1.0, 1.0, false, "equal goes right"},
      {1.0, 0.5, false, "smaller goes right"},
      {1.0, nan, false, "NaN new key goes right"},
      {nan, 1.0, false, "NaN node key sends everything right"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    auto* root = new TSBTreeFloatKey(c.First);
    auto* n = new TSBTreeFloatKey(c.Second);
    EXPECT_EQ(n->Insert(root), root);
    // Both sides are compared with the expected one, so a node that landed on neither or on both
    // would fail as well.
    EXPECT_EQ(root->LeftChild() == n, c.Left);
    EXPECT_EQ(root->RightChild() == n, !c.Left);
    EXPECT_EQ(n->Parent, root);
    root->DestroyAll(false);
  }
  auto* root = new TSBTreeFloatKey(1.0);
  root = (new TSBTreeFloatKey(1.0000005))->Insert(root);
  // The slightly larger key comes second: within the tolerance it is treated as not greater and
  // goes right, so the walk is not strictly descending for such close keys.
  EXPECT_EQ(float_in_order(root), (std::vector<double>{1.0, 1.0000005}));
  root->DestroyAll(false);
  // The third key of an increasing run makes the middle key the root.
  root = new TSBTreeFloatKey(1.0);
  root = (new TSBTreeFloatKey(2.0))->Insert(root);
  root = (new TSBTreeFloatKey(3.0))->Insert(root);
  EXPECT_EQ(root->Key(), 2.0);
  EXPECT_EQ(float_in_order(root), (std::vector<double>{3.0, 2.0, 1.0}));
  EXPECT_EQ(root->GetIthTree(2)->GetIndex(), 2);
  EXPECT_EQ(root->LastTree()->GetHeight(), 1);
  root->DestroyAll(false);
}

TEST(SBTreeFloatKey, InsertShapesMatchTheRecursiveReference) {
  using R = Ref<double, true>;
  for (const auto& keys : shape_sequences()) {
    std::vector<TSBTreeFloatKey*> lib;
    std::vector<std::unique_ptr<R>> own;
    std::vector<R*> ref;
    TSBTreeFloatKey* root = nullptr;
    R* ref_root = nullptr;
    for (std::int64_t ik : keys) {
      // The remainder is scaled by 1e-7, so keys 5 apart differ by 5e-7 and go right as if equal,
      // while keys 20 apart differ by 2e-6 and are told apart.
      const double k = static_cast<double>(ik % 1000) * 1e-7;  // many within the tolerance
      lib.push_back(new TSBTreeFloatKey(k));
      root = lib.back()->Insert(root);
      own.push_back(std::make_unique<R>(k));
      ref.push_back(own.back().get());
      ref_root = ref_root ? R::insert(ref.back(), ref_root) : ref.back();
      ASSERT_TRUE(same_shape(lib, ref));
    }
    EXPECT_TRUE(consistent<TSBTreeFloatKey>(root));
    root->DestroyAll(false);
  }
}

// Replaces Insert; the library must call it at every level of the descent.
struct Logged : TSBTreeFloatKey {
  Logged(double AKey, int* ACalls) : TSBTreeFloatKey(AKey), Calls(ACalls) {}
  TSBTreeFloatKey* Insert(TSBTreeFloatKey* Root) override {
    // Counts the call and passes it on. The inherited Insert has to come back through this
    // override for the next level down, or the count would stop at 1.
    ++*Calls;
    return TSBTreeFloatKey::Insert(Root);
  }
  int* Calls;
};

TEST(SBTreeFloatKey, InsertRecursesThroughTheVirtualSlot) {
  int calls = 0;
  TSBTreeFloatKey* root = nullptr;
  for (int k = 0; k < 15; ++k) root = (new TSBTreeFloatKey(k))->Insert(root);
  int path = 0;  // the new, largest key goes down the left side
  // The left spine is measured before the insertion, because balancing afterwards may change its
  // length. Key 100 exceeds all others by more than the tolerance, so it turns left at each node.
  for (const TSBTreeFloatKey* at = root; at != nullptr; at = at->LeftChild()) ++path;
  auto* n = new Logged(100.0, &calls);
  root = n->Insert(root);
  EXPECT_EQ(calls, path);  // one call per node on the path
  EXPECT_EQ(root->FirstTree(), n);
  EXPECT_TRUE(consistent<TSBTreeFloatKey>(root));
  root->DestroyAll(false);
}

// ---------------------------------------------------------------- insert of a node in a tree

// Both key kinds, through the same steps.
template <class N>
N* make_node(int AKey);
template <>
TSBTreeIntKey* make_node<TSBTreeIntKey>(int AKey) {
  return new TSBTreeIntKey(AKey, nullptr);
}
template <>
TSBTreeFloatKey* make_node<TSBTreeFloatKey>(int AKey) {
  return new TSBTreeFloatKey(AKey);
}

// Every node's links and size in order: two equal snapshots mean nothing
// moved. The walk is bounded, so a corrupted tree cannot hang it.
struct Link {
  const void* Node;
  std::int32_t Size;
  const void* Parent;
  const void* Left;
  const void* Right;
  bool operator==(const Link&) const = default;
};
template <class N>
std::vector<Link> links(const N* ARoot) {
  std::vector<Link> out;
  if (ARoot == nullptr) return out;
  // The bound stops the walk at 65 entries. The fixture's trees are far smaller, so an intact tree
  // is recorded in full.
  for (const auto* n = ARoot->FirstTree(); n != nullptr && out.size() <= 64; n = n->NextTree()) {
    out.push_back({n, n->Size, n->Parent, n->LeftChild(), n->RightChild()});
  }
  return out;
}

template <class F>
std::string raised(F ACall) {
  // Only the library's exception type is caught, and anything else ends the test as a failure. The
  // fallback text cannot equal an expected message, so a call that does not raise shows up plainly
  // in the comparison.
  try {
    ACall();
  } catch (const rtl::Exception& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

template <class N>
struct InsertOfATreeNode : ::testing::Test {
  N* a = nullptr;  // keys 1..7
  N* b = nullptr;  // keys 10..12
  void SetUp() override {
    // Tests that insert into or delete from these trees must keep a and b naming the current
    // roots, because TearDown frees from them.
    for (int k = 1; k <= 7; ++k) a = make_node<N>(k)->Insert(a);
    for (int k = 10; k <= 12; ++k) b = make_node<N>(k)->Insert(b);
  }
  void TearDown() override {
    if (a != nullptr) a->DestroyAll(false);
    if (b != nullptr) b->DestroyAll(false);
  }
  // The first node in order with (or without) children, below the root.
  N* below_root(bool AWithChildren) {
    for (auto* n = a->FirstTree(); n != nullptr; n = n->NextTree()) {
      const bool has = n->LeftChild() != nullptr || n->RightChild() != nullptr;
      // The int-key walk yields base-class pointers. The cast down holds because the fixture puts
      // only N nodes into its trees.
      if (n != a && has == AWithChildren) return static_cast<N*>(n);
    }
    return nullptr;
  }
};
using KeyKinds = ::testing::Types<TSBTreeIntKey, TSBTreeFloatKey>;
// The class whose links `consistent` walks: int-key nodes link as TSBTree.
template <class N>
using LinkClass = std::conditional_t<std::is_same_v<N, TSBTreeIntKey>, TSBTree, N>;
TYPED_TEST_SUITE(InsertOfATreeNode, KeyKinds);

TYPED_TEST(InsertOfATreeNode, RaisesAndChangesNothing) {
  using N = TypeParam;
  // The fixture is a template base here, so its members have to be named through this-> for the
  // compiler to find them.
  N* const root = this->a;
  N* const inner = this->below_root(true);
  N* const leaf = this->below_root(false);
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(leaf, nullptr);
  struct Node { N* Which; const char* Role; };
  struct Target { int Which; const char* Role; };  // 0 own root, 1 other tree, 2 null, 3 itself
  // The three nodes cover the separate signs of belonging to a tree: the root has children but no
  // parent, the leaf has a parent but no children, and the inner node has both.
  const Node nodes[] = {{root, "a root with children"}, {inner, "an inner node"},
                        {leaf, "a leaf its parent links to"}};
  const Target targets[] = {{0, "into its own tree"}, {1, "into another tree"},
                            {2, "into an empty tree"}, {3, "into itself"}};
  const std::vector<Link> before_a = links(this->a);
  const std::vector<Link> before_b = links(this->b);
  for (const Node& n : nodes) {
    for (const Target& t : targets) {
      SCOPED_TRACE(std::string(n.Role) + " " + t.Role);
      // The last choice passes the node as its own root. A lone node may do that, but one that is
      // part of a tree must be refused there too.
      N* const into = t.Which == 0 ? this->a : t.Which == 1 ? this->b : t.Which == 2 ? nullptr : n.Which;
      EXPECT_EQ(raised([&] { static_cast<void>(n.Which->Insert(into)); }), "Node is already in a tree");
      // The snapshots are compared after each attempt, so even a size raised on the way down
      // before the refusal would be noticed.
      EXPECT_EQ(links(this->a), before_a);
      EXPECT_EQ(links(this->b), before_b);
    }
  }
  EXPECT_STREQ(qorvan::messages::NodeAlreadyInTree, "Node is already in a tree");
  EXPECT_TRUE(consistent<LinkClass<N>>(this->a));
  EXPECT_TRUE(consistent<LinkClass<N>>(this->b));
}

// Delete leaves Parent naming the former parent; such a node is lone and
// must insert, into its former tree or another, even once the former
// parent is gone.
TYPED_TEST(InsertOfATreeNode, NodesMadeLoneStillInsert) {
  using N = TypeParam;
  N* const leaf = this->below_root(false);
  const auto* former = leaf->Parent;
  EXPECT_EQ(leaf->Delete(), nullptr);
  ASSERT_EQ(leaf->Parent, former);  // stale, as Delete leaves it
  this->a = leaf->Insert(this->a);
  EXPECT_TRUE(consistent<LinkClass<N>>(this->a));
  EXPECT_EQ(this->a->Size, 7);

  // An inner node has a replacement, so Delete returns non-null here. One node moves from a to b,
  // which gives 6 and 4 below.
  N* const inner = this->below_root(true);
  ASSERT_NE(inner->Delete(), nullptr);
  ASSERT_NE(inner->Parent, nullptr);
  this->b = inner->Insert(this->b);
  EXPECT_TRUE(consistent<LinkClass<N>>(this->b));
  EXPECT_EQ(this->a->Size, 6);
  EXPECT_EQ(this->b->Size, 4);

  // The former parent freed: the check must not read it (ASan would tell).
  N* other = nullptr;
  // Three rising keys give 21 on top with 22 on the left and 20 on the right, so orphan is 22 and
  // the other two are freed while its Parent still names 21.
  for (int k = 20; k <= 22; ++k) other = make_node<N>(k)->Insert(other);
  auto* orphan = static_cast<N*>(other->LeftChild());
  ASSERT_EQ(orphan->Delete(), nullptr);
  other->DestroyAll(false);
  this->b = orphan->Insert(this->b);
  EXPECT_TRUE(consistent<LinkClass<N>>(this->b));
  EXPECT_EQ(this->b->Size, 5);

  // A root that Delete emptied has no parent at all; a child unlinked by
  // hand through its parent's setter names a live parent that no longer
  // links to it. Both are lone.
  N* pair = make_node<N>(30);
  N* child = make_node<N>(31);
  pair = child->Insert(pair);
  ASSERT_EQ(pair->LeftChild(), child);
  pair->SetLeftChild(nullptr);
  // The size is put right by hand after unlinking, so that pair enters b as a single node.
  pair->Size = 1;
  ASSERT_EQ(child->Parent, pair);
  this->b = child->Insert(this->b);
  this->b = pair->Insert(this->b);
  EXPECT_TRUE(consistent<LinkClass<N>>(this->b));
  // The 5 nodes counted above plus child and pair make 7.
  EXPECT_EQ(this->b->Size, 7);
}

// A node that Delete made lone and that then heads a tree (inserted into
// an empty tree or into itself, or used as the Root of an insertion) is
// that tree's root: its stale Parent is cleared, so walks from the new tree
// never climb into the former one.
TYPED_TEST(InsertOfATreeNode, NodesMadeLoneStartTreesWithoutAParent) {
  using N = TypeParam;
  struct Case { int How; const char* Why; };  // 0 empty tree, 1 itself, 2 as the Root
  const Case cases[] = {{0, "inserted into an empty tree"}, {1, "inserted into itself"},
                        {2, "used as the Root of an insertion"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    N* const leaf = this->below_root(false);
    ASSERT_EQ(leaf->Delete(), nullptr);
    // Confirms that the stale link is really there, since otherwise the cases would pass without
    // testing that it gets cleared.
    ASSERT_NE(leaf->Parent, nullptr);
    N* tree = c.How == 0 ? leaf->Insert(nullptr) : c.How == 1 ? leaf->Insert(leaf) : leaf;
    EXPECT_EQ(tree, leaf);
    if (c.How == 2) tree = make_node<N>(40)->Insert(leaf);
    EXPECT_TRUE(consistent<LinkClass<N>>(tree));
    // The last of Size nodes has index Size - 1. A climb that ran on into the former tree could
    // add that tree's nodes to the count.
    EXPECT_EQ(tree->LastTree()->GetIndex(), tree->Size - 1);
    EXPECT_EQ(tree->LastTree()->NextTree(), nullptr);
    tree->DestroyAll(false);
  }
  EXPECT_TRUE(consistent<LinkClass<N>>(this->a));
}

// A class that replaces Insert is refused at its first level too.
TEST(SBTreeFloatKey, InsertOfATreeNodeRaisesThroughTheVirtualSlot) {
  int calls = 0;
  TSBTreeFloatKey* root = nullptr;
  for (int k = 0; k < 7; ++k) root = (new TSBTreeFloatKey(k))->Insert(root);
  auto* n = new Logged(100.0, &calls);
  root = n->Insert(root);
  // The first insertion makes one call per level, so its total is kept as the baseline for
  // counting the refused one.
  const int first = calls;
  const std::vector<Link> before = links(root);
  EXPECT_EQ(raised([&] { static_cast<void>(n->Insert(root)); }), qorvan::messages::NodeAlreadyInTree);
  // Exactly one more call means that the refusal comes at the first level, before any descent.
  EXPECT_EQ(calls, first + 1);
  EXPECT_EQ(links(root), before);
  root->DestroyAll(false);
}

TEST(SBTreeFloatKey, DestroyAllFreesChildrenFirst) {
  std::vector<int> freed;
  TSBTreeFloatKey* root = nullptr;
  for (int k = 1; k <= 3; ++k) root = (new TSBTreeFloatKey(k, new Tracked(k, &freed)))->Insert(root);
  root = (new TSBTreeFloatKey(0.0))->Insert(root);
  ASSERT_EQ(root->Key(), 2.0);
  root->DestroyAll(true);
  // The float-key order differs from the int-key one, which frees a node's content before its
  // children's. Code whose contents refer to each other must not assume the same order for both.
  EXPECT_EQ(freed, (std::vector<int>{3, 1, 2}));  // left, right, then own content
}

TEST(SBTreeFloatKey, DeleteAndWalk) {
  TSBTreeFloatKey* root = nullptr;
  std::vector<TSBTreeFloatKey*> nodes;
  for (int k = 0; k < 20; ++k) {
    nodes.push_back(new TSBTreeFloatKey(k));
    root = nodes.back()->Insert(root);
  }
  for (int k = 0; k < 20; k += 2) {
    TSBTreeFloatKey* victim = nodes[static_cast<std::size_t>(k)];
    TSBTreeFloatKey* repl = victim->Delete();
    // Delete already returns a float-key node, so no cast is needed here, unlike in the int-key
    // tests.
    if (victim == root) root = repl;
    delete victim;
  }
  EXPECT_TRUE(consistent<TSBTreeFloatKey>(root));
  std::vector<double> want;
  // Removing the even keys leaves ten odd ones, expected in descending order from 19 to 1.
  for (int k = 19; k > 0; k -= 2) want.push_back(k);
  EXPECT_EQ(float_in_order(root), want);
  for (std::size_t i = 0; i < want.size(); ++i) {
    // Looking up index i and asking the found node for its index must give i again, which also
    // proves the sizes right after the deletions.
    EXPECT_EQ(root->GetIthTree(static_cast<std::int32_t>(i))->Key(), want[i]);
    EXPECT_EQ(root->GetIthTree(static_cast<std::int32_t>(i))->GetIndex(), static_cast<std::int32_t>(i));
  }
  // The const forms walk the same nodes; depths count parent links.
  const TSBTreeFloatKey* croot = root;
  EXPECT_EQ(croot->FirstTree()->Key(), 19.0);
  EXPECT_EQ(croot->LastTree()->Key(), 1.0);
  EXPECT_EQ(root->LastTree()->Key(), 1.0);
  EXPECT_EQ(croot->GetIthTree(3)->Key(), want[3]);
  EXPECT_EQ(croot->FirstTree()->NextTree()->Key(), 17.0);
  EXPECT_EQ(croot->GetHeight(), 0);
  EXPECT_GT(croot->LastTree()->GetHeight(), 0);
  root->DestroyAll(false);
}

}  // namespace
