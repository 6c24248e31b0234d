// The examples on the class pages of the reference (docs/examples.dox shows
// the parts between the [name] markers). Each is a test: the checks after a
// marked part confirm what its comments say.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qorvan/CADUtils.hpp"
#include "qorvan/Container.hpp"
#include "qorvan/CycleFinder.hpp"
#include "qorvan/KMPMatch.hpp"
#include "qorvan/MathAlgo.hpp"
#include "qorvan/Package.hpp"
#include "qorvan/TreeAlgorithm.hpp"
#include "qorvan/tavrin/Mondal.hpp"

namespace rtl = qorvan::rtl;
using namespace qorvan::CADUtils;
using namespace qorvan::Container;
using namespace qorvan::CycleFinder;
using namespace qorvan::KMPMatch;
using namespace qorvan::MathAlgo;
using namespace qorvan::TreeAlgorithm;

namespace {

// The module is started once for the whole program, as a host does.
class ClassExamples : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Initialize(); }
  static void TearDownTestSuite() { Finalize(); }
};

TEST_F(ClassExamples, TMathUtils) {
  //! [TMathUtils]
  std::int32_t order = TMathUtils::CompareFloat(1.0, 1.05, 0.1);  // 0: within 0.1
  bool less = TMathUtils::FloatLess(1.0, 1.5, 0.1);              // true
  double angle = TMathUtils::NormDeg(-90.0);                      // 270
  std::unique_ptr<rtl::TList<std::int32_t>> pi = TMathUtils::CalcPi(5);  // 3 1 4 1 5
  try {
    static_cast<void>(TMathUtils::Max(rtl::TList<std::int32_t>()));
  } catch (const EParamError& e) {
    // e.Message() == qorvan::messages::MaxEmpty
  }
  //! [TMathUtils]
  EXPECT_EQ(order, 0);
  EXPECT_TRUE(less);
  EXPECT_EQ(angle, 270.0);
  EXPECT_EQ(pi->Vector(), (std::vector<std::int32_t>{3, 1, 4, 1, 5}));
}

