#include "StdcallProbe.h"

static_assert(sizeof(void*) == 4, "the probe is i686 code");

// uint32_t vorn_probe_call(const void* function, const uint32_t* arguments,
//                          uint32_t count, uint32_t* bytesPopped), cdecl.
// EBX and EDI are callee-saved, so every function, however many bytes it
// removes, gives them back: EDI keeps ESP before the pushes, EBX keeps ESP
// at the call.
extern "C" uint32_t ProbeCall(const void* function, const uint32_t* arguments,
                              uint32_t count, uint32_t* bytesPopped)
    asm("vorn_probe_call");

asm(R"(
        .text
        .p2align 4
vorn_probe_call:
        push    %ebp
        mov     %esp, %ebp
        push    %ebx
        push    %esi
        push    %edi
        mov     12(%ebp), %esi          # arguments
        mov     16(%ebp), %ecx          # count
        mov     %esp, %edi              # ESP before the pushes
        test    %ecx, %ecx
        jz      2f
1:      push    -4(%esi,%ecx,4)         # last argument first
        dec     %ecx
        jnz     1b
2:      mov     %esp, %ebx              # ESP at the call
        call    *8(%ebp)
        mov     %esp, %ecx
        sub     %ebx, %ecx              # bytes the callee removed
        mov     20(%ebp), %edx
        mov     %ecx, (%edx)
        mov     %edi, %esp              # undo whatever the callee did to ESP
        pop     %edi
        pop     %esi
        pop     %ebx
        pop     %ebp
        ret
)");

ProbeResult CallAndMeasureStack(const void* function,
                                const std::vector<uint32_t>& arguments) {
  ProbeResult probe{};
  probe.result = ProbeCall(function, arguments.data(),
                           static_cast<uint32_t>(arguments.size()),
                           &probe.bytesPopped);
  return probe;
}
