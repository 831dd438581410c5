// The host side of the older generation, all of it: the boundary's records
// and opcodes, a loaded library with its pin table, and the DSP and GUI
// objects the host drives.
#pragma once

#include "older_abi.h"
#include "older_runner.h"
#include "older_gui.h"
#include "older_library.h"
#include "older_object.h"
#include "older_pins.h"
#include "older_transport.h"
