#ifndef QORVAN_FUZZ_FUZZINPUT_HPP
#define QORVAN_FUZZ_FUZZINPUT_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <cstdio>

namespace fuzz {

/// Reads typed values from the fuzzer's bytes; past the end it yields zeros.
class Input {
 public:
  Input(const std::uint8_t* AData, std::size_t ASize) : FData(AData), FSize(ASize) {}
  [[nodiscard]] bool Empty() const { return FPos >= FSize; }
  template <typename T>
  T Take() {
    T out{};
    const std::size_t n = FPos + sizeof(T) <= FSize ? sizeof(T) : FSize - FPos;
    if (n > 0) std::memcpy(&out, FData + FPos, n);
    FPos += n;
    return out;
  }
  /// A value in [0, ABound) (0 when ABound is 0).
  std::uint32_t Below(std::uint32_t ABound) {
    return ABound == 0 ? 0 : Take<std::uint32_t>() % ABound;
  }

 private:
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FPos = 0;
};

/// Reports a broken oracle and aborts, so libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* AWhat) {
  std::fprintf(stderr, "oracle failed: %s\n", AWhat);
  std::abort();
}

inline void expect(bool AOk, const char* AWhat) {
  if (!AOk) fail(AWhat);
}

}  // namespace fuzz

#endif
