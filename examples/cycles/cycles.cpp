// Enumerates the elementary cycles of a directed graph, driving the
// library's loop: find the components, take the one holding the lowest
// vertex id s, build its graph, list the cycles through s in it (Johnson's
// circuit search, with an explicit stack), then cut the graph to the ids
// above s and repeat until no component of two or more vertices is left.
// Reference: D. B. Johnson, "Finding all the elementary circuits of a
// directed graph", SIAM J. Computing 4(1), 1975.
//
// Usage: qorvan_cycles FILE [--list]     graph from a file: the vertex
//                                        count, then "from to" pairs; '#'
//                                        starts a comment
//        qorvan_cycles --random N E SEED [--list]
//        qorvan_cycles --self-test       compares with brute force on
//                                        small random graphs
// Self-loops and repeated edges are ignored, as AddEdge ignores them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qorvan/CycleFinder.hpp"

namespace {

using qorvan::CycleFinder::TDirectedGraph;
using qorvan::CycleFinder::TTarjanComponents;
using qorvan::CycleFinder::TVertexIdList;
using Graph = TDirectedGraph<std::int32_t>;
using Cycle = std::vector<std::int32_t>;
using CycleSink = std::function<void(const Cycle&)>;

std::size_t at(std::int32_t AId) { return static_cast<std::size_t>(AId); }

// The cycles through s in the component graph AComp, all of whose vertices
// are >= s. Each cycle is reported once, starting at s.
void circuits_through(const Graph& AComp, std::int32_t s, const CycleSink& ASink) {
  const std::size_t n = at(AComp.MaxVertexId() + 1);
  std::vector<bool> blocked(n, false);
  std::vector<std::vector<std::int32_t>> b_lists(n);
  struct Frame {
    std::int32_t V;
    std::int32_t Next;
    bool Found;
  };
  std::vector<Frame> frames{{s, 0, false}};
  Cycle path{s};
  blocked[at(s)] = true;
  std::vector<std::int32_t> todo;
  while (!frames.empty()) {
    Frame& f = frames.back();
    const TVertexIdList& targets = *AComp.AdjList()[f.V];
    if (f.Next < targets.Count()) {
      const std::int32_t w = targets[f.Next++];
      if (w == s) {
        ASink(path);
        f.Found = true;
      } else if (!blocked[at(w)]) {
        frames.push_back({w, 0, false});
        path.push_back(w);
        blocked[at(w)] = true;
      }
      continue;
    }
    const Frame done = f;
    frames.pop_back();
    path.pop_back();
    if (done.Found) {
      // Unblock done.V and, through the B lists, whatever waited on it.
      todo.assign(1, done.V);
      while (!todo.empty()) {
        const std::int32_t x = todo.back();
        todo.pop_back();
        if (!blocked[at(x)]) continue;
        blocked[at(x)] = false;
        for (const std::int32_t y : b_lists[at(x)]) todo.push_back(y);
        b_lists[at(x)].clear();
      }
    } else {
      for (const std::int32_t w : targets) {
        auto& waiting = b_lists[at(w)];
        if (std::find(waiting.begin(), waiting.end(), done.V) == waiting.end()) {
          waiting.push_back(done.V);
        }
      }
    }
    if (!frames.empty()) frames.back().Found = frames.back().Found || done.Found;
  }
}

// The library's loop. AGraph stays the caller's; the finder owns the
// subgraphs that Reset makes.
std::uint64_t enumerate_cycles(Graph& AGraph, const CycleSink& ASink) {
  std::uint64_t count = 0;
  TTarjanComponents finder(AGraph, 1);
  finder.GetStrongConnectedCompnents();
  for (;;) {
    TVertexIdList scc;
    const std::int32_t s = finder.GetLowestIdComponent(scc);
    if (scc.Count() == 0) break;
    const std::unique_ptr<Graph> comp = finder.Graph()->Construct(scc);
    circuits_through(*comp, s, [&](const Cycle& c) {
      ++count;
      if (ASink) ASink(c);
    });
    finder.Reset(s + 1);
    finder.GetStrongConnectedCompnents();
  }
  return count;
}

// Brute force: every sequence of distinct vertices that starts at its
// smallest one is tested for being a cycle, edges or not.
std::vector<Cycle> brute_force(std::int32_t ANum, const std::vector<std::vector<bool>>& AEdge) {
  std::vector<Cycle> out;
  Cycle seq;
  std::vector<bool> used(at(ANum), false);
  std::function<void()> extend = [&] {
    if (seq.size() >= 2) {
      bool cycle = true;
      for (std::size_t i = 0; i < seq.size() && cycle; ++i) {
        cycle = AEdge[at(seq[i])][at(seq[(i + 1) % seq.size()])];
      }
      if (cycle) out.push_back(seq);
    }
    for (std::int32_t v = seq.front() + 1; v < ANum; ++v) {
      if (used[at(v)]) continue;
      used[at(v)] = true;
      seq.push_back(v);
      extend();
      seq.pop_back();
      used[at(v)] = false;
    }
  };
  for (std::int32_t s0 = 0; s0 < ANum; ++s0) {
    seq.assign(1, s0);
    extend();
  }
  std::sort(out.begin(), out.end());
  return out;
}

int self_test() {
  std::mt19937 rng(2024);
  int failures = 0;
  const int rounds = 300;
  for (int round = 0; round < rounds; ++round) {
    const std::int32_t n = std::uniform_int_distribution<std::int32_t>(1, 7)(rng);
    const std::int32_t m = std::uniform_int_distribution<std::int32_t>(0, n * n)(rng);
    std::uniform_int_distribution<std::int32_t> vertex(0, n - 1);
    Graph g(n);
    std::vector<std::vector<bool>> edge(at(n), std::vector<bool>(at(n), false));
    for (std::int32_t k = 0; k < m; ++k) {
      const std::int32_t a = vertex(rng);
      const std::int32_t b = vertex(rng);
      g.AddEdge(a, b);
      if (a != b) edge[at(a)][at(b)] = true;
    }
    std::vector<Cycle> found;
    const std::uint64_t count = enumerate_cycles(g, [&](const Cycle& c) { found.push_back(c); });
    std::sort(found.begin(), found.end());
    const std::vector<Cycle> want = brute_force(n, edge);
    if (found != want || count != want.size()) {
      ++failures;
      std::printf("FAILED round %d: %zu cycles, brute force %zu\n", round, found.size(),
                  want.size());
    }
  }
  if (failures != 0) return 1;
  std::printf("self-test: ok (%d graphs)\n", rounds);
  return 0;
}

std::unique_ptr<Graph> read_graph(const char* APath) {
  std::ifstream in(APath);
  if (!in) throw std::runtime_error(std::string("cannot open ") + APath);
  std::string text;
  std::string line;
  while (std::getline(in, line)) text += line.substr(0, line.find('#')) + '\n';
  std::istringstream tokens(text);
  std::int64_t count = 0;
  if (!(tokens >> count) || count < 0 || count > 100000000) {
    throw std::runtime_error("expected a vertex count from 0 to 100000000");
  }
  auto g = std::make_unique<Graph>(static_cast<std::int32_t>(count));
  std::int64_t from = 0;
  std::int64_t to = 0;
  while (tokens >> from) {
    if (!(tokens >> to)) throw std::runtime_error("an edge needs two vertex ids");
    if (from < INT32_MIN || from > INT32_MAX || to < INT32_MIN || to > INT32_MAX) {
      throw std::runtime_error("vertex id out of range");
    }
    g->AddEdge(static_cast<std::int32_t>(from), static_cast<std::int32_t>(to));
  }
  if (!tokens.eof()) throw std::runtime_error("unreadable text in the edge list");
  return g;
}

std::unique_ptr<Graph> random_graph(std::int32_t ANum, std::int64_t AEdges, std::uint32_t ASeed) {
  std::mt19937 rng(ASeed);
  std::uniform_int_distribution<std::int32_t> vertex(0, ANum - 1);
  auto g = std::make_unique<Graph>(ANum);
  for (std::int64_t k = 0; k < AEdges; ++k) g->AddEdge(vertex(rng), vertex(rng));
  return g;
}

int usage() {
  std::fprintf(stderr,
               "usage: qorvan_cycles FILE [--list]\n"
               "       qorvan_cycles --random N E SEED [--list]\n"
               "       qorvan_cycles --self-test\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--self-test") return self_test();
  try {
    std::unique_ptr<Graph> g;
    std::size_t next = 0;
    if (!args.empty() && args[0] == "--random") {
      if (args.size() < 4) return usage();
      const long n = std::stol(args[1]);
      const long long e = std::stoll(args[2]);
      if (n < 1 || n > 10000000 || e < 0) return usage();
      g = random_graph(static_cast<std::int32_t>(n), e, static_cast<std::uint32_t>(std::stoul(args[3])));
      next = 4;
    } else if (!args.empty() && args[0].rfind("--", 0) != 0) {
      g = read_graph(args[0].c_str());
      next = 1;
    } else {
      return usage();
    }
    const bool list = next < args.size() && args[next] == "--list";
    if (next + (list ? 1 : 0) != args.size()) return usage();
    const std::uint64_t count = enumerate_cycles(*g, [&](const Cycle& c) {
      if (!list) return;
      for (const std::int32_t v : c) std::printf("%d ", v);
      std::printf("%d\n", c.front());
    });
    std::printf("cycles: %llu\n", static_cast<unsigned long long>(count));
    return 0;
  } catch (const std::exception& e) {
    std::printf("error: %s\n", e.what());
    return 2;
  }
}
