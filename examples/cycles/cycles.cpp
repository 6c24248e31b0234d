// Enumerates the elementary cycles of a directed graph, driving the
// library's loop: find the components, take the one holding the lowest
// vertex id s, build its graph, list the cycles through s in it (Johnson's
// circuit search, with an explicit stack), then cut the graph to the ids
// above s and repeat until no component of two or more vertices is left.
// Reference: D. B. Johnson, "Finding all the elementary circuits of a
// directed graph", SIAM J. Computing 4(1), 1975.
//
// Usage: qorvan_cycles FILE [--list]     graph from a regular file: the
//                                        vertex count, then "from to"
//                                        pairs; '#' starts a comment
//        qorvan_cycles --random N E SEED [--list]
//        qorvan_cycles --self-test       compares with brute force on
//                                        small random graphs
// Self-loops and repeated edges are ignored, as AddEdge ignores them. A
// rejected input or argument is reported on standard error, naming the
// cause, with exit status 2.
//
// Cost: each Reset of the loop builds every remaining vertex slot, so the
// loop is quadratic in the vertex count even on a graph with few cycles
// (a two-way path of 16,000 vertices takes about two minutes).
#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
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

// A rejected input: the text names the cause; main prints it on standard
// error and exits with status 2.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr std::int64_t kMaxCount = 100000000;  // vertices, and --random's edges
constexpr std::size_t kMaxLine = 4096;         // bytes per line of a graph file

// The text of a bad token for a message: at most 40 bytes, anything but
// printable ASCII shown as '?'.
std::string shown(std::string_view AText) {
  std::string out = "'";
  for (const char c : AText.substr(0, 40)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  if (AText.size() > 40) out += "...";
  return out + "'";
}

// A whole number in decimal: an optional '-' and one or more digits,
// nothing else (no '+', no blanks, no "0x", no trailing text). Raises
// InputError "not a whole number" or "number out of range" (beyond 64 bits,
// or outside ALow..AHigh; ARange describes that range for the message).
std::int64_t whole_number(std::string_view AText, std::int64_t ALow, std::int64_t AHigh,
                          const std::string& AWhat, const char* ARange) {
  const bool negative = !AText.empty() && AText.front() == '-';
  const std::string_view digits = negative ? AText.substr(1) : AText;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    throw InputError(AWhat + ": not a whole number: " + shown(AText));
  }
  // Accumulate as a negative value, which reaches INT64_MIN.
  std::int64_t value = 0;
  bool overflow = false;
  for (const char c : digits) {
    const int d = c - '0';
    if (value < (INT64_MIN + d) / 10) {
      overflow = true;
      break;
    }
    value = value * 10 - d;
  }
  if (!negative && !overflow) {
    if (value == INT64_MIN) {
      overflow = true;
    } else {
      value = -value;
    }
  }
  if (overflow || value < ALow || value > AHigh) {
    throw InputError(AWhat + ": number out of range: " + shown(AText) + " (" + ARange + ")");
  }
  return value;
}

// Opens APath for reading, which must be a regular file: the path is
// checked with stat before it is opened (so no device, FIFO or directory is
// ever opened, even through a symbolic link), and the opened file is
// checked again to be that same regular file.
class RegularFile {
#ifdef _WIN32
  // Binary reads (no CRLF translation, no stop at ^Z); not inherited.
  static constexpr int kOpenFlags = O_RDONLY | O_BINARY | O_NOINHERIT;
#else
  // No terminal adopted, no blocking on a FIFO swapped in after the check.
  static constexpr int kOpenFlags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
#endif

 public:
  explicit RegularFile(const std::string& APath) : FPath(APath) {
    struct stat before {};
    const bool listed = ::stat(APath.c_str(), &before) == 0;
#ifndef _WIN32
    if (!listed) throw InputError(APath + ": cannot open: " + std::strerror(errno));
#endif
    // Windows device names (NUL, CON) have no entry for stat to find: they
    // are opened, which has no effect, and refused by the check after it.
    if (listed && !S_ISREG(before.st_mode)) throw InputError(APath + ": not a regular file");
    FFd = ::open(APath.c_str(), kOpenFlags);
    if (FFd < 0) throw InputError(APath + ": cannot open: " + std::strerror(errno));
    struct stat opened {};
    bool same = ::fstat(FFd, &opened) == 0 && S_ISREG(opened.st_mode);
#ifndef _WIN32
    // Still the file that was checked (Windows reports no inode numbers).
    same = same && opened.st_dev == before.st_dev && opened.st_ino == before.st_ino;
#endif
    if (!same) {
      ::close(FFd);
      throw InputError(APath + ": not a regular file");
    }
  }
  ~RegularFile() { ::close(FFd); }
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // Up to ASize bytes into AData; 0 at the end of the file.
  std::size_t Read(char* AData, std::size_t ASize) {
    // The C runtime on Windows takes an unsigned count per call.
    const auto count = static_cast<unsigned>(std::min<std::size_t>(ASize, 1U << 30));
    for (;;) {
      const auto got = ::read(FFd, AData, count);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) throw InputError(FPath + ": cannot read: " + std::strerror(errno));
    }
  }

 private:
  std::string FPath;
  int FFd = -1;
};