TEST_F(ClassExamples, TIntervals) {
  //! [TIntervals]
  TIntervals a(0.0, 2.0), b(1.0, 3.0);
  TIntervals all = a | b;       // [0, 3]
  TIntervals common = a & b;    // [1, 2]
  TIntervals rest = a - b;      // [0, 1]
  //! [TIntervals]
  EXPECT_EQ(all.Values, (std::vector<double>{0.0, 3.0}));
  EXPECT_EQ(common.Values, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(rest.Values, (std::vector<double>{0.0, 1.0}));
}

TEST_F(ClassExamples, TDoubleFormatter) {
  //! [TDoubleFormatter]
  // Initialize() has run: the formatter's tables exist.
  TDoubleFormatter formatter;
  std::string text = formatter.FormatDoubleBySignificantDigits(0.125, 2);  // "1.3E-1"
  //! [TDoubleFormatter]
  EXPECT_EQ(text, "1.3E-1");
}

TEST_F(ClassExamples, TCerr) {
  //! [TCerr]
  std::vector<std::string> log;
  auto previous = qorvan::tavrin::Mondal::SetDebugSink(
      [&log](const std::string& text) { log.push_back(text); });
  TCerr::W("%d items", {3});                      // log == {"3 items"}
  qorvan::tavrin::Mondal::SetDebugSink(previous);  // the default sink again
  //! [TCerr]
  EXPECT_EQ(log, (std::vector<std::string>{"3 items"}));
}

TEST_F(ClassExamples, TEventTimer) {
  //! [TEventTimer]
  bool fired = false;
  {
    TEventTimer timer(60, [&fired] { fired = true; });  // counts 60 s down on its own thread
    std::uint64_t ms = timer.StopTimeMs();              // 60000
    static_cast<void>(ms);
  }  // destroying the timer stops it; the callback never runs
  //! [TEventTimer]
  EXPECT_FALSE(fired);
}

TEST_F(ClassExamples, TListExt) {
  //! [TListExt]
  TIntListExt sorted{1, 3, 5, 7};
  std::int32_t at = sorted.FirstEqualLarger(4, 0);   // 2: the first item >= 4
  std::int32_t after = sorted.FirstLarger(5, 0);     // 3: the first item > 5
  //! [TListExt]
  EXPECT_EQ(at, 2);
  EXPECT_EQ(after, 3);
}

TEST_F(ClassExamples, TListUtils) {
  //! [TListUtils]
  std::unique_ptr<rtl::TList<std::int32_t>> order = TListUtils::CreateOrderList(3);  // 0 1 2
  rtl::TList<std::int32_t> same{0, 1, 2};
  bool equal = TListUtils::Equals(order.get(), &same);                              // true
  //! [TListUtils]
  EXPECT_TRUE(equal);
}

TEST_F(ClassExamples, TDirectedGraph) {
  //! [TDirectedGraph]
  TDirectedGraph<std::int32_t> graph(4);   // vertices 0 to 3
  graph.AddEdge(0, 1);
  graph.AddEdge(1, 2);
  graph.AddEdge(0, 1);                     // a repeat: ignored
  std::int32_t targets = graph.AdjList()[0]->Count();   // 1
  //! [TDirectedGraph]
  EXPECT_EQ(targets, 1);
}

TEST_F(ClassExamples, TTarjanComponents) {
  //! [TTarjanComponents]
  TDirectedGraph<std::int32_t> graph(4);
  graph.AddEdge(0, 1); graph.AddEdge(1, 2); graph.AddEdge(2, 0);   // a cycle 0 -> 1 -> 2
  graph.AddEdge(2, 3);
  TTarjanComponents finder(graph, 2);       // borrows the graph; keeps components of 2 or more
  finder.GetStrongConnectedCompnents();
  std::int32_t kept = finder.SCCs().Count();          // 1: {0, 1, 2}
  std::int32_t size = finder.SCCs()[0]->Count();      // 3
  //! [TTarjanComponents]
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(size, 3);
}

TEST_F(ClassExamples, TKMPTuple2) {
  //! [TKMPTuple2]
  TKMPTuple2 segment(10.0, 0.5);                          // length 10, angle 0.5 rad
  bool near = segment.Equals(TKMPTuple2(10.05, 0.5), 0.1);  // true: lengths within 0.1
  bool far = segment.Equals(TKMPTuple2(10.5, 0.5), 0.1);    // false
  //! [TKMPTuple2]
  EXPECT_TRUE(near);
  EXPECT_FALSE(far);
}

TEST_F(ClassExamples, TSequenceMatcher) {
  //! [TSequenceMatcher]
  TKMPTuple2 s1(1.0, 0.0), s2(2.0, 1.5), s3(1.0, 3.0);
  std::vector<const TKMPInterface*> text{&s1, &s2, &s3, &s1, &s2};
  std::vector<const TKMPInterface*> pattern{&s1, &s2};
  std::vector<TSequenceMatch> found = TSequenceMatcher::FindAll(pattern, text, 0.01);
  // found: positions 0 and 3, both forward
  //! [TSequenceMatcher]
  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(found[0].Position, 0);
  EXPECT_EQ(found[1].Position, 3);
}

TEST_F(ClassExamples, TKnapsackSolver) {
  //! [TKnapsackSolver]
  rtl::TList<std::int32_t> xout;
  // Weights 1, 3, 4 and values 15, 20, 30 with room for 4: the best is 35.
  std::int32_t best = TKnapsackSolver::SolveKnapsackDyn({1, 3, 4}, {15, 20, 30}, 4, xout);
  // xout == {1, 1, 0}: the first two items
  //! [TKnapsackSolver]
  EXPECT_EQ(best, 35);
  EXPECT_EQ(xout.Vector(), (std::vector<std::int32_t>{1, 1, 0}));
}

TEST_F(ClassExamples, TSBTreeIntKey) {
  //! [TSBTreeIntKey]
  TSBTreeIntKey* root = new TSBTreeIntKey(5, nullptr);
  root = (new TSBTreeIntKey(9, nullptr))->Insert(root);
  root = (new TSBTreeIntKey(2, nullptr))->Insert(root);
  // Keys stand in descending order: index 0 holds the largest.
  std::int64_t largest = rtl::As<TSBTreeIntKey>(root->GetIthTree(0))->Key();   // 9
  bool has5 = root->Search(5) != nullptr;                                       // true
  root->DestroyAll(false);   // frees every node (content is not the tree's here)
  //! [TSBTreeIntKey]
  EXPECT_EQ(largest, 9);
  EXPECT_TRUE(has5);
}

TEST_F(ClassExamples, TFHeap) {
  //! [TFHeap]
  TFHeap heap;
  heap.InsertOneNode(new TTarjanNode(2.5));   // the heap owns its nodes
  heap.InsertOneNode(new TTarjanNode(1.5));
  std::unique_ptr<TTarjanNode> least = heap.ExtractMinNode();   // key 1.5, now the caller's
  //! [TFHeap]
  ASSERT_NE(least, nullptr);
  EXPECT_EQ(least->Key(), 1.5);
}

TEST(ClassExamplesPackage, EntryPoints) {
  //! [EntryPoints]
  Initialize();                                // every unit's start-up, in table order
  const QorvanPackageUnitTable* table = GetPackageInfoTable();   // 8 entries
  std::int32_t nesting = QorvanUnitNesting(0);                   // -1: started once
  Finalize();                                  // the shut-downs, in reverse order
  //! [EntryPoints]
  EXPECT_EQ(table->UnitCount, 8);
  EXPECT_EQ(nesting, -1);
  EXPECT_EQ(QorvanUnitNesting(0), 0);
}

}  // namespace
