#pragma once
// What the processor offers.

namespace platform {

// True when the processor executes the SSE2 instruction set. On processors
// of other families the program was built for that family, so the question
// does not arise and the answer is true.
bool ProcessorSupportsSse2();

}  // namespace platform
