// Dies of an unhandled exception (an illegal instruction) after one line of
// output: under an emulator its run must end as a failure, not a success.
#include <cstdio>

int main() {
  std::puts("before the trap");
  std::fflush(stdout);
  __builtin_trap();
}
