/* Added to the default script of the programs that link without the C
   runtime: nothing in them throws or unwinds, and no start-up code registers
   frame tables, so the unwind tables that libgcc's helpers carry are dropped. */
SECTIONS { /DISCARD/ : { *(.eh_frame) *(.eh_frame.*) } }
INSERT BEFORE .text;
