// The host side of the older generation, all of it: the boundary's records
// and opcodes, a loaded library with its pin table, and the DSP and GUI
// objects the host drives.
#pragma once

#include "gen2_abi.h"
#include "gen2_runner.h"
#include "gen2_gui.h"
#include "gen2_library.h"
#include "gen2_object.h"
#include "gen2_pins.h"
#include "gen2_transport.h"
