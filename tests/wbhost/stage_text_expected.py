#!/usr/bin/env python3
"""The samples of a two-stage envelope given as a stage text, worked out from
the stage engine's rules apart from the C++ code, for the run test that reads
the text from a file.

Gate held high from the first sample, sustain and repeat OFF, Time(s) at the
default time scaler (0.1 x 100 x 44100 = 441000 samples per stored unit),
level scaler 1.0. Start level 0; stage 0 rises to 1.75 along Linear, stage 1
falls to 0.023 along Exp; then the end value, level 31 (also 0.023). Every
value is a 32-bit float; a curve value is worked out wider and then stored.
Run it to print the samples the test expects, 9 significant digits.
"""
import struct


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def from_bits(w):
    return struct.unpack('<f', struct.pack('<I', w))[0]


B = f32(f32(0.1) * f32(100 * 44100))       # samples per stored time unit
TIMES = [from_bits(0x37224619), from_bits(0x37624619)]
LEVELS = [f32(1.75), f32(0.023)]
SHAPES = [lambda x: x, lambda x: x * x]   # Linear, Exp
SAMPLES = 12

out = []
seg_start = 0.0                            # start level x level scaler
for stage in range(2):
    n = round(TIMES[stage] * B)
    increment = f32(1.0 / n)
    span = f32(LEVELS[stage] - seg_start)
    x = 0.0
    for _ in range(n):
        out.append(f32(seg_start + span * SHAPES[stage](x)))
        x = f32(x + increment)
    seg_start = LEVELS[stage]
while len(out) < SAMPLES:
    out.append(LEVELS[1])                  # level 31 holds the last level

for v in out[:SAMPLES]:
    print('%.9g' % v)
