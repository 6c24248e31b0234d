#ifndef QORVAN_RTL_THREAD_HPP
#define QORVAN_RTL_THREAD_HPP

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "qorvan/export.h"
#include "qorvan/rtl/Exceptions.hpp"
#include "qorvan/rtl/Object.hpp"

namespace qorvan::rtl {

/// Platform texts of the thread errors ("%s" stands for the system's
/// reason).
namespace messages {
/// The system could not create the thread.
inline constexpr const char* ThreadCreateError = "Thread creation error: %s";
/// Start called on a thread that runs or has finished.
inline constexpr const char* ThreadStartError = "Cannot call Start on a running or finished thread";
/// WaitFor called from the thread itself.
inline constexpr const char* ThreadWaitForSelf = "Cannot call WaitFor on the thread itself";
/// The text kept for an exception that is not a std::exception.
inline constexpr const char* UnknownException = "Unknown exception";
}  // namespace messages

/// Thread base over std::thread: the thread runs Execute once. A derived
/// class starts the thread as the last step of its own constructor (Start)
/// and waits for it in its own destructor (WaitFor), before its members
/// die; the base destructor only repeats that as a safety net. A thread is
/// never detached. An exception escaping Execute ends the thread and is kept
/// as FatalException; it never reaches std::terminate.
class QORVAN_API TThread : public TObject {
 public:
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;
  /// If the thread still runs: Terminate, then wait for it. Must not run on
  /// the thread itself.
  ~TThread() override;

  /// Starts the thread. Raises Exception (messages::ThreadStartError) when
  /// it was started before, or (messages::ThreadCreateError) when the
  /// system cannot create a thread.
  void Start();
  /// Sets the termination request; Execute decides whether to look at it.
  void Terminate() noexcept;
  /// Waits until Execute has returned; returns at once when the thread was
  /// never started or has been waited for. Safe to call from several
  /// threads. Raises Exception (messages::ThreadWaitForSelf) on the thread
  /// itself.
  void WaitFor();

  /// True once Terminate has been called.
  [[nodiscard]] bool Terminated() const noexcept {
    return FTerminated.load(std::memory_order_acquire);
  }
  /// True once Execute has returned (or raised).
  [[nodiscard]] bool Finished() const noexcept { return FFinished.load(std::memory_order_acquire); }
  /// What escaped Execute, or null: an rtl::Exception with the escaped
  /// exception's message (what() for other std::exception types, "Unknown
  /// exception" for anything else). Owned by the thread object.
  [[nodiscard]] const Exception* FatalException() const;

  /// Suspends the calling thread for AMilliseconds.
  static void Sleep(std::uint32_t AMilliseconds);

 protected:
  TThread() = default;
  /// The thread body.
  virtual void Execute() = 0;

 private:
  void run() noexcept;

  std::mutex FJoinLock;      // guards starting and joining FThread
  mutable std::mutex FLock;  // guards FFatalException
  std::thread FThread;
  // Not a std::exception_ptr: its inline members would join the module's
  // exported symbols.
  std::unique_ptr<Exception> FFatalException;
  std::atomic<std::thread::id> FThreadId{};  // the running thread's id, set by itself
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
};

}  // namespace qorvan::rtl

#endif
