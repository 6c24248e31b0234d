// Directed graphs and the components finder on arbitrary edge lists:
// components against plain reachability (before and after Reset), and
// targets outside the graph (stored through AddEdgeNoErr) raising without
// changing the finder.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "FuzzInput.hpp"
#include "graphs/GraphReference.hpp"
#include "qorvan/CycleFinder.hpp"

namespace cf = qorvan::CycleFinder;
using graphs_reference::closure_components;
using Graph = graphs_reference::Graph;

namespace {

// Turns fuzzer bytes into a small graph, searches its components, and compares them with a plain
// reachability computation, once on the whole graph and once after a reset. Components are
// compared as sets of sets, so neither their order nor the order inside them matters. A flag
// records whether a target outside the graph was stored: only then may a search raise, and then
// the comparison is skipped.
std::set<std::set<std::int32_t>> found(const cf::TTarjanComponents& AFinder) {
  std::set<std::set<std::int32_t>> out;
  for (const cf::TVertexIdList* c : AFinder.SCCs()) out.insert({c->begin(), c->end()});
  return out;
}

}  // namespace

// Returns 0 on each normal path; a broken expectation aborts the process instead.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  fuzz::Input in(AData, ASize);
  const auto n = static_cast<std::int32_t>(in.Below(14) + 1);
  const std::int32_t least = static_cast<std::int32_t>(in.Below(4)) - 1;
  // Ranges from -1 to n, one step beyond the valid vertices on each side; those two values end the
  // run before the reset.
  const std::int32_t reset_to = static_cast<std::int32_t>(in.Below(static_cast<std::uint32_t>(n) + 2)) - 1;
  Graph g(n);
  bool outside = false;
  const auto edges = in.Below(48);
  for (std::uint32_t k = 0; k < edges && !in.Empty(); ++k) {
    const auto from = static_cast<std::int32_t>(in.Below(static_cast<std::uint32_t>(n)));
    const auto kind = in.Below(16);
    if (kind == 0) {
      // A target the checked form rejects, stored unchecked.
      const std::int32_t to = in.Below(2) == 0 ? -1 : n + static_cast<std::int32_t>(in.Below(3));
      try {
        g.AddEdge(from, to);
        // Aborts rather than throws, so the handler below cannot swallow this failure.
        fuzz::fail("AddEdge accepted a target outside the graph");
      } catch (const qorvan::rtl::Exception& e) {
        fuzz::expect(e.Message() == qorvan::messages::AddEdgeOutOfRange, "AddEdge message");
      }
      g.AddEdgeNoErr(from, to);
      outside = true;
    } else {
      // Self-loops and repeated edges can occur here and are left for AddEdge to ignore.
      g.AddEdge(from, static_cast<std::int32_t>(in.Below(static_cast<std::uint32_t>(n))));
    }
  }

  cf::TTarjanComponents finder(g, least);
  try {
    finder.GetStrongConnectedCompnents();
  } catch (const qorvan::rtl::EArgumentOutOfRangeException&) {
    // An outside target may also go unnoticed, so the flag permits an exception but does not
    // demand one.
    fuzz::expect(outside, "raised on a graph without outside targets");
    fuzz::expect(finder.SCCs().Count() == 0, "a failed search left components behind");
    return 0;
  }
  // The reference gets the same least value, so both sides filter components alike.
  if (!outside) fuzz::expect(found(finder) == closure_components(g, least), "components");
  const std::int32_t longest = cf::TTarjanComponents::GetLongestComponent(finder.SCCs());
  // -1 is accepted as well as any valid index into the component list.
  fuzz::expect(longest >= -1 && longest < finder.SCCs().Count(), "longest index");
  cf::TVertexIdList lowest;
  (void)finder.GetLowestIdComponent(lowest);
  (void)finder.IsSoleCircuit();

  if (reset_to < 0 || reset_to >= n) return 0;
  try {
    finder.Reset(reset_to);
    finder.GetStrongConnectedCompnents();
  } catch (const qorvan::rtl::EArgumentOutOfRangeException&) {
    fuzz::expect(outside, "Reset search raised on a graph without outside targets");
    return 0;
  }
  if (!outside) {
    // The reference runs on the finder's current graph, not on g, because Reset changes which
    // graph is searched.
    fuzz::expect(found(finder) == closure_components(*finder.Graph(), least), "components after Reset");
  }
  return 0;
}
