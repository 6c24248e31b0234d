#include "qorvan/tavrin/Mondal.hpp"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "tavrin/Utf16.hpp"
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace qorvan::tavrin::Mondal {

namespace {

struct SinkState {
  std::mutex Lock;
  std::shared_ptr<const TDebugSink> Sink;  // null: the default sink
};

// Built on first use (no static constructor at load time) and never
// destroyed, so a text sent from a static destructor at process exit still
// finds a live lock and sink.
SinkState& state() {
  alignas(SinkState) static unsigned char storage[sizeof(SinkState)];
  static SinkState* const s = ::new (static_cast<void*>(storage)) SinkState;
  return *s;
}

#ifdef _WIN32
// The debugger's message channel takes UTF-16 text ending at its first
// NUL; the whole text goes in one call.
void default_sink(const std::string& AText) {
  const std::u16string text = tavrin_internal::utf8_to_utf16_per_subpart(AText);
  const std::wstring wide(text.begin(), text.end());
  ::OutputDebugStringW(wide.c_str());
}
#else
// One write(2) for the whole text, retried only for the part a signal or a
// short write left over.
void default_sink(const std::string& AText) {
  const char* p = AText.data();
  std::size_t left = AText.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere to report a failing debug channel
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}
#endif

}  // namespace

void OutputDebugStr(const std::string& AText) {
  std::shared_ptr<const TDebugSink> sink;
  {
    const std::lock_guard<std::mutex> guard(state().Lock);
    sink = state().Sink;
  }
  if (sink) {
    (*sink)(AText);
  } else {
    default_sink(AText);
  }
}

TDebugSink SetDebugSink(TDebugSink ASink) {
  std::shared_ptr<const TDebugSink> next;
  if (ASink) next = std::make_shared<const TDebugSink>(std::move(ASink));
  const std::lock_guard<std::mutex> guard(state().Lock);
  std::shared_ptr<const TDebugSink> old = std::exchange(state().Sink, std::move(next));
  return old ? *old : TDebugSink{};
}

}  // namespace qorvan::tavrin::Mondal
