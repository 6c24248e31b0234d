// AddEdge's repeat test is the scan of the start vertex's list as it is at
// the call: checked against a plain model over random scripts of every edit
// a host can make to long lists between the calls, from many threads at
// once on distinct start vertices, and on a list of 2^30 targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GraphReference.hpp"
#include "qorvan/CycleFinder.hpp"

namespace {

using graphs_reference::lists_of;
using graphs_reference::PlainGraph;
using qorvan::CycleFinder::TVertexIdList;
using Graph = graphs_reference::Graph;
using Ids = std::vector<std::int32_t>;

// A host's subclass that takes slot lists out, frees them, puts them back
// and lends them to other graphs, as FAdjList (protected) allows.
class HostGraph : public Graph {
 public:
  using Graph::Graph;
  std::unique_ptr<TVertexIdList> Take(std::int32_t AIndex) { return FAdjList.ExtractAt(AIndex); }
  void PutAt(std::int32_t AIndex, std::unique_ptr<TVertexIdList> AList) {
    FAdjList.Insert(AIndex, std::move(AList));
  }
};

// The edits of a script, each followed by AddEdge calls on the edited list.
enum Edit : int {
  kWriteThenAdd,           // items written in place, then the list's Add
  kWriteThenNoErr,         // ... then AddEdgeNoErr
  kWriteThenAddRange,      // ... then AddRange (of another list, or itself)
  kClearRefill,            // Clear, refilled to the same count and ends
  kSetCountRefill,         // SetCount down, refilled to the same count and ends
  kDeleteRangeRefill,      // DeleteRange, refilled to the same count and ends
  kInsertAfterEqualPair,   // Insert while the last two targets are equal
  kDeleteThenAppend,       // Delete, then the old last item and one more appended
  kFreeAndRebuild,         // the slot list freed, a new one built and put back
  kDeleteInsert,           // Delete + Insert: same count, one target replaced
  kRemoveInsert,           // Remove + Insert
  kCopyAssignSameShape,    // copy-assigned a list of the same count and ends
  kMoveAssign,             // move-assigned another list
  kWriteThroughKept,       // a write through a pointer kept from earlier
  kLendToOtherGraph,       // lent to another graph, edited and added to there
  kPermute,                // Exchange, Reverse or Sort
  kMoveStorage,            // SetCapacity: same items, other storage
  kGrow,                   // a run of new targets through AddEdge
  kEditCount
};

class Script {
 public:
  Script(std::uint32_t ASeed, std::int32_t AVerts, std::int32_t AHubs)
      : FRng(ASeed), FVerts(AVerts), FHubs(AHubs), FGraph(AVerts), FLender(AVerts),
        FRef{std::vector<Ids>(static_cast<std::size_t>(AVerts)), 0},
        FLenderRef{std::vector<Ids>(static_cast<std::size_t>(AVerts)), 0} {
    // Hubs long from the start: 40 to 200 targets each.
    for (std::int32_t h = 0; h < FHubs; ++h) grow(h, 40 + below(160));
  }

  void Step() {
    const auto edit = static_cast<Edit>(below(kEditCount));
    ++FDone[static_cast<std::size_t>(edit)];
    const std::int32_t s = below(FHubs);
    apply(edit, s);
    // The next calls meet the edited list: targets it holds, targets the
    // edit took out or wrote over, fresh ones, and ids out of range.
    const std::int32_t calls = 1 + below(6);
    for (std::int32_t k = 0; k < calls; ++k) add_edge(s, pick_dest(s));
    ASSERT_EQ(list(s).Vector(), model(s)) << "after edit " << edit;
  }

  void Finish() {
    EXPECT_EQ(lists_of(FGraph), FRef.Lists);
    for (std::size_t k = 0; k < FDone.size(); ++k) EXPECT_GT(FDone[k], 10) << "edit " << k;
  }

 private:
  std::int32_t below(std::int32_t ABound) {
    return std::uniform_int_distribution<std::int32_t>(0, ABound - 1)(FRng);
  }
  TVertexIdList& list(std::int32_t AStart) { return *FGraph.AdjList()[AStart]; }
  Ids& model(std::int32_t AStart) { return FRef.Lists[static_cast<std::size_t>(AStart)]; }

