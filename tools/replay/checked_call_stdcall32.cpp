// 32-bit Windows hosts: the call is made from assembly, so that the stack
// pointer at the call can be set to any 4-byte alignment and read back after
// it. A stdcall callee pops its own arguments; one that popped a different
// number of bytes would leave every caller's stack shifted.
#include "checked_call.h"

#include <cstdint>
#include <cstdio>

#include "fp_environment.h"

namespace {

struct StackProbe {
    std::uint32_t popped;         // bytes the callee removed from the stack
    std::uint16_t x87_before;     // x87 status word before and after the call
    std::uint16_t x87_after;
};

} // namespace

// cdecl: stack_probe_call(entry, ni, input, nu, output, skew, probe).
// The stack is first aligned to 16 bytes, then lowered by skew, then the
// four arguments are pushed, so at the call the stack pointer stands skew
// bytes below a 16-byte boundary.
extern "C" void stack_probe_call(generator_slip_fn, const std::int32_t *, const float *,
                                 const std::int32_t *, float *, std::uint32_t, StackProbe *);

__asm__(".text\n"
        ".globl _stack_probe_call\n"
        "_stack_probe_call:\n"
        "    pushl %ebp\n"
        "    movl  %esp, %ebp\n"
        "    pushl %esi\n"
        "    pushl %edi\n"
        "    pushl %ebx\n"
        "    movl  %esp, %esi\n"          // the frame to return to
        "    movl  32(%ebp), %ebx\n"      // probe
        "    fnstsw 4(%ebx)\n"
        "    andl  $-16, %esp\n"
        "    subl  28(%ebp), %esp\n"      // skew
        "    pushl 24(%ebp)\n"            // output
        "    pushl 20(%ebp)\n"            // nu
        "    pushl 16(%ebp)\n"            // input
        "    pushl 12(%ebp)\n"            // ni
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

bool checked_call(generator_slip_fn entry, const float *input, float *output, unsigned call_number,
                  std::string &fault)
{
    constexpr std::uint32_t ARGUMENT_BYTES = 16;
    constexpr std::uint16_t X87_STACK_TOP = 0x3800;
    const std::int32_t ni = GENERATOR_INPUT_COUNT;
    const std::int32_t nu = GENERATOR_OUTPUT_COUNT;
    const std::uint32_t skew = 4U * (call_number % 4U);
    StackProbe probe = {};
    const FpEnvironment before = read_fp_environment();
    stack_probe_call(entry, &ni, input, &nu, output, skew, &probe);
    const FpEnvironment after = read_fp_environment();
    char text[128];
    if (probe.popped != ARGUMENT_BYTES) {
        std::snprintf(text, sizeof text, "callee removed %u bytes of arguments, not %u (stack skew %u)",
                      static_cast<unsigned>(probe.popped), static_cast<unsigned>(ARGUMENT_BYTES),
                      static_cast<unsigned>(skew));
        fault = text;
        return false;
    }
    if ((probe.x87_before & X87_STACK_TOP) != (probe.x87_after & X87_STACK_TOP)) {
        std::snprintf(text, sizeof text, "x87 register stack changed: status %04x -> %04x",
                      static_cast<unsigned>(probe.x87_before), static_cast<unsigned>(probe.x87_after));
        fault = text;
        return false;
    }
    if (!same_controls(before, after)) {
        fault = describe_change(before, after);
        return false;
    }
    return true;
}
