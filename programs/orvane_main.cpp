// orvane: runs a title.
#include "engine/entry.h"

// Runs the engine entry, with the wide lead-byte variant when ORVANE_WIDE_LEAD_BYTES is defined.
int main(int argc, char** argv) {
#ifdef ORVANE_WIDE_LEAD_BYTES
  return orv::ProgramEntry(argc, argv, orv::LeadByteVariant::Wide);
#else
  return orv::ProgramEntry(argc, argv, orv::LeadByteVariant::Standard);
#endif
}