  void add_edge(std::int32_t AStart, std::int32_t ADest) {
    if (FRef.AddEdge(AStart, ADest)) {
      FGraph.AddEdge(AStart, ADest);
    } else {
      EXPECT_THROW(FGraph.AddEdge(AStart, ADest), qorvan::rtl::Exception);
    }
  }
  void grow(std::int32_t AStart, std::int32_t ACount) {
    for (std::int32_t k = 0; k < ACount; ++k) add_edge(AStart, below(FVerts));
  }
  std::int32_t pick_dest(std::int32_t AStart) {
    const Ids& m = model(AStart);
    const std::int32_t kind = below(10);
    if (kind < 4 && !m.empty()) return m[static_cast<std::size_t>(below(static_cast<std::int32_t>(m.size())))];
    if (kind < 7 && !FGone.empty()) return FGone[static_cast<std::size_t>(below(static_cast<std::int32_t>(FGone.size())))];
    if (kind == 7) return below(FVerts + 4) - 2;
    return below(FVerts);
  }
  // A target for a write: mostly one of the graph's ids, now and then an
  // id out of range or the start itself (both may be stored by a host).
  std::int32_t any_target(std::int32_t AStart) {
    const std::int32_t kind = below(20);
    if (kind == 0) return FVerts + below(3);
    if (kind == 1) return AStart;
    return below(FVerts);
  }
  void forget(std::int32_t AValue) {
    FGone.push_back(AValue);
    if (FGone.size() > 64) FGone.erase(FGone.begin());
  }
  // Overwrites a few items in the middle, keeping count and both ends.
  void write_middle(std::int32_t AStart, std::int32_t ATimes) {
    TVertexIdList& l = list(AStart);
    Ids& m = model(AStart);
    if (m.size() < 3) return;
    for (std::int32_t k = 0; k < ATimes; ++k) {
      const std::int32_t at = 1 + below(static_cast<std::int32_t>(m.size()) - 2);
      const std::int32_t to = any_target(AStart);
      forget(m[static_cast<std::size_t>(at)]);
      l[at] = to;
      m[static_cast<std::size_t>(at)] = to;
    }
  }
  // Refills a list cut to AKeep items back to the old items' count with the
  // old last item at the end and other items in between.
  void refill(std::int32_t AStart, const Ids& AOld) {
    TVertexIdList& l = list(AStart);
    Ids& m = model(AStart);
    while (m.size() + 1 < AOld.size()) {
      const std::int32_t to = any_target(AStart);
      l.Add(to);
      m.push_back(to);
    }
    if (m.size() < AOld.size()) {
      l.Add(AOld.back());
      m.push_back(AOld.back());
    }
    for (std::size_t i = 0; i < AOld.size(); ++i) {
      if (std::find(m.begin(), m.end(), AOld[i]) == m.end()) forget(AOld[i]);
    }
  }
  // A list of the same count and ends as AOld, with another middle.
  Ids same_shape(std::int32_t AStart, const Ids& AOld) {
    Ids out = AOld;
    for (std::size_t i = 1; i + 1 < out.size(); ++i) {
      if (below(3) == 0) {
        forget(out[i]);
        out[i] = any_target(AStart);
      }
    }
    return out;
  }
  static std::unique_ptr<TVertexIdList> make_list(const Ids& AItems) {
    auto out = std::make_unique<TVertexIdList>();
    for (const std::int32_t v : AItems) out->Add(v);
    return out;
  }

