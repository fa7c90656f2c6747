/* The code of the skin builder's SSE2 build (skin/, the archive libskin_sse2.a) in a section of its own,
 * .sse2, on pages of its own: whatever else the library holds is code that any x86 from the Pentium II on
 * runs. Tests find the section by its name, check by the disassembly that no SSE instruction lies
 * outside it, and make its pages inaccessible to show that the x87 build never enters it. Added to the
 * linker's own script. */
SECTIONS
{
  .sse2 BLOCK(__section_alignment__) :
  {
    *libskin_sse2.a:*(.text .text$* .text.*)
  }
}
INSERT AFTER .text;
