// Every form of find_int32 compiled here and able to run on this processor,
// against the portable loop: all lengths up to past two of the widest main
// loop's blocks, every match position, a second match behind the first,
// starts at every offset within a cache line, and guards equal to the value
// on both sides of the run, which a form that read outside it would find.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "rtl/internal/FindInt32.hpp"

#if (defined(__x86_64__) || defined(_M_X64)) && !defined(_M_ARM64EC) && \
    !defined(QORVAN_PORTABLE_KERNELS) && !defined(QORVAN_FIND_INT32_SSE2)
#error "an x86-64 build without QORVAN_PORTABLE_KERNELS must have the SSE2 form"
#endif

namespace {

namespace ri = qorvan::rtl_internal;

struct Form {
  const char* Name;
  ri::FindInt32Fn Fn;
  bool Runs;
};

std::vector<Form> forms() {
  std::vector<Form> out{{"portable", &ri::find_int32_portable, true},
                        {"find_int32", &ri::find_int32, true}};
#if defined(QORVAN_FIND_INT32_SSE2)
  out.push_back({"sse2", &ri::find_int32_sse2, true});
#endif
#if defined(QORVAN_FIND_INT32_AVX2)
  out.push_back({"avx2", &ri::find_int32_avx2, ri::find_int32_has_avx2()});
#endif
#if defined(QORVAN_FIND_INT32_AVX512)
  out.push_back({"avx512", &ri::find_int32_avx512, ri::find_int32_has_avx512()});
#endif
  return out;
}

// Lengths: every one up to 300 (both sides of 4, 8, 16, 32, 64 and 128
// items, with every remainder), then a few long runs.
std::vector<std::size_t> lengths() {
  std::vector<std::size_t> out;
  for (std::size_t n = 0; n <= 300; ++n) out.push_back(n);
  for (const std::size_t n : {511U, 512U, 513U, 1000U, 4099U}) out.push_back(n);
  return out;
}

// A buffer aligned to 64 bytes (a vector of a 64-byte type) holding a run of
// ACount items at item offset AOffset, with guards equal to AValue around it.
class Slice {
 public:
  Slice(std::size_t AOffset, std::size_t ACount, std::int32_t AValue)
      : FStore((AOffset + ACount + 16) / 16 + 2), FOffset(AOffset + 16), FCount(ACount) {
    std::int32_t* all = base();
    const std::size_t total = FStore.size() * 16;
    for (std::size_t i = 0; i < total; ++i) all[i] = AValue;
    // Each item differs from AValue in exactly one bit, the bit moving along
    // the item, so that a compare of fewer than all 32 bits (or a signed and
    // unsigned mix-up) finds a false match.
    for (std::size_t i = 0; i < ACount; ++i) {
      const auto bit = static_cast<std::uint32_t>(1) << (i % 32);
      items()[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(AValue) ^ bit);
    }
    // The item just past the run differs, so that a read one past the end
    // that was taken for a match would answer ACount and go unseen here (the
    // exact-size test below catches it under the address sanitizer); the
    // guards further on make any longer read answer more than ACount.
    items()[ACount] = AValue ^ 1;
  }
  [[nodiscard]] std::int32_t* items() { return base() + FOffset; }
  [[nodiscard]] std::size_t count() const { return FCount; }

 private:
  struct alignas(64) Line {
    std::int32_t Items[16];
  };
  [[nodiscard]] std::int32_t* base() { return FStore.front().Items; }

