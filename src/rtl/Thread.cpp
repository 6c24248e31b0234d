#include "qorvan/rtl/Thread.hpp"

#include <chrono>
#include <string>
#include <system_error>

#include "qorvan/rtl/Exceptions.hpp"

namespace qorvan::rtl {

TThread::~TThread() {
  Terminate();
  WaitFor();
}

void TThread::Start() {
  const std::lock_guard<std::mutex> guard(FJoinLock);
  if (FStarted.load(std::memory_order_relaxed)) throw Exception(messages::ThreadStartError);
  try {
    // A closure type local to this file keeps the std::thread state
    // class out of the module's exported symbols.
    FThread = std::thread([this] { run(); });
  } catch (const std::system_error& e) {
    std::string text = messages::ThreadCreateError;
    text.replace(text.find("%s"), 2, e.what());
    throw Exception(std::move(text));
  }
  FStarted.store(true, std::memory_order_release);
}

void TThread::Terminate() noexcept { FTerminated.store(true, std::memory_order_release); }

void TThread::WaitFor() {
  // Checked before taking the lock: another thread may hold it while it
  // waits for this one.
  if (FThreadId.load(std::memory_order_acquire) == std::this_thread::get_id()) {
    throw Exception(messages::ThreadWaitForSelf);
  }
  const std::lock_guard<std::mutex> guard(FJoinLock);
  if (!FThread.joinable()) return;
  FThread.join();
}

const Exception* TThread::FatalException() const {
  const std::lock_guard<std::mutex> guard(FLock);
  return FFatalException.get();
}

void TThread::Sleep(std::uint32_t AMilliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(AMilliseconds));
}

void TThread::run() noexcept {
  FThreadId.store(std::this_thread::get_id(), std::memory_order_release);
  std::unique_ptr<Exception> fatal;
  try {
    Execute();
  } catch (const Exception& e) {
    fatal = std::make_unique<Exception>(e.Message());
  } catch (const std::exception& e) {
    fatal = std::make_unique<Exception>(e.what());
  } catch (...) {
    fatal = std::make_unique<Exception>(messages::UnknownException);
  }
  if (fatal) {
    const std::lock_guard<std::mutex> guard(FLock);
    FFatalException = std::move(fatal);
  }
  // Cleared while this thread still lives: once it ends, the system may
  // give its id to another thread, which must not look like this one.
  FThreadId.store(std::thread::id(), std::memory_order_release);
  FFinished.store(true, std::memory_order_release);
}

}  // namespace qorvan::rtl
