/*
 * Checks the tolerant Equals of the tuple classes and the sequence search built on it. Fixed
 * tables pin down the comparison rules first; the search results are then compared with two simple
 * scans written here. One scan tests whole windows and serves where no pair can raise; the other
 * stops at a window's first failure, so it also reproduces when an exception is due. Patterns and
 * texts are owned by Seq and handed to the matcher as borrowed pointers, so the owner must outlive
 * the call. Random cases use fixed seeds and require a minimum number of matches, so that they
 * cannot pass on empty results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "qorvan/KMPMatch.hpp"

namespace qorvan::KMPMatch {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// TSequenceMatch; failed comparisons of match vectors then print positions and direction.
void PrintTo(const TSequenceMatch& AMatch, std::ostream* AOut) {
  *AOut << "{" << AMatch.Position << (AMatch.Reversed ? ", reversed}" : "}");
}
}  // namespace qorvan::KMPMatch

namespace {

using qorvan::KMPMatch::TKMPInterface;
using qorvan::KMPMatch::TKMPTuple2;
using qorvan::KMPMatch::TKMPTuple3;
using qorvan::KMPMatch::TSequenceMatch;
using qorvan::KMPMatch::TSequenceMatcher;
using qorvan::KMPMatch::TSequenceMatchOptions;
namespace rtl = qorvan::rtl;

// Comparisons with NaN are false, so a test of the form "difference > tolerance" does not reject
// it; the NaN rows below rely on this.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kDeg = 3.141592653589793 / 180.0;

// L1 and A1 belong to the receiver, whose length sets the angular tolerance: max(length, 2) / 10
// degrees, capped at Err. For length 50 and Err 2 that is 5 degrees cut to 2, or 0.0349 rad, so
// 0.03 passes and 0.04 fails.
TEST(TKMPTuple2, EqualsTable) {
  struct Case { double L1, A1, L2, A2, Err; bool Want; const char* Why; };
  const Case cases[] = {
      {100, 0, 100.5, 0, 0.5, true, "length difference equal to Err passes"},
      {100, 0, 100.5, 0, 0.4, false, "length difference above Err"},
      {1, 0, 1, 0.003, 1, true, "angTol 0.2 deg = 0.0034907 rad"},
      {1, 0, 1, 0.004, 1, false, "above 0.2 deg"},
      {1, 0, 1, 0.2 * kDeg, 1, true, "angle difference equal to angTol"},
      {50, 0, 50, 0.03, 2, true, "angTol capped at Err = 2 deg"},
      {50, 0, 50, 0.04, 2, false, "above the 2 deg cap"},
      {2, 0, 10, 0.01, 10, false, "receiver of length 2: angTol 0.2 deg"},
      {10, 0.01, 2, 0, 10, true, "receiver of length 10: angTol 1 deg"},
      {-30, 0, -30, 0.003, 5, true, "negative length: max(Len, 2) gives 0.2 deg"},
      {1, 0, 1, 0.0001, 0.01, true, "tiny Err: angTol 0.01 deg = 0.000175 rad"},
      {1, 0, 1, 0.0002, 0.01, false, "beyond 0.01 deg"},
      {1, 6.2831853, 1, 0, 1, false, "no wrap-around at 2 pi"},
      {1, 0, 1, 0, -1, false, "negative Err rejects even equal lengths"},
      {kNaN, 0, 1, 0, 1, true, "NaN length never rejects (angTol from max(NaN, 2) = 2)"},
      {1, 0, 1, kNaN, 1, true, "NaN angle never rejects"},
      {1, 0, 5, 0.003, kNaN, true, "NaN Err: no length rejection, angTol Min(NaN, 0.2) = 0.2 deg"},
      {1, 0, 5, 0.0036, kNaN, false, "NaN Err: angle still tested"},
      {kInf, 0, kInf, 0.01, 1, true, "inf - inf is NaN: no length rejection; angTol min(1, inf) deg"},
      {kInf, 0, kInf, 0.02, 1, false, "infinite receiver: angTol capped at Err = 1 deg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    // The order matters: swapping receiver and argument can change the answer, as the rows with
    // lengths 2 and 10 show.
    const TKMPTuple2 a(c.L1, c.A1);
    const TKMPTuple2 b(c.L2, c.A2);
    EXPECT_EQ(a.Equals(b, c.Err), c.Want);
  }
}

// The third field passes when the difference is at most 0.02, or at most 0.001 times the larger
// signed value. For 100 and 100.09 the second band is 0.10009, which admits 0.09; for two negative
// values it is negative and admits nothing.
TEST(TKMPTuple3, EqualsTable) {
  struct Case { double B1, B2; bool Want; const char* Why; };
  const Case cases[] = {
      {1.00, 1.019, true, "within the absolute band 0.02"},
      {0.0, 0.02, true, "absolute band is closed (d is exactly 0.02)"},
      {1.00, 1.02, false, "1.02 - 1.00 rounds above 0.02"},
      {1.00, 1.021, false, "beyond 0.02, relative band 0.00102"},
      {100, 100.09, true, "0.09 <= 100.09 * 0.001"},
      {100.09, 100, true, "the larger value is used either way"},
      {100, 100.2, false, "0.2 > 0.1002"},
      {-5, -5.5, false, "both negative: no relative band"},
      {-5, -5.01, true, "both negative, inside the absolute band"},
      {0, 0.03, false, "larger value 0.03: band 0.00003"},
      {-100, 100, false, "signed maximum 100: band 0.1"},
      {kNaN, 1, true, "NaN never rejects"},
      {kInf, kInf, true, "inf - inf is NaN"},
      {1, kInf, true, "d = inf, inf * 0.001 = inf, not greater"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    // Equal lengths and angles leave the decision to the third field alone.
    const TKMPTuple3 a(7, 0.5, c.B1);
    const TKMPTuple3 b(7, 0.5, c.B2);
    EXPECT_EQ(a.Equals(b, 1.0), c.Want);
  }
  // Length and angle are tested before Bul, as for TKMPTuple2.
  EXPECT_FALSE(TKMPTuple3(100, 0, 1).Equals(TKMPTuple3(100.5, 0, 1), 0.4));
  // Length 1 gives 0.2 degrees, or 0.00349 rad: 0.004 is rejected here and 0.003 accepted in the
  // next check.
  EXPECT_FALSE(TKMPTuple3(1, 0, 1).Equals(TKMPTuple3(1, 0.004, 1), 1));
  EXPECT_TRUE(TKMPTuple3(1, 0, 1).Equals(TKMPTuple3(1, 0.003, 1), 1));
  EXPECT_TRUE(TKMPTuple3().Equals(TKMPTuple3(), 0.0));  // default fields are 0.0
}

// Adds no behaviour, only a different dynamic type: it still converts to TKMPTuple2 but is not
// exactly that class, which is what selects the matcher's general path.
class TDerivedTuple2 : public TKMPTuple2 {
 public:
  using TKMPTuple2::TKMPTuple2;
};

// Equals needs an argument that converts to the receiver's own class. The two tuple classes do not
// convert to each other, in either direction, although both carry a length and an angle.
TEST(TKMPInterface, Misuse) {
  const TKMPTuple2 two(1, 0);
  const TKMPTuple3 three(1, 0, 0);
  // The base class can be instantiated; it is its Equals that raises, whatever the argument.
  const TKMPInterface plain;
  try {
    (void)two.Equals(three, 1.0);
    // Reached only if nothing was thrown. The try block is used instead of EXPECT_THROW because
    // the message is checked too.
    ADD_FAILURE() << "no exception";
  } catch (const rtl::EInvalidCast& e) {
    EXPECT_EQ(e.Message(), "Invalid class typecast");
  }
  EXPECT_THROW((void)three.Equals(two, 1.0), rtl::EInvalidCast);
  EXPECT_THROW((void)two.Equals(plain, 1.0), rtl::EInvalidCast);
  try {
    (void)plain.Equals(two, 1.0);
    ADD_FAILURE() << "no exception";
  } catch (const rtl::EAbstractError& e) {
    EXPECT_EQ(e.Message(), "Abstract Error");
  }
  // A class derived from TKMPTuple2 converts to it.
  EXPECT_TRUE(two.Equals(TDerivedTuple2(1, 0), 1.0));
  EXPECT_TRUE(TDerivedTuple2(1, 0).Equals(two, 1.0));
}

// ---------------------------------------------------------------------------
// The matcher.

using Seq = std::vector<std::unique_ptr<TKMPInterface>>;

// The result borrows the elements: it is valid only while ASeq keeps them.
std::vector<const TKMPInterface*> view(const Seq& ASeq) {
  std::vector<const TKMPInterface*> out;
  for (const auto& e : ASeq) out.push_back(e.get());
  return out;
}

// Every window tested in full, positions in order, with modular indexes.
std::vector<TSequenceMatch> brute_force(const std::vector<const TKMPInterface*>& P,
                                        const std::vector<const TKMPInterface*>& T, double Err,
                                        TSequenceMatchOptions O) {
  std::vector<TSequenceMatch> out;
  const std::size_t m = P.size();
  const std::size_t n = T.size();
  // This must precede the subtraction below, which is unsigned and would wrap for a pattern longer
  // than the text.
  if (m == 0 || m > n) return out;
  // A cyclic window may start at any element; a linear one must fit, so n = 4 and m = 2 give the
  // starts 0, 1 and 2.
  const std::size_t positions = O.Cyclic ? n : n - m + 1;
  for (std::size_t pos = 0; pos < positions; ++pos) {
    // Forward comes before reversed at the same position. The results are compared as ordered
    // vectors, so this order is part of what is checked.
    for (const bool rev : {false, true}) {
      if (rev && !O.AlsoReversed) continue;
      bool all = true;
      for (std::size_t j = 0; j < m; ++j) {
        // Reversal reads the pattern from its end while the text still runs forward, so the
        // reported position stays the window's start. The pattern element remains the receiver in
        // both directions.
        const TKMPInterface* receiver = rev ? P[m - 1 - j] : P[j];
        // Equals is called even after a mismatch. A pair of classes that do not convert would
        // therefore raise here although a search that stops early might never reach it; such texts
        // are tested with plain_scan instead.
        const bool eq = receiver->Equals(*T[(pos + j) % n], Err);
        all = all && eq;
      }
      if (all) out.push_back({static_cast<std::int32_t>(pos), rev});
    }
  }
  return out;
}

std::vector<TSequenceMatch> find(const Seq& P, const Seq& T, double Err, bool Cyclic, bool Rev) {
  // The braces fill the options in order: Cyclic first, then AlsoReversed.
  return TSequenceMatcher::FindAll(view(P), view(T), Err, {Cyclic, Rev});
}

Seq tuples2(std::initializer_list<std::pair<double, double>> AItems) {
  Seq out;
  for (const auto& [len, ang] : AItems) out.push_back(std::make_unique<TKMPTuple2>(len, ang));
  return out;
}

TEST(TSequenceMatcher, Table) {
  struct Case {
    Seq P, T;
    double Err;
    bool Cyclic, Rev;
    std::vector<TSequenceMatch> Want;
    const char* Why;
  };
  // A Case owns unique_ptrs and cannot be copied, so the array is built in place and the loop
  // takes its elements by reference.
  Case cases[] = {
      {tuples2({}), tuples2({{1, 0}}), 1, false, false, {}, "empty pattern"},
      {tuples2({{1, 0}}), tuples2({}), 1, true, true, {}, "empty text"},
      {tuples2({{1, 0}, {1, 0}}), tuples2({{1, 0}}), 1, true, false, {}, "pattern longer than text"},
      {tuples2({{1, 0}}), tuples2({{1, 0}}), 1, false, false, {{0, false}}, "single element"},
      {tuples2({{1, 0}, {2, 0}}), tuples2({{1, 0}, {2, 0}, {1, 0}, {2, 0}}), 0, false, false,
       {{0, false}, {2, false}}, "two linear matches"},
      {tuples2({{2, 0}, {1, 0}}), tuples2({{1, 0}, {5, 0}, {2, 0}}), 0, false, false, {},
       "linear: no wrap"},
      {tuples2({{2, 0}, {1, 0}}), tuples2({{1, 0}, {5, 0}, {2, 0}}), 0, true, false, {{2, false}},
       "cyclic: the window wraps to the start"},
      {tuples2({{1, 0}, {2, 0}, {3, 0}}), tuples2({{2, 0}, {3, 0}, {1, 0}}), 0, true, false,
       {{2, false}}, "cyclic, m = n: a rotation"},
      {tuples2({{3, 0}, {2, 0}}), tuples2({{1, 0}, {2, 0}, {3, 0}}), 0, false, true, {{1, true}},
       "reversed pattern: Position is the window start"},
      {tuples2({{1, 0}, {2, 0}, {1, 0}}), tuples2({{1, 0}, {2, 0}, {1, 0}}), 0, false, true,
       {{0, false}, {0, true}}, "palindrome: forward before reversed"},
      {tuples2({{2, 0}}), tuples2({{10, 0.01}}), 10, false, false, {},
       "the pattern element is the receiver (angTol 0.2 deg)"},
      {tuples2({{10, 0.01}}), tuples2({{2, 0}}), 10, false, false, {{0, false}},
       "receiver of length 10 (angTol 1 deg)"},
      {tuples2({{1, 0}, {1, 0}}), tuples2({{1, 0}, {1, 0}, {1, 0}}), 0, true, true,
       {{0, false}, {0, true}, {1, false}, {1, true}, {2, false}, {2, true}},
       "cyclic and reversed on a constant text"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.Why);
    const auto got = find(c.P, c.T, c.Err, c.Cyclic, c.Rev);
    EXPECT_EQ(got, c.Want);
    // The brute force is held to the hand-written table as well, which supports its use as the
    // reference in the random test.
    EXPECT_EQ(got, brute_force(view(c.P), view(c.T), c.Err, {c.Cyclic, c.Rev}));
  }
}

TEST(TSequenceMatcher, NonTransitiveTolerance) {
  // P[0] ~ P[1] and P[1] ~ T[1], but P[0] !~ T[1]. A prefix-function search
  // shifts by P's self-overlap after the match at 0 and assumes P[0] ~ T[1],
  // so it would also report position 1 (10 against 11).
  const Seq P = tuples2({{10.0, 0}, {10.5, 0}});
  // At 0 the pairs are 10 with 10 and 10.5 with 11, the latter exactly Err apart, so it matches.
  // At 1 the second pair agrees, 10.5 with 10.5, but 10 and 11 differ by 1.
  const Seq T = tuples2({{10.0, 0}, {11.0, 0}, {10.5, 0}});
  EXPECT_EQ(find(P, T, 0.5, false, false), (std::vector<TSequenceMatch>{{0, false}}));
  EXPECT_EQ(find(P, T, 0.5, true, true),
            brute_force(view(P), view(T), 0.5, {true, true}));
}

// Records each Equals call, to check the documented call order of the
// general path (any class other than exactly TKMPTuple2/TKMPTuple3).
class TRecordingTuple2 : public TKMPTuple2 {
 public:
  // ALog is borrowed and shared by pattern and text, so it must outlive them all.
  TRecordingTuple2(double ALen, double AAng, int AId, std::vector<std::pair<int, int>>* ALog)
      : TKMPTuple2(ALen, AAng), Id(AId), Log(ALog) {}
  // The pair is logged before it is compared, so the failing comparison that ends a window is
  // recorded too. The cast to a reference throws for other classes, so both sequences must consist
  // of recording tuples.
  bool Equals(const TKMPInterface& other, double Err) const override {
    Log->emplace_back(Id, dynamic_cast<const TRecordingTuple2&>(other).Id);
    return TKMPTuple2::Equals(other, Err);
  }
  int Id;
  std::vector<std::pair<int, int>>* Log;
};

TEST(TSequenceMatcher, GeneralPathStopsAtTheFirstFailure) {
  std::vector<std::pair<int, int>> log;
  Seq P, T;
  P.push_back(std::make_unique<TRecordingTuple2>(1, 0, 0, &log));
  P.push_back(std::make_unique<TRecordingTuple2>(2, 0, 1, &log));
  // Lengths 1, 1, 2, 3 against the pattern 1, 2: only the forward window at 1 matches. Pattern
  // elements have the Ids 0 and 1, text elements 10 to 13.
  const double text[] = {1, 1, 2, 3};
  for (int i = 0; i < 4; ++i) T.push_back(std::make_unique<TRecordingTuple2>(text[i], 0, 10 + i, &log));
  EXPECT_EQ(find(P, T, 0.1, true, true), (std::vector<TSequenceMatch>{{1, false}}));
  const std::vector<std::pair<int, int>> want = {
      {0, 10}, {1, 11},  // pos 0 forward: 2 vs 1 fails
      {1, 10},           // pos 0 reversed: 2 vs 1 fails
      {0, 11}, {1, 12},  // pos 1 forward: match
      {1, 11},           // pos 1 reversed
      {0, 12},           // pos 2 forward
      {1, 12}, {0, 13},  // pos 2 reversed: 2 vs 2, then 1 vs 3 fails
      {0, 13},           // pos 3 forward
      {1, 13},           // pos 3 reversed
  };
  // Comparing the whole log catches extra calls and a changed order, which the match list alone
  // would not show.
  EXPECT_EQ(log, want);
}

TEST(TSequenceMatcher, Misuse) {
  const Seq P = tuples2({{1, 0}});
  const Seq T = tuples2({{1, 0}, {2, 0}});
  std::vector<const TKMPInterface*> with_null = view(T);
  with_null.push_back(nullptr);
  try {
    (void)TSequenceMatcher::FindAll(view(P), with_null, 1.0);
    ADD_FAILURE() << "no exception";
  } catch (const rtl::EInvalidCast& e) {
    EXPECT_EQ(e.Message(), "Invalid class typecast");
  }
  const std::vector<const TKMPInterface*> null_pattern{nullptr};
  EXPECT_THROW((void)TSequenceMatcher::FindAll(null_pattern, view(T), 1.0), rtl::EInvalidCast);
  // The null is reported even for an empty pattern, so the text has to be checked before the early
  // return for having nothing to find.
  EXPECT_THROW((void)TSequenceMatcher::FindAll({}, with_null, 1.0), rtl::EInvalidCast);

  // A TKMPTuple2 pattern against a TKMPTuple3 element raises when, and only
  // when, that pair is compared.
  Seq mixed = tuples2({{5, 0}});
  mixed.push_back(std::make_unique<TKMPTuple3>(1, 0, 0));
  // Linear search has one window, and it stops at 1 against 5. Cyclic search adds the window at 1,
  // whose first pair meets the TKMPTuple3 and raises.
  const Seq P2 = tuples2({{1, 0}, {9, 0}});
  EXPECT_TRUE(find(P2, mixed, 1.0, false, false).empty());  // only 1 vs 5 is compared
  EXPECT_THROW((void)find(P2, mixed, 1.0, true, false), rtl::EInvalidCast);
}

// Near-tolerance alphabets: differences equal to Err or to the angular
// tolerance, one ulp beyond them, chains a ~ b ~ c with a !~ c, and NaN.
struct Alphabet {
  std::vector<double> Len, Ang, Bul;
};

Alphabet near_tolerance() {
  // Length 5 gives exactly 5 / 10 degrees; longer elements would allow more but are capped at Err.
  const double tol = 0.5 * kDeg;  // Err 0.5, lengths >= 5: angTol = 0.5 deg
  // The lengths 10.0, 10.5 and 11.0 form the chain for Err 0.5: neighbours agree, the ends do not.
  // The value just above 10.5 falls outside the tolerance of 10.0 by the smallest possible step.
  return {{10.0, 10.5, 11.0, std::nextafter(10.5, 20.0), 9.5, 9.75, 5.0, kNaN, kInf},
          {0.0, tol, std::nextafter(tol, 1.0), 2 * tol, -tol, 0.2 * kDeg, kNaN},
          {1.0, 1.02, 1.021, 100.0, 100.09, 100.2, -5.0, -5.5}};
}

template <typename Make>
Seq random_seq(std::mt19937& AGen, std::size_t ACount, Make AMake) {
  Seq out;
  for (std::size_t i = 0; i < ACount; ++i) out.push_back(AMake(AGen));
  return out;
}

TEST(TSequenceMatcher, OracleOnRandomSequences) {
  const Alphabet a = near_tolerance();
  // The seed fixes the generator's output, but C++ leaves open the order in which the pick calls
  // of one argument list run, so the sequences may differ between compilers.
  std::mt19937 gen(7);
  const auto pick = [&gen](const std::vector<double>& AFrom) {
    const double v = AFrom[gen() % AFrom.size()];
    // About one value in 16 changes sign. The draw comes first in the condition, so it is consumed
    // for NaN as well.
    return gen() % 16 == 0 && !std::isnan(v) ? -v : v;
  };
  // Kind 0: TKMPTuple2, kind 1: TKMPTuple3 (inlined paths), kind 2:
  // TKMPTuple2 and a derived class mixed (general path).
  for (int kind = 0; kind < 3; ++kind) {
    // The parameter is ignored; the lambda draws from the captured gen, the same generator
    // random_seq is given.
    const auto make = [&](std::mt19937&) -> std::unique_ptr<TKMPInterface> {
      if (kind == 1) return std::make_unique<TKMPTuple3>(pick(a.Len), pick(a.Ang), pick(a.Bul));
      if (kind == 2 && gen() % 2 == 0) return std::make_unique<TDerivedTuple2>(pick(a.Len), pick(a.Ang));
      return std::make_unique<TKMPTuple2>(pick(a.Len), pick(a.Ang));
    };
    int total_matches = 0;
    for (int round = 0; round < 300; ++round) {
      // Lengths 0 to 29 against patterns of 1 to 5 elements also cover an empty text and patterns
      // longer than the text.
      const std::size_t n = gen() % 30;
      const Seq T = random_seq(gen, n, make);
      const Seq P = random_seq(gen, 1 + gen() % 5, make);
      const double err = std::vector<double>{0.5, 0.5, 0.25, 0.0, 2.0, -1.0, kNaN}[gen() % 7];
      // The two bits of o run through the four combinations of Cyclic and AlsoReversed.
      for (int o = 0; o < 4; ++o) {
        const TSequenceMatchOptions opt{(o & 1) != 0, (o & 2) != 0};
        SCOPED_TRACE(::testing::Message() << "kind " << kind << " round " << round << " opt " << o);
        const auto got = TSequenceMatcher::FindAll(view(P), view(T), err, opt);
        // Testing windows in full is possible here because in each kind the elements convert to
        // the receiver's class, so no pair raises.
        EXPECT_EQ(got, brute_force(view(P), view(T), err, opt));
        total_matches += static_cast<int>(got.size());
      }
    }
    EXPECT_GT(total_matches, 100) << "the alphabet must produce matches, kind " << kind;
  }
}

// Both element classes at once: converting a TCrossTuple to TKMPInterface
// needs a side, and Equals reaches the other side's fields by a cross-cast.
class TCrossTuple : public TKMPTuple3, public TKMPTuple2 {
 public:
  // The first argument goes to the TKMPTuple2 side, although that base is the second one.
  // Different lengths on the two sides reveal which side a comparison read.
  TCrossTuple(double ALen2, double ALen3) : TKMPTuple3(ALen3, 0, 0), TKMPTuple2(ALen2, 0) {}
};

// The plain scan as documented: window by window, forward before reversed,
// each window stopping at its first failing Equals. Exceptions pass through.
std::vector<TSequenceMatch> plain_scan(const std::vector<const TKMPInterface*>& P,
                                       const std::vector<const TKMPInterface*>& T, double Err,
                                       TSequenceMatchOptions O) {
  std::vector<TSequenceMatch> out;
  const std::size_t m = P.size();
  const std::size_t n = T.size();
  // The whole text is checked for nulls before anything else, so a null raises even with an empty
  // or too long pattern, or where no window would reach it.
  for (const TKMPInterface* e : T) {
    if (e == nullptr) throw rtl::EInvalidCast();
  }
  if (m == 0 || m > n) return out;
  const std::size_t positions = O.Cyclic ? n : n - m + 1;
  for (std::size_t pos = 0; pos < positions; ++pos) {
    for (const bool rev : {false, true}) {
      if (rev && !O.AlsoReversed) continue;
      bool all = true;
      // Stopping once all is false is essential: an element of the other class may raise only if
      // the comparison really gets that far.
      for (std::size_t j = 0; j < m && all; ++j) {
        all = (rev ? P[m - 1 - j] : P[j])->Equals(*T[(pos + j) % n], Err);
      }
      if (all) out.push_back({static_cast<std::int32_t>(pos), rev});
    }
  }
  return out;
}

// The matches, or "EInvalidCast" when the call raised it.
std::string outcome(const std::vector<const TKMPInterface*>& P,
                    const std::vector<const TKMPInterface*>& T, double Err, TSequenceMatchOptions O,
                    bool APlain) {
  // Result and exception become one string, so a single comparison covers both; an empty string
  // means no match.
  try {
    const auto got = APlain ? plain_scan(P, T, Err, O) : TSequenceMatcher::FindAll(P, T, Err, O);
    std::string out;
    // One space ends each match, as in "3 3r " for both directions at position 3. The mixed-text
    // test counts the spaces to count matches.
    for (const TSequenceMatch& r : got) out += std::to_string(r.Position) + (r.Reversed ? "r " : " ");
    return out;
  } catch (const rtl::EInvalidCast&) {
    return "EInvalidCast";
  }
}

// A pattern of exactly TKMPTuple2 or TKMPTuple3 takes the inlined path even
// when the text holds other classes: those go through the pattern element's
// Equals (a derived class converts, a cross-cast reads the other side's
// fields, the other element class raises at that pair), nulls raise. Texts
// of up to 1,800 elements cross the matcher's blocks of 512 positions, and
// the odd elements sit at block edges, in the linear tail and in the cyclic
// wrap.
TEST(TSequenceMatcher, ExactPatternOnMixedText) {
  std::mt19937 gen(23);
  int total_matches = 0, raised = 0;
  for (int kind = 0; kind < 2; ++kind) {
    for (int round = 0; round < 120; ++round) {
      // Sizes just below, at and above 512 and beyond 1024 put the text's end on either side of a
      // block edge.
      const std::size_t n = std::vector<std::size_t>{1, 7, 511, 512, 513, 1030, 1800}[gen() % 7];
      const std::size_t m = 1 + gen() % 6;
      // Lengths from {1, 2}: windows match often and go deep.
      const auto len = [&gen] { return 1.0 + static_cast<double>(gen() % 2); };
      Seq owned;
      // Kept apart from owned because a TCrossTuple holds two TKMPInterface bases, which makes the
      // conversion to a pointer to that base ambiguous.
      std::vector<std::unique_ptr<TCrossTuple>> crosses;
      std::vector<const TKMPInterface*> T, P;
      // The returned pointer stays valid while owned grows, since the vector moves only the
      // unique_ptrs and not the objects.
      const auto plain = [&](double ALen) -> const TKMPInterface* {
        if (kind == 0) owned.push_back(std::make_unique<TKMPTuple2>(ALen, 0));
        else owned.push_back(std::make_unique<TKMPTuple3>(ALen, 0, 0));
        return owned.back().get();
      };
      for (std::size_t i = 0; i < n; ++i) T.push_back(plain(len()));
      for (std::size_t j = 0; j < m; ++j) P.push_back(plain(len()));
      const std::size_t odd_count = gen() % 4;
      for (std::size_t c = 0; c < odd_count; ++c) {
        const std::size_t spots[] = {0, 1, 510, 511, 512, 513, n - 1, n - m / 2 - 1, gen() % n};
        // The clamp also absorbs unsigned wrap-around: with n = 1 and m = 6, n - m / 2 - 1 wraps
        // to a huge value and becomes 0. Spots beyond a short text end at its last element
        // likewise.
        const std::size_t at = std::min(n - 1, spots[gen() % 9]);
        const double l = len();
        switch (gen() % 8) {
          case 0: T[at] = nullptr; break;
          case 1: {  // the other element class: raises when compared
            if (kind == 0) owned.push_back(std::make_unique<TKMPTuple3>(l, 0, 0));
            else owned.push_back(std::make_unique<TKMPTuple2>(l, 0));
            T[at] = owned.back().get();
            break;
          }
          case 2: case 3: {  // the side that is not the receiver's class
            // The sides get l and 3 - l, so one is 1 and the other 2. Reading the wrong side
            // changes the length by 1, far more than the Err of 0.1, and shows in the matches.
            crosses.push_back(std::make_unique<TCrossTuple>(l, 3 - l));
            const TCrossTuple* x = crosses.back().get();
            // The inner cast chooses the base through which the pointer is formed, the one the
            // receiver does not want, so that Equals has to cross to the other.
            T[at] = kind == 0 ? static_cast<const TKMPInterface*>(static_cast<const TKMPTuple3*>(x))
                              : static_cast<const TKMPInterface*>(static_cast<const TKMPTuple2*>(x));
            break;
          }
          default: {  // a derived class
            if (kind == 0) owned.push_back(std::make_unique<TDerivedTuple2>(l, 0));
            else owned.push_back(std::make_unique<TKMPTuple3>(l, 0, 0));
            T[at] = owned.back().get();
          }
        }
      }
      for (int o = 0; o < 4; ++o) {
        const TSequenceMatchOptions opt{(o & 1) != 0, (o & 2) != 0};
        SCOPED_TRACE(::testing::Message() << "kind " << kind << " round " << round << " opt " << o);
        const std::string want = outcome(P, T, 0.1, opt, true);
        EXPECT_EQ(outcome(P, T, 0.1, opt, false), want);
        if (want == "EInvalidCast") ++raised;
        else total_matches += static_cast<int>(std::count(want.begin(), want.end(), ' '));
      }
    }
  }
  // Both totals count outcomes of the plain scan, so the test fails if the random texts stop
  // producing enough matches or exceptions to compare.
  EXPECT_GT(total_matches, 1000);
  EXPECT_GT(raised, 50);
}

TEST(TSequenceMatcher, NullInTheTextOfAnExactPatternRaises) {
  // Wherever the null lies, also past the last linear position and behind an
  // element of the other class.
  const std::size_t n = 1100;
  Seq owned;
  std::vector<const TKMPInterface*> T;
  for (std::size_t i = 0; i < n; ++i) {
    // Distinct lengths let the pattern match only at position 5 and most windows fail at once, so
    // comparisons alone would seldom reach the null.
    owned.push_back(std::make_unique<TKMPTuple2>(static_cast<double>(i), 0));
    T.push_back(owned.back().get());
  }
  const Seq P = tuples2({{5, 0}, {6, 0}, {7, 0}});
  const TKMPTuple3 other(1, 0, 0);
  // With n = 1100 and three pattern elements the last linear start is 1097, so n - 2 and n - 1 lie
  // past it; 511 and 512 are the two sides of a block edge.
  for (const std::size_t at : {std::size_t{0}, std::size_t{511}, std::size_t{512}, n - 2, n - 1}) {
    for (const bool after_other : {false, true}) {
      std::vector<const TKMPInterface*> t = T;
      t[at] = nullptr;
      // The guard on at keeps the unsigned index from wrapping when the null is the first element.
      if (after_other && at > 0) t[at - 1] = &other;
      for (int o = 0; o < 4; ++o) {
        SCOPED_TRACE(::testing::Message() << "null at " << at << " opt " << o);
        EXPECT_THROW((void)TSequenceMatcher::FindAll(view(P), t, 0.1, {(o & 1) != 0, (o & 2) != 0}),
                     rtl::EInvalidCast);
      }
    }
  }
}

TEST(TSequenceMatcher, ConstantTextDeepCase) {
  // Every window matches: n * m element tests, n * 2 results; the cyclic
  // window index stays within the text.
  const std::size_t n = 100000;
  Seq T;
  // Length 3 would allow 0.3 degrees, but Err caps it at 0.1 degrees, or 0.001745 rad, so the
  // angles 0.001 and 0.0 agree.
  for (std::size_t i = 0; i < n; ++i) T.push_back(std::make_unique<TKMPTuple2>(3.0, 0.001));
  // The generator only satisfies random_seq's signature; the lambda ignores it. The temporary
  // lives until the end of the full expression, so the reference stays valid throughout the call.
  const Seq P = random_seq(*std::make_unique<std::mt19937>(1).get(), 20,
                           [](std::mt19937&) { return std::make_unique<TKMPTuple2>(3.0, 0.0); });
  const auto got = find(P, T, 0.1, true, true);
  // ASSERT rather than EXPECT, because back() on an empty vector would be undefined.
  ASSERT_EQ(got.size(), 2 * n);
  EXPECT_EQ(got.back(), (TSequenceMatch{static_cast<std::int32_t>(n - 1), true}));
  // The linear starts number n - 20 + 1, that is 99981.
  EXPECT_EQ(find(P, T, 0.1, false, false).size(), n - 19);
}

}  // namespace