  void apply(Edit AEdit, std::int32_t s) {
    TVertexIdList& l = list(s);
    Ids& m = model(s);
    const auto count = static_cast<std::int32_t>(m.size());
    switch (AEdit) {
      case kWriteThenAdd: {
        write_middle(s, 1 + below(3));
        const std::int32_t to = any_target(s);
        l.Add(to);
        m.push_back(to);
        break;
      }
      case kWriteThenNoErr: {
        write_middle(s, 1 + below(3));
        const std::int32_t to = below(FVerts + 4) - 2;
        FGraph.AddEdgeNoErr(s, to);
        m.push_back(to);
        break;
      }
      case kWriteThenAddRange: {
        write_middle(s, 1 + below(3));
        if (below(4) == 0 && count < 400) {
          l.AddRange(l);
          const Ids copy = m;
          m.insert(m.end(), copy.begin(), copy.end());
        } else {
          TVertexIdList more;
          for (std::int32_t k = below(5); k >= 0; --k) more.Add(any_target(s));
          l.AddRange(more);
          m.insert(m.end(), more.Vector().begin(), more.Vector().end());
        }
        break;
      }
      case kClearRefill: {
        const Ids old = m;
        l.Clear();
        m.clear();
        if (!old.empty()) {
          l.Add(old.front());
          m.push_back(old.front());
        }
        refill(s, old);
        break;
      }
      case kSetCountRefill: {
        const Ids old = m;
        const std::int32_t keep = count == 0 ? 0 : below(count);
        l.SetCount(keep);
        m.resize(static_cast<std::size_t>(keep));
        refill(s, old);
        break;
      }
      case kDeleteRangeRefill: {
        if (count < 4) break;
        const Ids old = m;
        const std::int32_t at = 1 + below(count - 2);
        const std::int32_t n = 1 + below(count - at);
        l.DeleteRange(at, n);
        m.erase(m.begin() + at, m.begin() + at + n);
        refill(s, old);
        break;
      }
      case kInsertAfterEqualPair: {
        if (count < 2) break;
        forget(m[m.size() - 1]);
        l[count - 1] = m[m.size() - 2];
        m.back() = m[m.size() - 2];
        const std::int32_t at = below(count + 1);
        const std::int32_t to = any_target(s);
        l.Insert(at, to);
        m.insert(m.begin() + at, to);
        break;
      }
      case kDeleteThenAppend: {
        if (count < 2) break;
        const std::int32_t old_last = m.back();
        const std::int32_t at = below(count);
        forget(m[static_cast<std::size_t>(at)]);
        l.Delete(at);
        m.erase(m.begin() + at);
        const std::int32_t to = any_target(s);
        l.Add(old_last);
        l.Add(to);
        m.push_back(old_last);
        m.push_back(to);
        break;
      }
      case kFreeAndRebuild: {
        const Ids old = m;
        FGraph.Take(s).reset();  // the slot list is freed ...
        m = same_shape(s, old);  // ... and one of the same shape built,
        FGraph.PutAt(s, make_list(m));  // likely at the freed address
        break;
      }
      case kDeleteInsert: {
        if (count < 3) break;
        const std::int32_t at = 1 + below(count - 2);
        forget(m[static_cast<std::size_t>(at)]);
        l.Delete(at);
        m.erase(m.begin() + at);
        const std::int32_t to = any_target(s);
        l.Insert(at, to);
        m.insert(m.begin() + at, to);
        break;
      }
      case kRemoveInsert: {
        if (count < 3) break;
        const std::int32_t victim = m[static_cast<std::size_t>(1 + below(count - 2))];
        const std::int32_t at = l.Remove(victim);
        m.erase(m.begin() + at);
        forget(victim);
        const std::int32_t to = any_target(s);
        l.Insert(at, to);
        m.insert(m.begin() + at, to);
        break;
      }
      case kCopyAssignSameShape: {
        const Ids shaped = same_shape(s, m);
        const std::unique_ptr<TVertexIdList> other = make_list(shaped);
        l = *other;
        m = shaped;
        break;
      }
      case kMoveAssign: {
        const Ids shaped = same_shape(s, m);
        l = std::move(*make_list(shaped));
        m = shaped;
        break;
      }
      case kWriteThroughKept: {
        // A pointer taken now, AddEdge calls on the list (room reserved,
        // so they do not move it), then a write through the pointer.
        if (count < 3) break;
        l.SetCapacity(count + 8);
        const std::int32_t at = 1 + below(count - 2);
        std::int32_t* kept = &l[at];
        std::int32_t& also = l[0];
        for (std::int32_t k = below(4); k >= 0; --k) add_edge(s, pick_dest(s));
        forget(m[static_cast<std::size_t>(at)]);
        forget(m[0]);
        const std::int32_t to = any_target(s);
        *kept = to;
        m[static_cast<std::size_t>(at)] = to;
        also = m.back();
        m[0] = m.back();
        break;
      }
      case kLendToOtherGraph: {
        // Into a slot of another graph, added to and edited there, back.
        const std::int32_t slot = 1 + below(FVerts - 1);
        std::unique_ptr<TVertexIdList> own = FLender.Take(slot);
        FLender.PutAt(slot, FGraph.Take(s));
        Ids& lent = FLenderRef.Lists[static_cast<std::size_t>(slot)];
        lent = m;
        for (std::int32_t k = 1 + below(6); k > 0; --k) {
          const std::int32_t to = below(2) == 0 && !m.empty() ? m[static_cast<std::size_t>(below(count == 0 ? 1 : count))] : below(FVerts);
          if (FLenderRef.AddEdge(slot, to)) FLender.AddEdge(slot, to);
        }
        TVertexIdList& there = *FLender.AdjList()[slot];
        if (there.Count() > 2) {
          const std::int32_t at = 1 + below(there.Count() - 2);
          lent[static_cast<std::size_t>(at)] = any_target(s);
          there[at] = lent[static_cast<std::size_t>(at)];
        }
        FGraph.PutAt(s, FLender.Take(slot));
        FLender.PutAt(slot, std::move(own));
        m = lent;
        lent.clear();
        break;
      }
      case kPermute: {
        const std::int32_t how = below(3);
        if (how == 0 && count >= 2) {
          const std::int32_t a = below(count);
          const std::int32_t b = below(count);
          l.Exchange(a, b);
          std::swap(m[static_cast<std::size_t>(a)], m[static_cast<std::size_t>(b)]);
        } else if (how == 1) {
          l.Reverse();
          std::reverse(m.begin(), m.end());
        } else {
          l.Sort();
          std::sort(m.begin(), m.end());
        }
        break;
      }
      case kMoveStorage:
        l.SetCapacity(count);
        break;
      case kGrow:
        grow(s, 10 + below(60));
        break;
      case kEditCount:
        break;
    }
  }

