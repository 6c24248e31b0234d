// AddEdge's duplicate test on long adjacency lists against the plain scan,
// with AddEdgeNoErr and changes made through AdjList() (removals, clears,
// appends, overwritten ends, sorting, storage moves) between the edges.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "FuzzInput.hpp"
#include "graphs/GraphReference.hpp"
#include "qorvan/CycleFinder.hpp"

using graphs_reference::Graph;
using graphs_reference::lists_of;
using graphs_reference::PlainGraph;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  fuzz::Input in(AData, ASize);
  const auto n = static_cast<std::int32_t>(in.Below(120) + 2);
  const auto hubs = static_cast<std::uint32_t>(std::min<std::int32_t>(n, static_cast<std::int32_t>(in.Below(3)) + 1));
  Graph g(n);
  PlainGraph ref{std::vector<std::vector<std::int32_t>>(static_cast<std::size_t>(n)), 0};
  const auto below = [&in](std::int32_t ABound) {
    return static_cast<std::int32_t>(in.Below(static_cast<std::uint32_t>(ABound)));
  };
  for (int k = 0; k < 3000 && !in.Empty(); ++k) {
    const auto from = static_cast<std::int32_t>(in.Below(hubs));
    auto& list = *g.AdjList()[from];
    auto& model = ref.Lists[static_cast<std::size_t>(from)];
    const auto op = in.Below(64);
    if (op < 48) {
      // A run of edges from one hub, so that its list grows long.
      const std::int32_t first = below(n);
      const std::int32_t run = below(40) + 1;
      for (std::int32_t j = 0; j < run; ++j) {
        const std::int32_t to = (first + j * 7) % n;
        ref.AddEdge(from, to);
        g.AddEdge(from, to);
      }
    } else if (op < 52) {
      const std::int32_t to = below(n + 4) - 2;
      g.AddEdgeNoErr(from, to);
      model.push_back(to);
    } else if (op < 55 && list.Count() > 0) {
      const std::int32_t at = below(list.Count());
      list.Delete(at);
      model.erase(model.begin() + at);
    } else if (op == 55) {
      list.Clear();
      model.clear();
    } else if (op == 56) {
      const std::int32_t to = below(n);
      list.Add(to);
      model.push_back(to);
    } else if (op == 57 && list.Count() > 0) {
      const std::int32_t to = below(n);
      list[list.Count() - 1] = to;
      model.back() = to;
    } else if (op == 58 && list.Count() > 0) {
      const std::int32_t to = below(n);
      list[0] = to;
      model.front() = to;
    } else if (op == 59) {
      list.Sort();
      std::sort(model.begin(), model.end());
    } else if (op == 60) {
      list.SetCapacity(list.Count());
    } else if (op == 61) {
      const std::int32_t to = below(n);
      list.Insert(0, to);
      model.insert(model.begin(), to);
    }
    if (op >= 48) {
      // One checked edge after each outside change, so that every change
      // meets a duplicate test on its own (several changes in a row that
      // keep a long list's count, storage and both ends are not seen).
      const std::int32_t to = below(n);
      ref.AddEdge(from, to);
      g.AddEdge(from, to);
    }
  }
  fuzz::expect(lists_of(g) == ref.Lists, "lists differ from the plain scan");
  return 0;
}