  std::vector<Line> FStore;
  std::size_t FOffset;
  std::size_t FCount;
};

TEST(FindInt32, EveryFormAgreesWithThePortableLoop) {
  const std::int32_t values[] = {0, -1, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max(), 0x12345678};
  const std::vector<Form> all = forms();
  for (const Form& form : all) {
    if (!form.Runs) {
      std::cout << "[ SKIPPED  ] form " << form.Name << ": this processor lacks it\n";
      continue;
    }
    SCOPED_TRACE(form.Name);
    for (const std::int32_t value : values) {
      // Every offset within a 64-byte line up to 160 items (where the widest
      // main loop has run once from any start), four beyond.
      for (const std::size_t n : lengths()) {
        const std::vector<std::size_t> offsets =
            n <= 160 ? std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}
                     : std::vector<std::size_t>{0, 1, 7, 15};
        for (const std::size_t offset : offsets) {
          Slice run(offset, n, value);
          std::int32_t* items = run.items();
          const std::string where = "n=" + std::to_string(n) + " offset=" +
                                    std::to_string(offset) + " value=" + std::to_string(value);
          ASSERT_EQ(form.Fn(items, n, value), n) << where << ": no match";
          ASSERT_EQ(form.Fn(items, n, value), ri::find_int32_portable(items, n, value));
          // Match positions: all of them for the short runs, a spread for
          // the long ones (each block's first and last, and neighbours).
          for (std::size_t at = 0; at < n; at += (n <= 300 || at % 128 < 2 || at % 128 > 125) ? 1U : 61U) {
            const std::int32_t kept = items[at];
            items[at] = value;
            ASSERT_EQ(form.Fn(items, n, value), at) << where << " at=" << at;
            // A second match behind the first does not change the answer.
            const std::int32_t last = items[n - 1];
            items[n - 1] = value;
            ASSERT_EQ(form.Fn(items, n, value), at) << where << " at=" << at << " and last";
            items[n - 1] = last;
            items[at] = kept;
          }
        }
      }
    }
  }
}

TEST(FindInt32, RunsThatEndTheirAllocation) {
  // Heap runs of exactly n items: a read past the end lands in the address
  // sanitizer's red zone.
  for (const Form& form : forms()) {
    if (!form.Runs) continue;
    SCOPED_TRACE(form.Name);
    for (std::size_t n = 1; n <= 300; ++n) {
      std::vector<std::int32_t> exact(n);
      for (std::size_t i = 0; i < n; ++i) exact[i] = static_cast<std::int32_t>(i) + 1;
      ASSERT_EQ(form.Fn(exact.data(), n, 0), n) << n;
      ASSERT_EQ(form.Fn(exact.data(), n, static_cast<std::int32_t>(n)), n - 1) << n;
    }
  }
}

TEST(FindInt32, PlatformFormsFollowTheBuild) {
#if defined(QORVAN_PORTABLE_KERNELS)
  EXPECT_FALSE(ri::kFindInt32Platform);
  EXPECT_EQ(ri::find_int32_widest(), &ri::find_int32_portable);
#elif defined(__x86_64__) || defined(_M_X64)
  EXPECT_TRUE(ri::kFindInt32Platform);
#else
  EXPECT_FALSE(ri::kFindInt32Platform) << "only x86 has platform forms";
#endif
}

TEST(FindInt32, EmptyRunAndNullPointer) {
  for (const Form& form : forms()) {
    if (!form.Runs) continue;
    SCOPED_TRACE(form.Name);
    EXPECT_EQ(form.Fn(nullptr, 0, 0), 0U);
  }
}

TEST(FindInt32, WidestFormIsTheWidestThatRuns) {
#if defined(QORVAN_FIND_INT32_AVX512)
  if (ri::find_int32_has_avx512()) {
    EXPECT_EQ(ri::find_int32_widest(), &ri::find_int32_avx512);
    return;
  }
#endif
#if defined(QORVAN_FIND_INT32_AVX2)
  if (ri::find_int32_has_avx2()) {
    EXPECT_EQ(ri::find_int32_widest(), &ri::find_int32_avx2);
    return;
  }
#endif
#if defined(QORVAN_FIND_INT32_SSE2)
  EXPECT_EQ(ri::find_int32_widest(), &ri::find_int32_sse2);
#else
  EXPECT_EQ(ri::find_int32_widest(), &ri::find_int32_portable);
#endif
}

}  // namespace
