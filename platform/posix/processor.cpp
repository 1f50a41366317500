// Linux (GCC and Clang): the processor's features through the compiler's CPU probe.
#include "platform/processor.h"

namespace platform {

bool ProcessorSupportsSse2() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();  // may run before the constructors that usually do this
  return __builtin_cpu_supports("sse2") != 0;
#else
  return true;
#endif
}

}  // namespace platform
