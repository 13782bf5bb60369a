// The real OS runtime's message entry points for x86-64, over this runtime's method lookup, so
// that the message glue's branch for that OS runs here in the calling convention it runs in there
// (System V AMD64 on both).
//
// What each entry does, as the real runtime documents it:
// - the method is reached with every argument as the caller left it: the integer argument
//   registers, xmm0-xmm7 and al (the vector-register count of a variadic call) are saved around
//   the lookup, and the method is entered by a jump with the caller's return address and stack
//   arguments where they were;
// - a message to nil answers zero in rax, rdx, xmm0 and xmm1 (and 0.0 on the x87 stack for
//   _fpret) without a lookup;
// - the _stret entries take the result's address in rdi (receiver in rsi, selector in rdx), and a
//   message to nil leaves that memory as it was;
// - a super send looks the method up in objc_super's super_class and enters it with the receiver
//   in place of the objc_super pointer; it does not test the receiver for nil, so the method runs
//   with self nil.
//
// objc_super is {receiver, super_class} there and {self, super_class} here: the same two words.

        .intel_syntax noprefix
        .text

// The argument registers and rax, saved below the return address. Entry leaves rsp 8 below a
// 16-byte boundary; 184 bytes more align it for movaps and for the call of the lookup.
        .set FRAME, 184

.macro SAVE_ARGUMENTS
        sub rsp, FRAME
        .cfi_adjust_cfa_offset FRAME
        movaps [rsp + 0], xmm0
        movaps [rsp + 16], xmm1
        movaps [rsp + 32], xmm2
        movaps [rsp + 48], xmm3
        movaps [rsp + 64], xmm4
        movaps [rsp + 80], xmm5
        movaps [rsp + 96], xmm6
        movaps [rsp + 112], xmm7
        mov [rsp + 128], rdi
        mov [rsp + 136], rsi
        mov [rsp + 144], rdx
        mov [rsp + 152], rcx
        mov [rsp + 160], r8
        mov [rsp + 168], r9
        mov [rsp + 176], rax
.endm

// The lookup answered the method in rax: restore everything and enter it.
.macro RESTORE_ARGUMENTS_AND_ENTER_METHOD
        mov r11, rax
        movaps xmm0, [rsp + 0]
        movaps xmm1, [rsp + 16]
        movaps xmm2, [rsp + 32]
        movaps xmm3, [rsp + 48]
        movaps xmm4, [rsp + 64]
        movaps xmm5, [rsp + 80]
        movaps xmm6, [rsp + 96]
        movaps xmm7, [rsp + 112]
        mov rdi, [rsp + 128]
        mov rsi, [rsp + 136]
        mov rdx, [rsp + 144]
        mov rcx, [rsp + 152]
        mov r8, [rsp + 160]
        mov r9, [rsp + 168]
        mov rax, [rsp + 176]
        add rsp, FRAME
        .cfi_adjust_cfa_offset -FRAME
        jmp r11
.endm

.macro ENTRY name
        .globl \name
        .type \name, @function
        .p2align 4
\name:
        .cfi_startproc
.endm

.macro END name
        .cfi_endproc
        .size \name, . - \name
.endm

.macro RETURN_ZERO
        xor eax, eax
        xor edx, edx
        xorps xmm0, xmm0
        xorps xmm1, xmm1
        ret
.endm

// The super send's lookup, with the objc_super pointer in rdi and the selector in rsi:
// objc_msg_lookup_super, or for a nil receiver (which that lookup answers with a method of its
// own) the super class's method itself. The method is entered with the receiver in place of the
// objc_super pointer, whose saved register is at \slot.
.macro LOOKUP_SUPER_AND_ENTER_METHOD slot
        cmp qword ptr [rdi], 0
        je 1f
        call objc_msg_lookup_super@PLT
        jmp 2f
1:
        mov rdi, [rdi + 8]
        call class_getMethodImplementation@PLT
2:
        mov r10, [rsp + \slot]
        mov r10, [r10]
        mov [rsp + \slot], r10
        RESTORE_ARGUMENTS_AND_ENTER_METHOD
.endm

ENTRY objc_msgSend
        test rdi, rdi
        jz 1f
        SAVE_ARGUMENTS
        call objc_msg_lookup@PLT
        RESTORE_ARGUMENTS_AND_ENTER_METHOD
1:
        RETURN_ZERO
END objc_msgSend

ENTRY objc_msgSend_fpret
        test rdi, rdi
        jz 1f
        SAVE_ARGUMENTS
        call objc_msg_lookup@PLT
        RESTORE_ARGUMENTS_AND_ENTER_METHOD
1:
        fldz
        RETURN_ZERO
END objc_msgSend_fpret

ENTRY objc_msgSend_stret
        test rsi, rsi
        jz 1f
        SAVE_ARGUMENTS
        mov rdi, rsi
        mov rsi, rdx
        call objc_msg_lookup@PLT
        RESTORE_ARGUMENTS_AND_ENTER_METHOD
1:
        // The result's address comes back in rax, as for any result returned in memory.
        mov rax, rdi
        ret
END objc_msgSend_stret

ENTRY objc_msgSendSuper
        SAVE_ARGUMENTS
        LOOKUP_SUPER_AND_ENTER_METHOD 128
END objc_msgSendSuper

ENTRY objc_msgSendSuper_stret
        SAVE_ARGUMENTS
        mov rdi, rsi
        mov rsi, rdx
        LOOKUP_SUPER_AND_ENTER_METHOD 136
END objc_msgSendSuper_stret

        .section .note.GNU-stack, "", @progbits
