// Size-balanced trees and the Fibonacci heap under arbitrary operation
// sequences, against plain models: the int-key tree's in-order keys equal a
// descending sorted model, ranks and sizes stay consistent and Search finds
// what the model holds, and an Insert of a node already in a tree raises and
// changes nothing; the heap's extractions follow a multiset's minimum.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "FuzzInput.hpp"
#include "qorvan/TreeAlgorithm.hpp"

namespace ta = qorvan::TreeAlgorithm;
using qorvan::rtl::As;

namespace {

std::int64_t key_from(fuzz::Input& in) {
  switch (in.Below(16)) {
    case 0: return std::numeric_limits<std::int64_t>::max();
    case 1: return std::numeric_limits<std::int64_t>::min();
    default: return in.Take<std::int8_t>() / 4;  // many equal keys
  }
}

std::int32_t check_sizes(const ta::TSBTree* ANode, const ta::TSBTree* AParent) {
  if (ANode == nullptr) return 0;
  fuzz::expect(ANode->Parent == AParent, "parent link");
  const std::int32_t size =
      1 + check_sizes(ANode->LeftChild(), ANode) + check_sizes(ANode->RightChild(), ANode);
  fuzz::expect(ANode->Size == size, "subtree size");
  return size;
}

// Every node's links and size in order, to tell that a refused call moved
// nothing.
struct Link {
  const ta::TSBTree* Node;
  std::int32_t Size;
  const ta::TSBTree* Parent;
  const ta::TSBTree* Left;
  const ta::TSBTree* Right;
  bool operator==(const Link&) const = default;
};
std::vector<Link> links(const ta::TSBTree* ARoot) {
  std::vector<Link> out;
  for (const ta::TSBTree* n = ARoot ? ARoot->FirstTree() : nullptr; n != nullptr; n = n->NextTree()) {
    out.push_back({n, n->Size, n->Parent, n->LeftChild(), n->RightChild()});
  }
  return out;
}

// Insert of a node that is in a tree (root, inner node or leaf), into its
// own tree, another one, an empty one or itself, must raise and leave both
// trees exactly as they were.
void insert_tree_node(fuzz::Input& in, ta::TSBTreeIntKey* ARoot, ta::TSBTreeIntKey* AOther,
                      std::int32_t ACount) {
  const auto at = static_cast<std::int32_t>(in.Below(static_cast<std::uint32_t>(ACount)));
  auto* node = As<ta::TSBTreeIntKey>(ARoot->GetIthTree(at));
  const bool linked = node->Parent != nullptr || node->LeftChild() != nullptr ||
                      node->RightChild() != nullptr;
  if (!linked) return;  // a one-node tree: its root is lone
  ta::TSBTreeIntKey* const targets[] = {ARoot, AOther, nullptr, node};
  ta::TSBTreeIntKey* const into = targets[in.Below(4)];
  const std::vector<Link> before = links(ARoot);
  const std::vector<Link> before_other = links(AOther);
  try {
    static_cast<void>(node->Insert(into));
    fuzz::fail("Insert accepted a node that is in a tree");
  } catch (const qorvan::rtl::Exception& e) {
    fuzz::expect(e.Message() == qorvan::messages::NodeAlreadyInTree, "Insert refusal message");
  }
  fuzz::expect(links(ARoot) == before, "refused Insert changed its tree");
  fuzz::expect(links(AOther) == before_other, "refused Insert changed the other tree");
}

void int_tree(fuzz::Input& in) {
  ta::TSBTreeIntKey* root = nullptr;
  std::multiset<std::int64_t, std::greater<>> model;
  // Nodes that Delete made lone; their Parent still names a former parent,
  // which may be freed before they are inserted again.
  std::vector<ta::TSBTreeIntKey*> lone;
  ta::TSBTreeIntKey* other = nullptr;
  for (int k = 0; k < 3; ++k) other = (new ta::TSBTreeIntKey(100 + k, nullptr))->Insert(other);
  for (int step = 0; step < 80 && !in.Empty(); ++step) {
    const std::uint32_t op = in.Below(8);
    if (op < 5 || model.empty()) {
      ta::TSBTreeIntKey* node = nullptr;
      if (!lone.empty() && op == 4) {
        node = lone.back();
        lone.pop_back();
      } else {
        node = new ta::TSBTreeIntKey(key_from(in), nullptr);  // the tree owns it
      }
      root = node->Insert(root);
      model.insert(node->Key());
    } else if (op == 7) {
      insert_tree_node(in, root, other, static_cast<std::int32_t>(model.size()));
    } else {
      const auto at = static_cast<std::int32_t>(in.Below(static_cast<std::uint32_t>(model.size())));
      auto* victim = As<ta::TSBTreeIntKey>(root->GetIthTree(at));
      fuzz::expect(victim != nullptr && victim->GetIndex() == at, "GetIthTree/GetIndex");
      model.erase(model.find(victim->Key()));
      ta::TSBTree* replacement = victim->Delete();
      if (victim == root) root = As<ta::TSBTreeIntKey>(replacement);
      if (op == 6) {
        lone.push_back(victim);
      } else {
        delete victim;
      }
    }
    if (root != nullptr) fuzz::expect(root->Parent == nullptr, "root has no parent");
    fuzz::expect(check_sizes(root, nullptr) == static_cast<std::int32_t>(model.size()), "size");
    std::int32_t index = 0;
    auto expected = model.begin();
    for (const ta::TSBTree* n = root ? root->FirstTree() : nullptr; n != nullptr; n = n->NextTree()) {
      fuzz::expect(expected != model.end(), "walk longer than the model");
      fuzz::expect(As<const ta::TSBTreeIntKey>(n)->Key() == *expected, "in-order keys descend");
      fuzz::expect(n->GetIndex() == index, "rank along the walk");
      ++expected;
      ++index;
    }
    fuzz::expect(expected == model.end(), "walk shorter than the model");
    const std::int64_t probe = key_from(in);
    const ta::TSBTreeIntKey* hit = ta::TSBTreeIntKey::Search(root, probe);
    if (hit != nullptr) {
      const long double d = static_cast<long double>(hit->Key()) - static_cast<long double>(probe);
      fuzz::expect(d >= -1 && d <= 1, "Search result within 1");
    }
    if (model.count(probe) != 0) fuzz::expect(hit != nullptr, "Search finds a held key");
  }
  if (root != nullptr) root->DestroyAll(false);
  other->DestroyAll(false);
  for (ta::TSBTreeIntKey* node : lone) delete node;
}

void heap(fuzz::Input& in) {
  ta::TFHeap heap, other;
  std::multiset<double> model, other_model;
  std::vector<ta::TTarjanNode*> live;  // nodes in `heap`
  for (int step = 0; step < 120 && !in.Empty(); ++step) {
    switch (in.Below(6)) {
      case 0:
      case 1: {
        const double key = in.Take<std::int8_t>() / 2.0;
        auto* node = new ta::TTarjanNode(key);  // the heap takes ownership
        heap.InsertOneNode(node);
        live.push_back(node);
        model.insert(key);
        break;
      }
      case 2: {
        std::unique_ptr<ta::TTarjanNode> out = heap.ExtractMinNode();
        if (model.empty()) {
          fuzz::expect(out == nullptr, "extract from an empty heap");
          break;
        }
        fuzz::expect(out != nullptr && out->Key() == *model.begin(), "extracted key is the minimum");
        model.erase(model.begin());
        live.erase(std::find(live.begin(), live.end(), out.get()));
        break;
      }
      case 3: {
        if (live.empty()) break;
        ta::TTarjanNode* node = live[in.Below(static_cast<std::uint32_t>(live.size()))];
        const double lower = node->Key() - in.Below(8);
        model.erase(model.find(node->Key()));
        heap.DecreaseKey(node, lower);
        model.insert(lower);
        try {
          heap.DecreaseKey(node, lower + 1);
          fuzz::fail("DecreaseKey accepted a larger key");
        } catch (const qorvan::rtl::Exception& e) {
          fuzz::expect(e.Message() == qorvan::messages::NewKeyNotDecreased, "DecreaseKey message");
        }
        break;
      }
      case 4: {
        if (live.empty()) break;
        const auto at = in.Below(static_cast<std::uint32_t>(live.size()));
        ta::TTarjanNode* node = live[at];
        model.erase(model.find(node->Key()));
        heap.DeleteOneNode(node);
        live.erase(live.begin() + at);
        delete node;  // removed nodes are the caller's
        break;
      }
      default: {
        // Fill the other heap a little, then unite it into this one.
        for (std::uint32_t k = in.Below(4); k > 0; --k) {
          const double key = in.Take<std::int8_t>() / 2.0;
          auto* node = new ta::TTarjanNode(key);
          other.InsertOneNode(node);
          live.push_back(node);
          other_model.insert(key);
        }
        heap.Union(other);
        model.insert(other_model.begin(), other_model.end());
        other_model.clear();
        fuzz::expect(other.Count() == 0 && other.MinNode() == nullptr, "united heap is empty");
        break;
      }
    }
    fuzz::expect(heap.Count() == static_cast<std::int32_t>(model.size()), "heap count");
    if (!model.empty()) fuzz::expect(heap.MinNode()->Key() == *model.begin(), "MinNode key");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  fuzz::Input in(AData, ASize);
  if (in.Below(2) == 0) {
    int_tree(in);
  } else {
    heap(in);
  }
  return 0;
}
