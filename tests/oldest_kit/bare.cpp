// A module with the kit's defaults only: no description, no pins.
#include "gen1_module.h"

GEN1_MODULE(Gen1Module_base)
