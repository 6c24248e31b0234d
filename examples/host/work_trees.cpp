// Size-balanced trees and the Fibonacci heap, as a host drives them: the
// host allocates the nodes, keeps the root, and frees through the library.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Work.hpp"
#include "qorvan/TreeAlgorithm.hpp"

namespace host {

namespace {

// Host content that counts how often the library frees it.
struct Part : qorvan::rtl::TObject {
  explicit Part(int* AFreed) : Freed(AFreed) {}
  // Counts through a borrowed pointer, so the counter must outlive every Part.
  ~Part() override { ++*Freed; }
  int* Freed;
};

}  // namespace

// Drives both trees and the heap through whole lifetimes. Insert returns the root to use from then
// on, and the trees are released through their root. Heap nodes are also remembered in a vector,
// because later calls name them by pointer.
void work_trees() {
  using namespace qorvan::TreeAlgorithm;
  namespace rtl = qorvan::rtl;

  section("size-balanced tree with integer keys");
  int freed = 0;
  TSBTreeIntKey* root = nullptr;
  // Insert is called on the new node and given the current root, null for the first key. Its
  // result must replace root, since balancing can put another node on top: key 1 goes in first,
  // yet 4 ends as the root.
  for (std::int64_t k = 1; k <= 7; ++k) root = (new TSBTreeIntKey(k, new Part(&freed)))->Insert(root);
  check(root->Key() == 4 && root->Size == 7, "keys 1..7 inserted: root 4, Size 7");
  // Positions count from the largest key down, so 0 is key 7 and 6 is key 1.
  check(rtl::As<TSBTreeIntKey>(root->GetIthTree(0))->Key() == 7, "GetIthTree(0) is the largest key");
  const TSBTreeIntKey* five = root->Search(5);
  // Keys within 1 of the target count as a match, and the search starts at the root, so 4 answers
  // for 5 although 5 is present.
  check(five != nullptr && five->Key() == 4, "Search(5) meets key 4 first (window of 1)");
  const TSBTreeIntKey* one = TSBTreeIntKey::Search(root, 0);
  check(one != nullptr && one->GetIndex() == 6, "Search(0) finds key 1, at position 6");
  int walked = 0;
  // Starts above the largest key, so the first comparison passes.
  std::int64_t last = 8;
  bool descending = true;
  for (const TSBTree* n = root->FirstTree(); n != nullptr; n = n->NextTree(), ++walked) {
    const std::int64_t key = rtl::As<const TSBTreeIntKey>(n)->Key();
    descending = descending && key < last;
    last = key;
  }
  check(walked == 7 && descending, "NextTree walks 7 keys in descending order");
  // Frees the contents along with the tree; root, five and one must not be used afterwards.
  root->DestroyAll(true);
  check(freed == 7, "DestroyAll(true) freed all 7 contents");

  section("size-balanced tree with double keys");
  TSBTreeFloatKey* froot = new TSBTreeFloatKey(1.0);
  // 1.0000005 is within 1e-6 of 1.0, so it counts as equal and lands behind it. 1.000002 lies
  // further away and goes in front as the larger key.
  froot = (new TSBTreeFloatKey(1.0000005))->Insert(froot);
  froot = (new TSBTreeFloatKey(1.000002))->Insert(froot);
  check(froot->FirstTree()->Key() == 1.000002 && froot->LastTree()->Key() == 1.0000005,
        "1e-6 tolerance: order 1.000002, 1.0, 1.0000005");
  froot->DestroyAll(false);

  section("Fibonacci heap");
  TFHeap heap;
  std::vector<TTarjanNode*> nodes;
  for (double k : {5.0, 3.0, 8.0}) {
    nodes.push_back(new TTarjanNode(k));
    heap.InsertOneNode(nodes.back());
  }
  check(heap.MinNode()->Key() == 3 && heap.Count() == 3, "keys 5, 3, 8: MinNode 3, Count 3");
  // Ownership moves to first, which deletes the node at the end of the function, so nodes[1] must
  // not be deleted by hand.
  std::unique_ptr<TTarjanNode> first = heap.ExtractMinNode();
  check(first && first->Key() == 3 && heap.MinNode()->Key() == 5, "ExtractMinNode hands back 3");
  try {
    heap.DecreaseKey(nodes[0], 6);
    check(false, "DecreaseKey to a larger key raises");
  } catch (const rtl::Exception& e) {
    check(std::string(e.what()) == qorvan::messages::NewKeyNotDecreased,
          std::string("caught across the boundary: ") + e.what());
  }
  // The rejected call above left the heap usable; lowering 8 to 1 puts it below the remaining 5.
  heap.DecreaseKey(nodes[2], 1);
  check(heap.MinNode() == nodes[2], "DecreaseKey(8 -> 1) makes it the minimum");
  TFHeap other;
  other.InsertOneNode(new TTarjanNode(0.5));
  heap.Union(other);
  // The three nodes are now 5, 1 and 0.5. The emptied heap no longer holds the node it gave away.
  check(heap.Count() == 3 && heap.MinNode()->Key() == 0.5 && other.Count() == 0,
        "Union moves the other heap's nodes");
  heap.DeleteOneNode(nodes[0]);
  check(heap.Count() == 2, "DeleteOneNode removes without freeing");
  // The removed node belongs to the host again; the other two stay with the heap.
  delete nodes[0];
}

}  // namespace host
