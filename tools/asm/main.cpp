// orvane-asm: the title assembler program (all logic is in orvane_asm_core).
#include "tools/asm/title_assembler.h"

int main(int argc, char** argv) { return orv::assembler::AssemblerMain(argc, argv); }
