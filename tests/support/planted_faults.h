// Faults planted on purpose, for the tests of the exception guard: a write
// through a null pointer and an integer division by zero, each done by the
// processor. The sanitized build would otherwise report them as undefined
// behaviour before the processor faults, and the guard would never see them.
#pragma once

namespace test_support {

__attribute__((noinline, no_sanitize("undefined"))) inline void WriteThroughNull() {
  // The pointer itself is volatile, so the compiler cannot know it is null
  // and turn the store into something else.
  int* volatile nowhere = nullptr;
  *static_cast<volatile int*>(nowhere) = 1;
}

__attribute__((noinline, no_sanitize("undefined"))) inline void DivideByZero() {
  // Both operands unknown to the compiler, so the division is done.
  volatile int dividend = 7, zero = 0;
  volatile int result = dividend / zero;
  (void)result;
}

}  // namespace test_support
