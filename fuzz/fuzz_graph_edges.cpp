// AddEdge's repeat test against the plain scan, with host edits of the
// lists between the calls: AddEdgeNoErr and every TList operation through
// AdjList() (writes anywhere, Add, AddRange, Insert, Delete, DeleteRange,
// Remove, Clear, SetCount, Exchange, Reverse, Sort, SetCapacity, copy
// assignment), any number of them in a row. The edited list is compared
// with its model after every step.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "FuzzInput.hpp"
#include "graphs/GraphReference.hpp"
#include "qorvan/CycleFinder.hpp"

using graphs_reference::Graph;
using graphs_reference::lists_of;
using graphs_reference::PlainGraph;
using qorvan::CycleFinder::TVertexIdList;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  fuzz::Input in(AData, ASize);
  const auto n = static_cast<std::int32_t>(in.Below(120) + 2);
  const auto hubs = static_cast<std::uint32_t>(std::min<std::int32_t>(n, static_cast<std::int32_t>(in.Below(3)) + 1));
  Graph g(n);
  PlainGraph ref{std::vector<std::vector<std::int32_t>>(static_cast<std::size_t>(n)), 0};
  const auto below = [&in](std::int32_t ABound) {
    return static_cast<std::int32_t>(in.Below(static_cast<std::uint32_t>(ABound)));
  };
  // Targets a host may write: the graph's ids, a few beyond, the start.
  const auto target = [&](std::int32_t AStart) {
    const std::int32_t t = below(n + 4) - 2;
    return t == n + 1 ? AStart : t;
  };
  const auto add_edge = [&](std::int32_t AStart, std::int32_t ADest) {
    if (ref.AddEdge(AStart, ADest)) {
      g.AddEdge(AStart, ADest);
    } else {
      bool raised = false;
      try {
        g.AddEdge(AStart, ADest);
      } catch (const qorvan::rtl::Exception&) {
        raised = true;
      }
      fuzz::expect(raised, "AddEdge out of range did not raise");
    }
  };
  for (int k = 0; k < 3000 && !in.Empty(); ++k) {
    const auto from = static_cast<std::int32_t>(in.Below(hubs));
    auto& list = *g.AdjList()[from];
    auto& model = ref.Lists[static_cast<std::size_t>(from)];
    const auto count = static_cast<std::int32_t>(model.size());
    const auto op = in.Below(64);
    if (op < 24) {
      // A run of edges from one hub, so that its list grows long.
      const std::int32_t first = below(n);
      const std::int32_t run = below(40) + 1;
      for (std::int32_t j = 0; j < run; ++j) add_edge(from, (first + j * 7) % n);
    } else if (op < 32) {
      // One checked edge: a present target, or any id (out of range too).
      const std::int32_t to = count > 0 && op < 28 ? model[static_cast<std::size_t>(below(count))]
                                                    : below(n + 4) - 2;
      add_edge(from, to);
    } else if (op < 36) {
      const std::int32_t to = target(from);
      g.AddEdgeNoErr(from, to);
      model.push_back(to);
    } else if (op < 42 && count > 0) {
      // A write anywhere, the middle included.
      const std::int32_t at = below(count);
      const std::int32_t to = target(from);
      list[at] = to;
      model[static_cast<std::size_t>(at)] = to;
    } else if (op == 42 && count > 0) {
      const std::int32_t at = below(count);
      list.Delete(at);
      model.erase(model.begin() + at);
    } else if (op == 43 && count > 0) {
      const std::int32_t at = below(count);
      const std::int32_t len = below(count - at + 1);
      list.DeleteRange(at, len);
      model.erase(model.begin() + at, model.begin() + at + len);
    } else if (op == 44) {
      list.Clear();
      model.clear();
    } else if (op == 45) {
      const std::int32_t to = below(count + 3);
      list.SetCount(to);
      model.resize(static_cast<std::size_t>(to));
    } else if (op == 46) {
      const std::int32_t to = target(from);
      list.Add(to);
      model.push_back(to);
    } else if (op == 47) {
      const std::int32_t at = below(count + 1);
      const std::int32_t to = target(from);
      list.Insert(at, to);
      model.insert(model.begin() + at, to);
    } else if (op == 48 && count > 0) {
      const std::int32_t victim = model[static_cast<std::size_t>(below(count))];
      const std::int32_t at = list.Remove(victim);
      fuzz::expect(at >= 0, "Remove missed a stored target");
      model.erase(model.begin() + at);
    } else if (op == 49 && count > 0) {
      const std::int32_t a = below(count);
      const std::int32_t b = below(count);
      list.Exchange(a, b);
      std::swap(model[static_cast<std::size_t>(a)], model[static_cast<std::size_t>(b)]);
    } else if (op == 50) {
      list.Reverse();
      std::reverse(model.begin(), model.end());
    } else if (op == 51) {
      list.Sort();
      std::sort(model.begin(), model.end());
    } else if (op == 52) {
      list.SetCapacity(count);
    } else if (op == 53) {
      // Copy-assigned a list of the same count and ends.
      TVertexIdList other;
      for (std::int32_t i = 0; i < count; ++i) {
        const bool end = i == 0 || i == count - 1;
        other.Add(end ? model[static_cast<std::size_t>(i)] : target(from));
      }
      list = other;
      model = other.Vector();
    } else if (op == 54) {
      TVertexIdList more;
      for (std::int32_t i = below(4); i >= 0; --i) more.Add(target(from));
      if (below(2) == 0 || count > 512) {
        list.AddRange(more);
        model.insert(model.end(), more.Vector().begin(), more.Vector().end());
      } else {
        list.AddRange(list);
        const auto copy = model;
        model.insert(model.end(), copy.begin(), copy.end());
      }
    }
    fuzz::expect(list.Vector() == model, "list differs from the plain scan's");
  }
  fuzz::expect(lists_of(g) == ref.Lists, "lists differ from the plain scan");
  return 0;
}
