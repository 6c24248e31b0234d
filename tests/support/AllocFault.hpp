#ifndef QORVAN_TESTS_SUPPORT_ALLOCFAULT_HPP
#define QORVAN_TESTS_SUPPORT_ALLOCFAULT_HPP

// Allocation-failure injection for the tests. A program that links
// qorvan_alloc_fault gets a replacement of the whole global operator new
// family (plain, array, nothrow, aligned) that forwards to malloc, so the
// sanitizers still see every block and report leaks, and that can fail the
// Nth allocation made on the calling thread after it is armed: the throwing
// forms raise std::bad_alloc, the nothrow forms return null. Counters are
// thread-local, so threads the program runs meanwhile neither consume nor
// suffer the armed failure.
//
// SweepAllocations runs an attempt for N = 1, 2, ... until the call inside
// it completes without reaching its Nth allocation, checking after each
// attempt that it freed everything it allocated.
#include <cstdint>
#include <new>

#include <gtest/gtest.h>

namespace qorvan::test_support {

/// Allocations made by the global operator new family on this thread.
[[nodiscard]] std::int64_t AllocationCount() noexcept;
/// Allocations minus deallocations of non-null blocks on this thread.
[[nodiscard]] std::int64_t LiveAllocations() noexcept;

/// Arms the failure: the AAfter-th allocation on this thread from now on
/// fails (1 = the next one). Only that one fails; later ones succeed.
void ArmAllocationFailure(std::int64_t AAfter) noexcept;
/// Disarms; true when the armed failure was injected.
bool DisarmAllocationFailure() noexcept;

/// One attempt of a sweep: Run executes the call under test with the
/// attempt's allocation failing.
class AllocFault {
 public:
  explicit AllocFault(std::int64_t AFailAt) noexcept : FFailAt(AFailAt) {}

  [[nodiscard]] std::int64_t FailAt() const noexcept { return FFailAt; }
  /// True once a Run saw its armed allocation fail (thrown or swallowed).
  /// An attempt may Run several calls, each with the same failure point.
  [[nodiscard]] bool Injected() const noexcept { return FInjected; }

  /// Runs ACall with the FailAt()-th allocation failing. True when ACall
  /// returned; false when it raised std::bad_alloc. Any other exception
  /// is passed on.
  template <class Call>
  bool Run(Call&& ACall) {
    ArmAllocationFailure(FFailAt);
    try {
      ACall();
    } catch (const std::bad_alloc&) {
      const bool injected = DisarmAllocationFailure();
      FInjected = FInjected || injected;
      EXPECT_TRUE(injected) << "std::bad_alloc without the injected failure";
      return false;
    } catch (...) {
      FInjected = DisarmAllocationFailure() || FInjected;
      throw;
    }
    FInjected = DisarmAllocationFailure() || FInjected;
    return true;
  }

 private:
  std::int64_t FFailAt;
  bool FInjected = false;
};

/// Failed checks of the running test so far.
[[nodiscard]] inline int FailedChecks() {
  const ::testing::TestResult* const result =
      ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failed = 0;
  for (int i = 0; i < result->total_part_count(); ++i) {
    if (result->GetTestPartResult(i).failed()) ++failed;
  }
  return failed;
}

/// Runs AAttempt(AllocFault&) for N = 1, 2, ... AAttempt builds its inputs,
/// calls fault.Run(call) once and checks the outcome: on false (the call
/// raised std::bad_alloc) that the inputs are as before, on true the
/// reference answer; it may repeat the call afterwards without the fault.
/// Before the sweep AAttempt runs once with nothing failing (which also
/// makes the library's lazily built state). Every attempt must free what it
/// allocates (inputs included). Stops at the first attempt whose call
/// completed without reaching its failure, and returns the number of
/// allocations the call made (the failure points swept), at most
/// AMaxPoints (the sweep fails beyond). A call with thousands of
/// allocations whose attempts cost time in proportion may pass AStride:
/// the first 64 points are all swept, then every AStride-th.
template <class Attempt>
std::int64_t SweepAllocations(Attempt&& AAttempt, std::int64_t AMaxPoints = 100000,
                              std::int64_t AStride = 1) {
  const int failed_before = FailedChecks();
  {
    AllocFault none(0);
    AAttempt(none);
  }
  for (std::int64_t n = 1; n <= AMaxPoints; n += n < 64 ? 1 : AStride) {
    const std::int64_t live_before = LiveAllocations();
    AllocFault fault(n);
    AAttempt(fault);
    // (A failed check keeps its message: count blocks only while none did.)
    if (FailedChecks() == failed_before) {
      EXPECT_EQ(LiveAllocations(), live_before)
          << "blocks left allocated when allocation " << n << " failed";
    }
    if (FailedChecks() != failed_before) {
      ADD_FAILURE() << "sweep stopped at allocation " << n;
      return n;
    }
    if (!fault.Injected()) return n - 1;
  }
  ADD_FAILURE() << "the call still allocates after " << AMaxPoints << " failure points";
  return AMaxPoints;
}

}  // namespace qorvan::test_support

#endif