  std::mt19937 FRng;
  std::int32_t FVerts;
  std::int32_t FHubs;
  HostGraph FGraph;
  HostGraph FLender;
  PlainGraph FRef;
  PlainGraph FLenderRef;
  Ids FGone;  // targets recently taken out of or written over in a list
  std::array<int, kEditCount> FDone{};
};

}  // namespace

TEST(AddEdgeScan, RandomHostEditsMatchThePlainScan) {
  struct Case { std::uint32_t Seed; std::int32_t Verts, Hubs, Steps; const char* Why; };
  const Case cases[] = {
      {1, 300, 3, 3000, "three hubs over 300 ids: lists of a few hundred, many repeats"},
      {2, 60, 2, 3000, "60 ids: lists full of repeats, every write likely a present target"},
      {3, 2000, 4, 2000, "2000 ids: long lists of mostly new targets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    Script script(c.Seed, c.Verts, c.Hubs);
    for (std::int32_t k = 0; k < c.Steps; ++k) {
      script.Step();
      if (testing::Test::HasFatalFailure()) return;
    }
    script.Finish();
  }
}

TEST(AddEdgeScan, DistinctStartVerticesFromEightThreads) {
  // Each thread fills only its own start vertices (t, t + 8, ...) of one
  // shared graph, with repeats and lists long enough for the wide scans;
  // the thread sanitizer build checks that nothing is shared in writing.
  constexpr std::int32_t kThreads = 8;
  constexpr std::int32_t kPerThread = 6;
  constexpr std::int32_t kVerts = 400;
  Graph g(kVerts);
  std::vector<PlainGraph> refs(kThreads, PlainGraph{std::vector<Ids>(kVerts), 0});
  std::vector<std::thread> threads;
  for (std::int32_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&g, &refs, t] {
      std::mt19937 rng(static_cast<std::uint32_t>(100 + t));
      std::uniform_int_distribution<std::int32_t> own(0, kPerThread - 1);
      std::uniform_int_distribution<std::int32_t> dest(0, kVerts - 1);
      PlainGraph& ref = refs[static_cast<std::size_t>(t)];
      for (int k = 0; k < 6000; ++k) {
        const std::int32_t s = t + kThreads * own(rng);
        const std::int32_t d = dest(rng);
        if (k % 97 == 0) {
          g.AddEdgeNoErr(s, d);
          ref.Lists[static_cast<std::size_t>(s)].push_back(d);
        } else {
          ref.AddEdge(s, d);
          g.AddEdge(s, d);
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  const auto lists = lists_of(g);
  for (std::int32_t v = 0; v < kVerts; ++v) {
    const std::int32_t t = v % kThreads;
    const auto& expected = refs[static_cast<std::size_t>(t)].Lists[static_cast<std::size_t>(v)];
    ASSERT_EQ(lists[static_cast<std::size_t>(v)], expected) << "vertex " << v;
    if (v < kThreads * kPerThread) {
      EXPECT_GT(expected.size(), 200U) << "vertex " << v;
    }
  }
}

TEST(AddEdgeScan, ListOfTwoToTheThirtyTargets) {
  // 4 GiB of targets, reachable with SetCount or AddEdgeNoErr: the scan
  // covers every one with no size arithmetic that could wrap. Long, so run
  // only when asked for.
  if (std::getenv("QORVAN_LONG_TESTS") == nullptr) {
    GTEST_SKIP() << "a 4 GiB list; set QORVAN_LONG_TESTS=1 to run it";
  }
  constexpr std::int32_t kCount = 1 << 30;
  Graph g(3);
  TVertexIdList& l = *g.AdjList()[0];
  l.SetCapacity(kCount + 1);
  l.SetCount(kCount);  // 2^30 targets 0 (stored as a host may)
  l[kCount - 1] = 2;
  g.AddEdge(0, 2);  // present, as the very last item: nothing added
  EXPECT_EQ(l.Count(), kCount);
  g.AddEdge(0, 1);  // absent: appended after a scan of all of them
  ASSERT_EQ(l.Count(), kCount + 1);
  EXPECT_EQ(l.Last(), 1);
  g.AddEdge(0, 1);
  EXPECT_EQ(l.Count(), kCount + 1);
}
