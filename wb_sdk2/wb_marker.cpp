// The library marker: the text "WB_MODULE" in the code section, after the
// library's own code (this unit is linked last). Nothing reads it.
asm(".text\n"
    ".asciz \"WB_MODULE\"\n");
