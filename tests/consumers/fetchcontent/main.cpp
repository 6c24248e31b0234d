// Linked with the static libraries: the module entry points, the unit table
// and a few classes behave as they do through the shared library.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "qorvan/CADUtils.hpp"
#include "qorvan/CycleFinder.hpp"
#include "qorvan/MathAlgo.hpp"
#include "qorvan/Package.hpp"
#include "qorvan/TreeAlgorithm.hpp"

#ifndef QORVAN_STATIC_DEFINE
#error "the static qorvan target must give its users QORVAN_STATIC_DEFINE"
#endif
#ifndef TAVRIN_STATIC_DEFINE
#error "the static qorvan target must give its users TAVRIN_STATIC_DEFINE"
#endif

namespace {

// A failed check is counted and the run goes on, so one run reports every failure; the total
// decides the exit code.
int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what);
    ++failures;
  }
}

}  // namespace

int main() {
  using namespace qorvan::CADUtils;
  check(QorvanModuleEntry(nullptr, QORVAN_PROCESS_ATTACH) == -1, "entry, attach");
  check(QorvanModuleRegistered() == 1, "registered");

  const QorvanPackageUnitTable* table = GetPackageInfoTable();
  // Asking twice must give the same pointer: hosts may keep the table's address.
  check(table == GetPackageInfoTable() && table->UnitCount == 8, "unit table");
  check(table->UnitInfo[7].Init == nullptr && table->UnitInfo[0].Init != nullptr,
        "unit table entries");
  const QorvanPackageInfo* info = GetPackageInfo();
  check(info->ContainsCount == 8 && std::strcmp(info->Contains[3], "SysInit") == 0 &&
            std::strcmp(info->Requires[0], "tavrin") == 0,
        "package information");

  check(TDoubleFormatter::Pow2() == nullptr, "no tables before Initialize");
  Initialize();
  Initialize();
  // Each start-up takes one off the counter, so two calls read -2, and two Finalize calls are
  // needed before the tables go.
  check(QorvanUnitNesting(0) == -2 && TDoubleFormatter::Pow2() != nullptr, "nested start-up");
  {
    const TDoubleFormatter formatter;
    // 0.125 is exact in binary, so 1.25E-1 is a true tie at two digits, and it goes up to 1.3E-1.
    check(formatter.FormatDoubleBySignificantDigits(0.125, 2) == "1.3E-1", "formatter");
  }
  // The difference of -1 is larger in size than the tolerance 0.5, so the sign is reported and not
  // 0.
  check(TMathUtils::CompareFloat(1.0, 2.0, 0.5) == -1, "CompareFloat");
  bool caught = false;
  try {
    // An empty list has no maximum. If Max returned instead of throwing, caught would stay false
    // and the check after the handler would fail.
    static_cast<void>(TMathUtils::Max(qorvan::rtl::TList<std::int32_t>()));
  } catch (const EParamError& e) {
    caught = e.Message() == qorvan::messages::MaxEmpty;
  }
  check(caught, "EParamError caught by its class");

  // The edges 0 to 1 and 1 to 0 close a cycle, so the single component reported holds two
  // vertices.
  qorvan::CycleFinder::TDirectedGraph<std::int32_t> graph(3);
  graph.AddEdge(0, 1);
  graph.AddEdge(1, 0);
  qorvan::CycleFinder::TTarjanComponents finder(graph, 1);
  finder.GetStrongConnectedCompnents();
  check(finder.SCCs().Count() == 1 && finder.SCCs()[0]->Count() == 2, "strong components");

  qorvan::rtl::TList<std::int32_t> xout;
  // The item of weight 0 costs no capacity and the one of weight 2 fills it exactly, so both are
  // taken: 5 + 4 = 9.
  check(qorvan::MathAlgo::TKnapsackSolver::SolveKnapsackDyn({0, 2}, {5, 4}, 2, xout) == 9,
        "knapsack");

  qorvan::TreeAlgorithm::TFHeap heap;
  // The larger key goes in first, so returning nodes in order of insertion would fail. The
  // extracted node belongs to the caller, hence the unique_ptr.
  heap.InsertOneNode(new qorvan::TreeAlgorithm::TTarjanNode(2.5));
  heap.InsertOneNode(new qorvan::TreeAlgorithm::TTarjanNode(1.5));
  const std::unique_ptr<qorvan::TreeAlgorithm::TTarjanNode> least = heap.ExtractMinNode();
  check(least != nullptr && least->Key() == 1.5, "Fibonacci heap");

  // This only brings the counter from -2 to -1, so the tables must still be there; the next call
  // frees them.
  Finalize();
  check(QorvanUnitNesting(0) == -1 && TDoubleFormatter::Pow2() != nullptr, "inner shut-down");
  Finalize();
  Finalize();  // nothing left to match: no effect
  check(QorvanUnitNesting(0) == 0 && TDoubleFormatter::Pow2() == nullptr, "last shut-down");
  check(QorvanModuleEntry(nullptr, QORVAN_PROCESS_DETACH) == -1 && QorvanModuleRegistered() == 0,
        "entry, detach");

  std::printf("static_host: %s\n", failures == 0 ? "ok" : "FAILED");
  return failures == 0 ? 0 : 1;
}
