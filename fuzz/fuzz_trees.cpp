// Size-balanced trees and the Fibonacci heap under arbitrary operation
// sequences, against plain models: the int-key tree's in-order keys equal a
// descending sorted model, ranks and sizes stay consistent and Search finds
// what the model holds; the heap's extractions follow a multiset's minimum.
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

void int_tree(fuzz::Input& in) {
  ta::TSBTreeIntKey* root = nullptr;
  std::multiset<std::int64_t, std::greater<>> model;
  for (int step = 0; step < 80 && !in.Empty(); ++step) {
    if (in.Below(3) != 0 || model.empty()) {
      const std::int64_t key = key_from(in);
      root = (new ta::TSBTreeIntKey(key, nullptr))->Insert(root);  // the tree owns it
      model.insert(key);
    } else {
      const auto at = static_cast<std::int32_t>(in.Below(static_cast<std::uint32_t>(model.size())));
      auto* victim = As<ta::TSBTreeIntKey>(root->GetIthTree(at));
      fuzz::expect(victim != nullptr && victim->GetIndex() == at, "GetIthTree/GetIndex");
      model.erase(model.find(victim->Key()));
      ta::TSBTree* replacement = victim->Delete();
      if (victim == root) root = As<ta::TSBTreeIntKey>(replacement);
      delete victim;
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
