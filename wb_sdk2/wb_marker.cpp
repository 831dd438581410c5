// The library marker: the text "WB_MODULE" at the end of the code section.
// Nothing reads it. It has a section of its own, which the link script
// (wb_sdk2/CMakeLists.txt) puts after everything else in .text, whatever the
// order of objects and libraries on the link line.
#if defined(_WIN32)
asm(".section .wbmarker,\"x\"\n"
#else
asm(".section .wbmarker,\"ax\",@progbits\n"
#endif
    ".asciz \"WB_MODULE\"\n"
    ".text\n");
