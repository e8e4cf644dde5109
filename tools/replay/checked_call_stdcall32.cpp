// 32-bit Windows hosts: the call is made from assembly, so that the stack
// pointer at the call can be set to any 4-byte alignment and read back after
// it. A stdcall callee pops its own arguments; one that popped a different
// number of bytes would leave every caller's stack shifted.
#include "checked_call.h"

#include <cstdint>
#include <cstdio>

#include "fp_environment.h"

namespace {

struct STACK_PROBE {
    std::uint32_t POPPED;         // bytes the callee removed from the stack
    std::uint16_t X87_BEFORE;     // x87 status word before and after the call
    std::uint16_t X87_AFTER;
};

} // namespace

// cdecl: STACK_PROBE_CALL(ENTRY, NI, INPUT, NU, OUTPUT, SKEW, PROBE).
// The stack is first aligned to 16 bytes, then lowered by SKEW, then the
// four arguments are pushed, so at the call the stack pointer stands SKEW
// bytes below a 16-byte boundary.
extern "C" void STACK_PROBE_CALL(generator_slip_fn, const std::int32_t *, const float *,
                                 const std::int32_t *, float *, std::uint32_t, STACK_PROBE *);

__asm__(".text\n"
        ".globl _STACK_PROBE_CALL\n"
        "_STACK_PROBE_CALL:\n"
        "    pushl %ebp\n"
        "    movl  %esp, %ebp\n"
        "    pushl %esi\n"
        "    pushl %edi\n"
        "    pushl %ebx\n"
        "    movl  %esp, %esi\n"          // the frame to return to
        "    movl  32(%ebp), %ebx\n"      // PROBE
        "    fnstsw 4(%ebx)\n"
        "    andl  $-16, %esp\n"
        "    subl  28(%ebp), %esp\n"      // SKEW
        "    pushl 24(%ebp)\n"            // OUTPUT
        "    pushl 20(%ebp)\n"            // NU
        "    pushl 16(%ebp)\n"            // INPUT
        "    pushl 12(%ebp)\n"            // NI
        "    movl  %esp, %edi\n"
        "    call  *8(%ebp)\n"
        "    movl  %esp, %eax\n"
        "    subl  %edi, %eax\n"
        "    movl  %eax, (%ebx)\n"
        "    fnstsw 6(%ebx)\n"
        "    movl  %esi, %esp\n"
        "    popl  %ebx\n"
        "    popl  %edi\n"
        "    popl  %esi\n"
        "    popl  %ebp\n"
        "    ret\n");

bool CHECKED_CALL(generator_slip_fn ENTRY, const float *INPUT, float *OUTPUT, unsigned CALL_NUMBER,
                  std::string &FAULT)
{
    constexpr std::uint32_t ARGUMENT_BYTES = 16;
    constexpr std::uint16_t X87_STACK_TOP = 0x3800;
    const std::int32_t NI = GENERATOR_INPUT_COUNT;
    const std::int32_t NU = GENERATOR_OUTPUT_COUNT;
    const std::uint32_t SKEW = 4U * (CALL_NUMBER % 4U);
    STACK_PROBE PROBE = {};
    const FP_ENVIRONMENT BEFORE = READ_FP_ENVIRONMENT();
    STACK_PROBE_CALL(ENTRY, &NI, INPUT, &NU, OUTPUT, SKEW, &PROBE);
    const FP_ENVIRONMENT AFTER = READ_FP_ENVIRONMENT();
    char TEXT[128];
    if (PROBE.POPPED != ARGUMENT_BYTES) {
        std::snprintf(TEXT, sizeof TEXT, "callee removed %u bytes of arguments, not %u (stack skew %u)",
                      static_cast<unsigned>(PROBE.POPPED), static_cast<unsigned>(ARGUMENT_BYTES),
                      static_cast<unsigned>(SKEW));
        FAULT = TEXT;
        return false;
    }
    if ((PROBE.X87_BEFORE & X87_STACK_TOP) != (PROBE.X87_AFTER & X87_STACK_TOP)) {
        std::snprintf(TEXT, sizeof TEXT, "x87 register stack changed: status %04x -> %04x",
                      static_cast<unsigned>(PROBE.X87_BEFORE), static_cast<unsigned>(PROBE.X87_AFTER));
        FAULT = TEXT;
        return false;
    }
    if (!SAME_CONTROLS(BEFORE, AFTER)) {
        FAULT = DESCRIBE_CHANGE(BEFORE, AFTER);
        return false;
    }
    return true;
}
