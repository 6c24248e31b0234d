/*
 * Checks the module's entry point, the start-up counting of its units, the package tables and the
 * error messages. Initialize takes one off the counter of each of the first seven units and
 * Finalize gives it back; the formatter tables exist from the first start-up until the last
 * matching shut-down. These counters and tables are shared by the whole process, so a test that
 * moves them has to bring them back to 0 and null before it ends, or the next one starts from a
 * wrong state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "qorvan/CADUtils.hpp"
#include "qorvan/Container.hpp"
#include "qorvan/Package.hpp"
#include "frame/PackageState.hpp"

namespace {

using qorvan::CADUtils::EBaseUtilsError;
using qorvan::CADUtils::EParamError;
using qorvan::CADUtils::TDoubleFormatter;
namespace msg = qorvan::messages;

// The return value is -1, all 32 bits set, even for reasons such as 7 and -5 that have no meaning
// to the entry point. Registration is a separate state: process attach sets it, thread detach
// leaves it and process detach clears it.
TEST(ModuleEntry, ReturnsAllBitsSetForEveryReason) {
  for (int32_t reason : {1, 2, 3, 0, 7, -5}) {
    SCOPED_TRACE(reason);
    EXPECT_EQ(QorvanModuleEntry(nullptr, reason), -1);
  }
  // The loop above ends with an arbitrary reason, so the registration checks start from a fresh
  // attach.
  EXPECT_EQ(QorvanModuleEntry(nullptr, QORVAN_PROCESS_ATTACH), -1);
  EXPECT_EQ(QorvanModuleRegistered(), 1);
  EXPECT_EQ(QorvanModuleEntry(nullptr, QORVAN_THREAD_DETACH), -1);
  EXPECT_EQ(QorvanModuleRegistered(), 1);
  EXPECT_EQ(QorvanModuleEntry(nullptr, QORVAN_PROCESS_DETACH), -1);
  EXPECT_EQ(QorvanModuleRegistered(), 0);
}

TEST(UnitTable, NestingKeepsTablesUntilTheLastFinalize) {
  // Kept to show at the end that start-ups and shut-downs do not replace the table.
  const QorvanPackageUnitTable* before = GetPackageInfoTable();
  ASSERT_EQ(TDoubleFormatter::Pow2(), nullptr);
  Finalize();  // nothing pending: no effect, counters stay at 0
  EXPECT_EQ(QorvanUnitNesting(0), 0);

  Initialize();
  auto* pow2 = TDoubleFormatter::Pow2();
  ASSERT_NE(pow2, nullptr);
  ASSERT_NE(TDoubleFormatter::Pow5(), nullptr);
  EXPECT_EQ(pow2->Count(), 0);  // created empty
  EXPECT_EQ(TDoubleFormatter::Pow5()->Count(), 0);
  Initialize();
  EXPECT_EQ(TDoubleFormatter::Pow2(), pow2);  // the second start-up did nothing
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(QorvanUnitNesting(i), -2) << i;
  EXPECT_EQ(QorvanUnitNesting(7), 0);  // the package unit has no routines

  Finalize();
  EXPECT_EQ(TDoubleFormatter::Pow2(), pow2);
  EXPECT_EQ(QorvanUnitNesting(0), -1);
  Finalize();
  EXPECT_EQ(TDoubleFormatter::Pow2(), nullptr);
  EXPECT_EQ(TDoubleFormatter::Pow5(), nullptr);
  EXPECT_EQ(QorvanUnitNesting(0), 0);
  Finalize();  // unmatched: must not push the counters above 0
  // From 0 this start-up reaches -1 and creates the tables. Had the unmatched Finalize left the
  // counter at 1, it would only reach 0 and Pow2 would still be null.
  Initialize();
  EXPECT_NE(TDoubleFormatter::Pow2(), nullptr);
  Finalize();
  EXPECT_EQ(TDoubleFormatter::Pow2(), nullptr);

  EXPECT_EQ(GetPackageInfoTable(), before);
  // Indexes just outside either end of the eight entries read 0.
  EXPECT_EQ(QorvanUnitNesting(-1), 0);
  EXPECT_EQ(QorvanUnitNesting(8), 0);
}

// The counters saturate instead of overflowing: the hook puts them two
// start-ups short of the limit, as 2^31 - 2 real calls would.
TEST(UnitTable, NestingSaturatesAndPinsTheModule) {
  // A counter at this lowest value no longer tells how many start-ups it stands for, so it stays
  // there and the tables are kept.
  constexpr int32_t kPinned = INT32_MIN;
  const auto expect_all = [](int32_t AWant, const char* AStep) {
    SCOPED_TRACE(AStep);
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(QorvanUnitNesting(i), AWant) << i;
    EXPECT_EQ(QorvanUnitNesting(7), 0);
  };
  Initialize();
  const auto* pow2 = TDoubleFormatter::Pow2();
  ASSERT_NE(pow2, nullptr);
  // The hook changes only the counters, so the real Initialize above is needed first to have
  // tables whose survival can be checked.
  qorvan::frame_internal::set_unit_nesting(kPinned + 2);

  Initialize();
  expect_all(kPinned + 1, "one start-up short of the limit");
  Initialize();
  expect_all(kPinned, "at the limit");
  // One more decrement from INT32_MIN would be signed overflow, which is undefined, so further
  // start-ups must leave the value alone.
  Initialize();
  Initialize();
  expect_all(kPinned, "past the limit: no wrap to INT32_MAX");
  for (int k = 0; k < 5; ++k) Finalize();
  expect_all(kPinned, "pinned: Finalize undoes nothing");
  EXPECT_EQ(TDoubleFormatter::Pow2(), pow2);  // never freed while start-ups are outstanding
  ASSERT_NE(TDoubleFormatter::Pow5(), nullptr);

  // The shut-down routines of the table, called directly, leave a pinned
  // counter alone too.
  const QorvanPackageUnitTable* table = GetPackageInfoTable();
  for (int32_t i = 0; i < 7; ++i) table->UnitInfo[i].FInit();
  expect_all(kPinned, "pinned: direct shut-downs");
  EXPECT_EQ(TDoubleFormatter::Pow2(), pow2);

  // One below the pinned value counts normally: back to one pending
  // start-up, then the last Finalize frees the tables.
  qorvan::frame_internal::set_unit_nesting(kPinned + 1);
  Finalize();
  expect_all(kPinned + 2, "below the limit Finalize counts");
  // The tables from the first Initialize are still alive. With -1 set, the next Finalize counts as
  // the last one and frees them, which later tests rely on.
  qorvan::frame_internal::set_unit_nesting(-1);
  Finalize();
  expect_all(0, "idle again");
  EXPECT_EQ(TDoubleFormatter::Pow2(), nullptr);
}

// Called directly, a unit's shut-down routine counts upwards past 0, unlike Finalize, which does
// nothing when idle. The top value is not pinned as the bottom one is: a start-up from INT32_MAX
// moves to INT32_MAX - 1.
TEST(UnitTable, UnmatchedShutDownsSaturateAtTheTop) {
  const QorvanPackageUnitTable* table = GetPackageInfoTable();
  qorvan::frame_internal::set_unit_nesting(0);
  // Without the saturation the second call would overflow (undefined).
  for (int32_t i = 0; i < 7; ++i) {
    // The hook sets all the counters, so each round begins one step below the top whatever the
    // round before left.
    qorvan::frame_internal::set_unit_nesting(INT32_MAX - 1);
    table->UnitInfo[i].FInit();
    EXPECT_EQ(QorvanUnitNesting(i), INT32_MAX) << i;
    table->UnitInfo[i].FInit();
    EXPECT_EQ(QorvanUnitNesting(i), INT32_MAX) << i;
    table->UnitInfo[i].Init();
    EXPECT_EQ(QorvanUnitNesting(i), INT32_MAX - 1) << i;
  }
  EXPECT_EQ(TDoubleFormatter::Pow2(), nullptr);  // no start-up reached -1
  // Puts the counters back to idle; otherwise a later Initialize would not reach -1 and would
  // create no tables.
  qorvan::frame_internal::set_unit_nesting(0);
}

TEST(UnitTable, OwnEntriesInOrder) {
  const QorvanPackageUnitTable* table = GetPackageInfoTable();
  ASSERT_EQ(table->UnitCount, 8);
  for (int i = 0; i < 7; ++i) {
    EXPECT_NE(table->UnitInfo[i].Init, nullptr);
    EXPECT_NE(table->UnitInfo[i].FInit, nullptr);
  }
  EXPECT_EQ(table->UnitInfo[7].Init, nullptr);
  EXPECT_EQ(table->UnitInfo[7].FInit, nullptr);

  const QorvanPackageInfo* info = GetPackageInfo();
  // Each list is a pointer with a count. Copying it to a vector lets one comparison check length,
  // order and spelling.
  const std::vector<std::string> requires_(info->Requires, info->Requires + info->RequiresCount);
  EXPECT_EQ(requires_, (std::vector<std::string>{"tavrin", "rtl"}));
  const std::vector<std::string> contains(info->Contains, info->Contains + info->ContainsCount);
  EXPECT_EQ(contains, (std::vector<std::string>{"qorvan", "TreeAlgorithm", "Container", "SysInit",
                                                "CADUtils", "MathAlgo", "KMPMatch",
                                                "CycleFinder"}));
  const std::vector<std::string> names(info->EntryNames, info->EntryNames + info->EntryCount);
  // This list has its own order: CADUtils is at index 1 here but at 4 in Contains, so an index
  // into one does not fit the other.
  EXPECT_EQ(names, (std::vector<std::string>{"TDoubleFormatter", "CADUtils", "Container",
                                             "CycleFinder", "KMPMatch", "MathAlgo",
                                             "TreeAlgorithm", "qorvan"}));
  EXPECT_EQ(GetPackageInfo(), info);
}

// EParamError is caught as EBaseUtilsError and is also an rtl Exception. ELinkedList shares only
// the rtl base, so a handler for EBaseUtilsError does not catch container errors.
TEST(Errors, Hierarchy) {
  try {
    throw EParamError(msg::MaxEmpty);
  } catch (const EBaseUtilsError& e) {
    EXPECT_STREQ(e.what(), "[Error] TMathUtils.Max: 数据项数为0");
    EXPECT_NE(dynamic_cast<const qorvan::rtl::Exception*>(&e), nullptr);
  }
  const qorvan::Container::ELinkedList linked("x");
  EXPECT_EQ(dynamic_cast<const EBaseUtilsError*>(
                static_cast<const qorvan::rtl::Exception*>(&linked)),
            nullptr);
}

TEST(Errors, MessageTableIsByteExactAndDistinct) {
  // Hex covers only the reason, the part after the first colon and space; the prefix is left out.
  struct Row { const char* Text; const char* Hex; };
  // UTF-8 bytes of the Chinese reasons, spelled out so an editor's encoding
  // cannot silently change them.
  const Row rows[] = {
      {msg::CalcRootZeroDegree, "e6a0b9e5bc8fe6aca1e695b0e4b8ba30"},
      {msg::CalcRootEvenOfNegative, "e5afb9e8b49fe695b0e6b182e581b6e6aca1e696b9e6a0b9"},
      {msg::CalcRootNegativeOfZero, "e5afb930e6b182e8b49fe695b0e6aca1e696b9e6a0b9"},
      {msg::CycIncSumNotPositive, "e58f82e695b0e99499e8afafefbc8c53756d203c3d2030"},
      {msg::NormDegTooLarge, "e695b0e580bce5a4aae5a4a7"},
      {msg::NormRadTooLarge, "e695b0e580bce5a4aae5a4a7"},
      {msg::MaxEmpty, "e695b0e68daee9a1b9e695b0e4b8ba30"},
      {msg::MinEmpty, "e695b0e68daee9a1b9e695b0e4b8ba30"},
      {msg::MeanEmpty, "e695b0e68daee9a1b9e695b0e4b8ba30"},
      {msg::CovCountsDiffer, "e58583e7b4a0e695b0e9878fe4b88de5908c"},
      {msg::RandomMinAboveMax, "e99a8fe69cbae695b0e69c80e5b08fe580bc3ee69c80e5a4a7e580bc"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Text);
    std::string text(r.Text);
    const std::size_t colon = text.find(": ");
    // A text without a colon and space is compared whole; otherwise the 2 skips both separator
    // characters.
    const std::string reason = colon == std::string::npos ? text : text.substr(colon + 2);
    std::string hex;
    for (const char ch : reason) {
      const auto c = static_cast<unsigned char>(ch);
      static const char* digits = "0123456789abcdef";
      // High half first: the byte 0xE6 gives "e6". The unsigned cast keeps bytes from 0x80 up from
      // turning negative where char is signed.
      hex += digits[(c >> 4) & 15];
      hex += digits[c & 15];
    }
    EXPECT_EQ(hex, r.Hex);
  }
  EXPECT_STREQ(msg::CycIncSumNotPositive, "[Error] TMathUtils.CycInc: 参数错误，Sum <= 0");
  EXPECT_STREQ(msg::AddEdgeOutOfRange, "Add Edge out of range");
  EXPECT_STREQ(msg::GetVertexOutOfRange, "Index out of range in GetVertex");
  EXPECT_STREQ(msg::ErrorInput, "Error Input");
  EXPECT_STREQ(msg::NewKeyNotDecreased, "NewKey is not decreased");
  EXPECT_STREQ(msg::NodeAlreadyInTree, "Node is already in a tree");
  EXPECT_EQ(std::strncmp(msg::RandomMinAboveMax, "[Error]", 7) == 0, false);

  // Strings are compared by content, not by address. Max, Min and Mean share one reason, as do the
  // two Norm messages, so only their prefixes keep the count at 16.
  const std::set<std::string> distinct{
      msg::CalcRootZeroDegree, msg::CalcRootEvenOfNegative, msg::CalcRootNegativeOfZero,
      msg::CycIncSumNotPositive, msg::NormDegTooLarge, msg::NormRadTooLarge, msg::MaxEmpty,
      msg::MinEmpty, msg::MeanEmpty, msg::CovCountsDiffer, msg::RandomMinAboveMax,
      msg::AddEdgeOutOfRange, msg::GetVertexOutOfRange, msg::ErrorInput,
      msg::NewKeyNotDecreased, msg::NodeAlreadyInTree};
  EXPECT_EQ(distinct.size(), 16u);
}

}  // namespace