// The graph file: the vertex count (0 to kMaxCount), then "from to" pairs
// of vertex ids; '#' starts a comment; lines of at most kMaxLine bytes. The
// file is read in blocks, holding at most one line beyond the block.
std::unique_ptr<Graph> read_graph(const std::string& APath) {
  RegularFile file(APath);
  std::unique_ptr<Graph> g;
  std::int32_t from = 0;
  bool have_from = false;
  std::size_t line_no = 0;
  const auto take_line = [&](std::string_view ALine) {
    ++line_no;
    const std::string where = APath + ": line " + std::to_string(line_no);
    if (ALine.size() > kMaxLine) {
      throw InputError(where + ": line too long (over " + std::to_string(kMaxLine) + " bytes)");
    }
    const std::string_view line = ALine.substr(0, ALine.find('#'));
    std::size_t pos = 0;
    for (;;) {
      pos = line.find_first_not_of(" \t\r\v\f", pos);
      if (pos == std::string_view::npos) break;
      std::size_t stop = line.find_first_of(" \t\r\v\f", pos);
      if (stop == std::string_view::npos) stop = line.size();
      const std::string_view token = line.substr(pos, stop - pos);
      pos = stop;
      if (g == nullptr) {
        const std::int64_t count =
            whole_number(token, 0, kMaxCount, where, "a vertex count is 0 to 100000000");
        g = std::make_unique<Graph>(static_cast<std::int32_t>(count));
        continue;
      }
      const auto id = static_cast<std::int32_t>(
          whole_number(token, INT32_MIN, INT32_MAX, where, "a vertex id is a 32-bit integer"));
      if (!have_from) {
        from = id;
        have_from = true;
      } else {
        g->AddEdge(from, id);  // the library rejects ids outside the graph
        have_from = false;
      }
    }
  };
  std::string pending;  // the start of a line whose end is not read yet
  std::array<char, 65536> block{};
  for (;;) {
    const std::size_t got = file.Read(block.data(), block.size());
    if (got == 0) break;
    std::string_view rest(block.data(), got);
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;) {
      if (pending.empty()) {
        take_line(rest.substr(0, end));
      } else {
        pending.append(rest.substr(0, std::min(end, kMaxLine + 1)));
        take_line(pending);
        pending.clear();
      }
      rest.remove_prefix(end + 1);
    }
    // The unfinished line (pending holds at most kMaxLine bytes here): keep
    // no more than one byte past the limit, enough to tell it is too long.
    pending.append(rest.substr(0, std::min(rest.size(), kMaxLine + 1 - pending.size())));
    if (pending.size() > kMaxLine) take_line(pending);
  }
  if (!pending.empty()) take_line(pending);
  if (g == nullptr) throw InputError(APath + ": expected a vertex count, found none");
  if (have_from) throw InputError(APath + ": the last edge needs a second vertex id");
  return g;
}

std::unique_ptr<Graph> random_graph(std::int32_t ANum, std::int64_t AEdges, std::uint32_t ASeed) {
  std::mt19937 rng(ASeed);
  std::uniform_int_distribution<std::int32_t> vertex(0, ANum - 1);
  auto g = std::make_unique<Graph>(ANum);
  for (std::int64_t k = 0; k < AEdges; ++k) g->AddEdge(vertex(rng), vertex(rng));
  return g;
}

// --random N E SEED: N from 1 and E from 0, both up to kMaxCount; SEED a
// 32-bit unsigned number.
std::unique_ptr<Graph> random_from_args(const std::string& AN, const std::string& AE,
                                        const std::string& ASeed) {
  const std::int64_t n = whole_number(AN, 1, kMaxCount, "--random N", "1 to 100000000");
  const std::int64_t e = whole_number(AE, 0, kMaxCount, "--random E", "0 to 100000000");
  // A minus sign before digits other than all zeros: negative, however long.
  if (ASeed.size() > 1 && ASeed.front() == '-' &&
      ASeed.find_first_not_of("0123456789", 1) == std::string::npos &&
      ASeed.find_first_not_of('0', 1) != std::string::npos) {
    throw InputError("--random SEED: negative seed: " + shown(ASeed));
  }
  const std::int64_t seed = whole_number(ASeed, 0, UINT32_MAX, "--random SEED", "0 to 4294967295");
  return random_graph(static_cast<std::int32_t>(n), e, static_cast<std::uint32_t>(seed));
}

int usage() {
  std::fprintf(stderr,
               "usage: qorvan_cycles FILE [--list]\n"
               "       qorvan_cycles --random N E SEED [--list]\n"
               "       qorvan_cycles --self-test\n"
               "FILE: a regular file holding the vertex count (0 to 100000000), then\n"
               "  \"from to\" pairs of vertex ids; '#' starts a comment; lines of at most\n"
               "  4096 bytes. --random: N vertices (1 to 100000000), E random edges\n"
               "  (0 to 100000000), SEED from 0 to 4294967295. Numbers are whole\n"
               "  decimal numbers: digits, with an optional leading '-'.\n"
               "Cost: the cycle loop cuts the graph with Reset once per start vertex,\n"
               "  and each Reset builds all remaining vertex slots, so the loop takes\n"
               "  time quadratic in the vertex count, however few the cycles: a\n"
               "  two-way path (i -> i+1 and back) of n vertices took about 2 s at\n"
               "  n = 2,000 and 130 s at n = 16,000 (8 times the vertices, 64 times\n"
               "  the time; optimised build, one core).\n");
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
      g = random_from_args(args[1], args[2], args[3]);
      next = 4;
    } else if (!args.empty() && args[0].rfind("--", 0) != 0) {
      g = read_graph(args[0]);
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
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n", e.what());
    return 2;
  }
}
