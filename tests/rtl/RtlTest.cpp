/*
 * Exercises the runtime library piece by piece: lists, owning lists, checked casts and class
 * names, counted interface references, and floating-point and wrapping integer arithmetic. Each
 * test builds its own objects and shares no state with the others, so they can run in any order.
 * Small helper classes placed between the tests report their destruction through a pointer to a
 * local of the test, which is how ownership becomes observable. Where many inputs follow one rule,
 * a table of cases is walked, with SCOPED_TRACE naming the failing row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "qorvan/rtl/Rtl.hpp"
#include "rtl/internal/ClassName.hpp"

namespace rtl = qorvan::rtl;

namespace {

using Int = std::int32_t;

TEST(TList, CheckedAccessRaisesAndLeavesListIntact) {
  rtl::TList<Int> list{1, 2, 3};
  // With three items the valid indexes are 0 to 2, so an index equal to Count is already rejected.
  EXPECT_THROW((void)list[3], rtl::EArgumentOutOfRangeException);
  EXPECT_THROW((void)list[-1], rtl::EArgumentOutOfRangeException);
  EXPECT_THROW((void)list.Items(INT32_MIN), rtl::EArgumentOutOfRangeException);
  // Insert accepts an index equal to Count, so 4 is the first one too high for three items.
  EXPECT_THROW(list.Insert(4, 9), rtl::EArgumentOutOfRangeException);
  EXPECT_THROW(list.Delete(3), rtl::EArgumentOutOfRangeException);
  EXPECT_THROW(list.SetCount(-1), rtl::EArgumentOutOfRangeException);
  // Index 2 is valid by itself, but two items from there would end at 4, past Count 3.
  EXPECT_THROW(list.DeleteRange(2, 2), rtl::EArgumentOutOfRangeException);
  EXPECT_THROW(list.DeleteRange(-1, 1), rtl::EArgumentOutOfRangeException);
  // The sum 1 + INT32_MAX does not fit in 32 bits. Wrapped, it would be negative and slip under a
  // plain comparison with Count.
  EXPECT_THROW(list.DeleteRange(1, INT32_MAX), rtl::EArgumentOutOfRangeException);
  // A capacity below Count is refused rather than cutting items off.
  EXPECT_THROW(list.SetCapacity(2), rtl::EArgumentOutOfRangeException);
  EXPECT_THROW((void)rtl::TList<Int>().First(), rtl::EArgumentOutOfRangeException);
  EXPECT_THROW((void)rtl::TList<Int>().Last(), rtl::EArgumentOutOfRangeException);
  // One comparison after all the rejected calls shows that none of them changed the list before
  // throwing.
  EXPECT_EQ(list, (rtl::TList<Int>{1, 2, 3}));
  try {
    (void)list[7];
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Argument out of range");
  }
}

TEST(TList, EditsAndQueries) {
  rtl::TList<Int> list;
  EXPECT_EQ(list.Add(5), 0);
  EXPECT_EQ(list.Add(7), 1);
  list.Insert(0, 3);
  list.Insert(3, 9);  // at Count: appends
  EXPECT_EQ(list, (rtl::TList<Int>{3, 5, 7, 9}));
  EXPECT_EQ(list.IndexOf(7), 2);
  EXPECT_EQ(list.IndexOf(8), -1);
  EXPECT_TRUE(list.Contains(9));
  // The arguments are an index and a length, not two indexes: 5 and 7 go, 3 and 9 stay.
  list.DeleteRange(1, 2);
  EXPECT_EQ(list, (rtl::TList<Int>{3, 9}));
  list.DeleteRange(2, 0);  // empty range at the end is allowed
  list.Reverse();
  EXPECT_EQ(list.First(), 9);
  EXPECT_EQ(list.Last(), 3);
  // Growing through SetCount fills the new places with zero, turning {9, 3} into {9, 3, 0, 0}.
  list.SetCount(4);
  EXPECT_EQ(list, (rtl::TList<Int>{9, 3, 0, 0}));
  list[2] = 4;
  // Remove returns the index the value had, or -1 when it is absent, as the repeated call shows.
  EXPECT_EQ(list.Remove(4), 2);
  EXPECT_EQ(list.Remove(4), -1);
  list.Exchange(0, 1);
  EXPECT_EQ(list, (rtl::TList<Int>{3, 9, 0}));
  rtl::TList<Int> twice{1, 2};
  // The source grows while it is being read, so AddRange must neither follow its moving end nor
  // read from storage given up by a reallocation.
  twice.AddRange(twice);  // a list appended to itself
  EXPECT_EQ(twice, (rtl::TList<Int>{1, 2, 1, 2}));
  rtl::TList<Int> copy = list;  // copies like a vector
  copy.Clear();
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(copy.Count(), 0);
}

TEST(TList, CapacityAndBooleans) {
  rtl::TList<Int> list;
  list.SetCapacity(3000);
  EXPECT_EQ(list.Capacity(), 3000);
  list.Add(1);
  // Shrinking from 3000 to 8 is allowed because the single item still fits.
  list.SetCapacity(8);
  EXPECT_EQ(list.Capacity(), 8);
  EXPECT_EQ(list.Count(), 1);

  rtl::TList<bool> flags;
  flags.SetCount(3);
  // The write through the index must reach the list itself and leave its neighbours alone, even if
  // the element type is stored in packed form.
  flags[1] = true;
  EXPECT_FALSE(flags[0]);
  EXPECT_TRUE(flags[1]);
  int set = 0;
  for (bool b : flags) set += b ? 1 : 0;
  EXPECT_EQ(set, 1);
}

// Adds one to the caller's counter on destruction. The counter must outlive every instance.
struct Tracked : rtl::TObject {
  explicit Tracked(int* ACounter) : FCounter(ACounter) {}
  ~Tracked() override { ++*FCounter; }
  int* FCounter;
};

TEST(TObjectList, OwnsItsItems) {
  int freed = 0;
  {
    rtl::TObjectList<Tracked> list;
    for (int i = 0; i < 4; ++i) list.Add(std::make_unique<Tracked>(&freed));
    list.Delete(0);
    EXPECT_EQ(freed, 1);
    // Delete(0) left three items, so this is the middle one. The raw pointer stays usable below
    // because Extract passes ownership to out instead of destroying the object.
    Tracked* second = list[1];
    std::unique_ptr<Tracked> out = list.Extract(second);
    EXPECT_EQ(out.get(), second);
    EXPECT_EQ(list.Count(), 2);
    // The object is still alive in out here, so the null result comes from the lookup in the list,
    // not from a dead pointer.
    EXPECT_EQ(list.Extract(second), nullptr);  // no longer in the list
    out.reset();
    EXPECT_EQ(freed, 2);
    EXPECT_THROW((void)list[2], rtl::EArgumentOutOfRangeException);
    int seen = 0;
    for (Tracked* t : list) seen += t != nullptr ? 1 : 0;
    EXPECT_EQ(seen, 2);
  }
  // One was freed by Delete, one by out.reset() and two by the list's destructor.
  EXPECT_EQ(freed, 4);  // the rest freed with the list
}

struct Base : rtl::TObject {};
struct Derived : Base {};
struct Other : rtl::TObject {};
// With a virtual base the offset from TObject to Shared is known only at run time, so static_cast
// cannot go down this path.
struct Shared : virtual rtl::TObject {};

TEST(Rtl, CheckedConversionAndClassName) {
  Derived d;
  Base* b = &d;
  EXPECT_EQ(rtl::As<Derived>(b), &d);
  // The exact class and a class derived from the target, pointer and
  // reference forms, const included: the target's own class takes the
  // type_info shortcut, a derived one the hierarchy walk.
  Base base;
  rtl::TObject* pb = &base;
  EXPECT_EQ(rtl::As<Base>(pb), &base);
  EXPECT_EQ(rtl::As<Base>(static_cast<rtl::TObject*>(&d)), static_cast<Base*>(&d));
  EXPECT_EQ(&rtl::As<const Derived>(*static_cast<const rtl::TObject*>(&d)), &d);
  // The object behind pb is exactly a Base, so the cast to the more derived class must fail
  // although the two are related.
  EXPECT_THROW((void)rtl::As<Derived>(pb), rtl::EInvalidCast);
  // A virtual base cannot be cast down statically: only the walk applies.
  Shared shared;
  rtl::TObject* ps = &shared;
  EXPECT_EQ(rtl::As<Shared>(ps), &shared);
  EXPECT_THROW((void)rtl::As<Shared>(pb), rtl::EInvalidCast);
  // A null pointer passes through as null instead of raising EInvalidCast.
  EXPECT_EQ(rtl::As<Derived>(static_cast<Base*>(nullptr)), nullptr);
  Other o;
  rtl::TObject* po = &o;
  EXPECT_THROW((void)rtl::As<Derived>(po), rtl::EInvalidCast);
  EXPECT_THROW((void)rtl::As<Derived>(*po), rtl::EInvalidCast);
  try {
    (void)rtl::As<Base>(po);
  } catch (const rtl::EInvalidCast& e) {
    EXPECT_EQ(e.Message(), "Invalid class typecast");
  }
  // The name is that of the object's dynamic class, although the call goes through a Base pointer.
  EXPECT_EQ(b->ClassName(), "Derived");
  EXPECT_EQ(rtl::TObject().ClassName(), "TObject");
}

// ClassName's two readers: MSVC's type_info::name() text and the Itanium
// demangler's give the same unqualified name.
TEST(Rtl, ClassNameFromEitherRuntimesText) {
  struct Case {
    const char* msvc;
    const char* itanium;
    const char* name;
  };
  const Case cases[] = {
      {"class qorvan::rtl::TObject", "qorvan::rtl::TObject", "TObject"},
      {"class qorvan::CycleFinder::TDirectedGraph<int>",
       "qorvan::CycleFinder::TDirectedGraph<int>", "TDirectedGraph<int>"},
      {"class a::TPair<class a::b::TKey,struct a::TValue>",
       "a::TPair<a::b::TKey,a::TValue>", "TPair<a::b::TKey,a::TValue>"},
      {"class TTop", "TTop", "TTop"},
      // Only the keywords are dropped, not names that begin with them.
      {"class a::classic<enum a::enumeration>", "a::classic<a::enumeration>",
       "classic<a::enumeration>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msvc);
    // Dropping the keywords alone must already turn the MSVC text into the Itanium one, template
    // arguments included.
    EXPECT_EQ(qorvan::rtl_internal::without_msvc_type_keywords(c.msvc), c.itanium);
    // A "::" inside template arguments must not count as the last scope:
    // "a::TPair<a::b::TKey,a::TValue>" gives "TPair<a::b::TKey,a::TValue>", not "TValue>".
    EXPECT_EQ(qorvan::rtl_internal::after_last_scope(
                  qorvan::rtl_internal::without_msvc_type_keywords(c.msvc)),
              c.name);
    EXPECT_EQ(qorvan::rtl_internal::after_last_scope(c.itanium), c.name);
  }
  // The two spell the anonymous namespace differently; the name is the same.
  EXPECT_EQ(qorvan::rtl_internal::after_last_scope(qorvan::rtl_internal::without_msvc_type_keywords(
                "struct `anonymous namespace'::Derived")),
            "Derived");
  EXPECT_EQ(qorvan::rtl_internal::after_last_scope("(anonymous namespace)::Derived"), "Derived");
}

struct IThing : virtual rtl::IInterface {
  virtual int Value() = 0;
 protected:
  // Protected and non-virtual, so nobody can delete through an IThing pointer. The object ends
  // through its reference count.
  ~IThing() = default;
};
struct Thing : rtl::TInterfacedObject, IThing {
  explicit Thing(bool* AFreed) : FFreed(AFreed) {}
  ~Thing() override { *FFreed = true; }
  int Value() override { return 42; }
  bool* FFreed;
};

TEST(Rtl, InterfaceReferencesCountAndFree) {
  bool freed = false;
  {
    rtl::TInterfacePtr<IThing> a = rtl::MakeInterfaced<IThing, Thing>(&freed);
    EXPECT_EQ(a->Value(), 42);
    {
      rtl::TInterfacePtr<IThing> b = a;
      // IThing declares no RefCount, so the test casts to the concrete class to see that copying
      // the reference made the count 2.
      EXPECT_EQ(dynamic_cast<Thing*>(b.Get())->RefCount(), 2);
      void* unk = nullptr;
      EXPECT_EQ(a->QueryInterface(rtl::IID_IInterface, &unk), rtl::S_OK);
      // A successful QueryInterface hands out a counted reference. Without this release the count
      // would never reach zero and the final check on freed would fail.
      static_cast<rtl::IInterface*>(unk)->_Release();
      EXPECT_EQ(a->QueryInterface(rtl::IID_Null, &unk), rtl::E_NOINTERFACE);
      // unk still held the pointer from the successful query, so this shows that a failed query
      // overwrites it with null.
      EXPECT_EQ(unk, nullptr);
    }
    EXPECT_FALSE(freed);
  }
  EXPECT_TRUE(freed);
}

TEST(RtlMath, FloorCeilTo32Bits) {
  EXPECT_EQ(rtl::Floor(-0.5), -1);
  EXPECT_EQ(rtl::Ceil(-0.5), 0);
  // The range applies to the rounded result, not the argument: 2147483647.9 is above INT32_MAX but
  // its floor fits. Likewise Ceil(2147483647.5) below gives 2147483648 and must throw.
  EXPECT_EQ(rtl::Floor(2147483647.9), INT32_MAX);
  EXPECT_EQ(rtl::Ceil(-2147483648.9), INT32_MIN);
  EXPECT_EQ(rtl::Ceil(-2147483649.0 + 0.5), INT32_MIN);
  EXPECT_EQ(rtl::Floor(-2147483648.0), INT32_MIN);
  EXPECT_THROW((void)rtl::Floor(2147483648.0), rtl::EInvalidOp);
  EXPECT_THROW((void)rtl::Ceil(2147483647.5), rtl::EInvalidOp);
  EXPECT_THROW((void)rtl::Floor(-2147483648.5), rtl::EInvalidOp);
  EXPECT_THROW((void)rtl::Floor(std::nan("")), rtl::EInvalidOp);
  EXPECT_THROW((void)rtl::Ceil(-INFINITY), rtl::EInvalidOp);
  EXPECT_EQ(rtl::Trunc(-2.7), -2);
  // -2^63 is exactly INT64_MIN and fits, while +2^63 in the next line is one more than INT64_MAX.
  EXPECT_EQ(rtl::Trunc(-9223372036854775808.0), INT64_MIN);
  EXPECT_THROW((void)rtl::Trunc(9223372036854775808.0), rtl::EInvalidOp);
  EXPECT_EQ(rtl::Round(2.5), 2);  // halves to even
  EXPECT_EQ(rtl::Round(3.5), 4);
}

TEST(RtlMath, CompareValueAndSameValue) {
  // E is the tolerance and Want the result of CompareValue: -1, 0 or 1. The rows at 1e6 repeat the
  // relative differences of those at 1.0: 1e-7 is 1e-13 of 1e6 and counts as equal, 1e-5 is 1e-11
  // of it and does not.
  struct Case { double A, B, E; int Want; const char* Why; };
  const Case cases[] = {
      {1.0, 1.0, 0.0, 0, "zero tolerance uses the relative default"},
      {1.0, 1.0 + 1e-13, 0.0, 0, "inside the default band"},
      {1.0, 1.0 + 1e-11, 0.0, -1, "outside the default band"},
      {1e6, 1e6 + 1e-7, 0.0, 0, "default band scales with the smaller magnitude"},
      {1e6, 1e6 + 1e-5, 0.0, -1, "and stays relative"},
      {0.0, 1e-13, 0.0, 0, "absolute floor of the default at zero"},
      {2.0, 1.0, 1.0, 0, "closed band"},
      {1.0, 2.0, 1.0, 0, "closed band, from below"},
      {2.0, 0.9, 1.0, 1, "greater"},
      {0.9, 2.0, 1.0, -1, "less"},
      {std::nan(""), 1.0, 1.0, 1, "NaN is never the same and never less"},
      {1.0, std::nan(""), 1.0, 1, "either side"},
      {-0.0, 0.0, 0.0, 0, "signed zeros"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(rtl::CompareValue(c.A, c.B, c.E), c.Want);
    // SameValue has to agree with CompareValue on every row, NaN included.
    EXPECT_EQ(rtl::SameValue(c.A, c.B, c.E), c.Want == 0);
  }
}

TEST(RtlMath, MaxMinSignPowerLogN) {
  const double nan = std::nan("");
  // A comparison with NaN is false, and the second argument is then the result. The order of the
  // arguments therefore decides whether NaN comes through, for Max and Min alike.
  EXPECT_EQ(rtl::Max(nan, 1.0), 1.0);
  EXPECT_TRUE(std::isnan(rtl::Max(1.0, nan)));
  EXPECT_EQ(rtl::Min(nan, 1.0), 1.0);
  EXPECT_TRUE(std::isnan(rtl::Min(1.0, nan)));
  EXPECT_EQ(rtl::Sign(-0.0), 0);
  EXPECT_EQ(rtl::Sign(nan), 0);
  EXPECT_EQ(rtl::Sign(-3.0), -1);
  EXPECT_EQ(rtl::Sign(std::int64_t{5}), 1);
  EXPECT_EQ(rtl::Power(nan, 0.0), 1.0);
  EXPECT_EQ(rtl::Power(2.0, 10.0), 1024.0);
  EXPECT_DOUBLE_EQ(rtl::LogN(2.0, 8.0), 3.0);
  // Exact equality pins the quotient of the two natural logarithms, whose last bits may differ
  // from a true 3.
  EXPECT_EQ(rtl::LogN(10.0, 1000.0), std::log(1000.0) / std::log(10.0));
}

TEST(RtlWrap, WrapsWithoutOverflow) {
  EXPECT_EQ(rtl::WrapAdd(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(rtl::WrapSub(INT32_MIN, 1), INT32_MAX);
  EXPECT_EQ(rtl::WrapMul(65536, 65536), 0);
  EXPECT_EQ(rtl::WrapMul(INT32_MAX, 2), -2);
  EXPECT_EQ(rtl::WrapNeg(INT32_MIN), INT32_MIN);
  EXPECT_EQ(rtl::WrapAdd(INT64_MAX, std::int64_t{1}), INT64_MIN);
  EXPECT_EQ(rtl::WrapMul(INT64_MIN, std::int64_t{-1}), INT64_MIN);
  EXPECT_EQ(rtl::WrapNeg(INT64_MIN), INT64_MIN);
  // Only the low 32 bits, 0x80000001, are kept, which as a signed value is INT32_MIN + 1.
  EXPECT_EQ(rtl::WrapTo32(std::int64_t{0x1'8000'0001}), INT32_MIN + 1);
  // The true quotient 2^31 does not fit, and the built-in division is undefined for this pair, so
  // it needs a path of its own.
  EXPECT_EQ(rtl::WrapDiv(INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(rtl::WrapMod(INT32_MIN, -1), 0);
  // Division truncates toward zero, and the remainder takes the dividend's sign: -3 * 2 + -1 = -7.
  EXPECT_EQ(rtl::WrapDiv(-7, 2), -3);
  EXPECT_EQ(rtl::WrapMod(-7, 2), -1);
  EXPECT_THROW((void)rtl::WrapDiv(1, 0), rtl::EDivByZero);
  EXPECT_THROW((void)rtl::WrapMod(INT64_MIN, std::int64_t{0}), rtl::EDivByZero);
  // Signed overflow is not allowed in a constant expression, so compiling this proves that the
  // addition wraps without it.
  static_assert(rtl::WrapAdd(INT32_MAX, INT32_MAX) == -2);
}

}  // namespace
