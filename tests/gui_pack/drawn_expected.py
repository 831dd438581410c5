#!/usr/bin/env python3
"""Expected values of the drawn modules, worked out from their formulas apart
from the C++ code.

Python floats are doubles. A float operation is the double result rounded to
float (exact for + - * /, since a double holds more than twice a float's
digits). Run it to print the tables that drawn_modules_test.cpp holds.
"""
import math
import struct

from floats import f32


def next_up(x):
    """The float after x (x a positive float)."""
    bits = struct.unpack('<I', struct.pack('<f', x))[0]
    return struct.unpack('<f', struct.pack('<I', bits + 1))[0]


def quotient(rate):
    """1000 / rate in double, IEEE style: inf for 0, NaN for NaN."""
    if math.isnan(rate) or math.isinf(rate):
        return math.nan if math.isnan(rate) else math.copysign(0.0, rate)
    if rate == 0.0:
        return math.copysign(math.inf, rate)
    return 1000.0 / rate


def held(q):
    """Truncated (the lowest 32-bit int when NaN or out of range), held
    within 10..1000."""
    n = int(q) if -2.0**31 <= q < 2.0**31 else -2**31  # False for NaN
    return min(max(n, 10), 1000)


def interval_ms(rate):
    """The division in single precision."""
    return held(f32(quotient(f32(rate))))


def interval_ms_double(rate):
    """The same with the division in double, to show where it differs."""
    return held(quotient(f32(rate)))


def arc(pin1, pin2):
    """(start angle, sweep) after pin 1 then pin 2 are notified; the start
    angle within one turn of 0, keeping its sign."""
    start = f32(f32(pin1) * 280.0)
    sweep = f32((f32(pin2) - 0.5) * 560.0)
    if f32(start + sweep) < 0.0:
        sweep = -start
    if f32(start + sweep) > 280.0:
        sweep = f32(280.0 - start)
    return math.fmod(f32(start - 230.0), 360.0), sweep


def color(r, g, b):
    return 0xFF000000 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF)


if __name__ == '__main__':
    twelfth = f32(1000.0 / 12.0)
    edge = f32(1000.0 / 2.0**31)
    print('frame rates:')
    for rate in [20, 30, 0.5, 200, 0, -5, math.nan, -0.0, math.inf, 12, twelfth, 1, 1.5, 99, 100,
                 3e-7, edge, next_up(edge)]:
        print(f'  {rate!r:>24} -> {interval_ms(rate):5}  (in double: {interval_ms_double(rate)})')
    print(f'  1000/12 as a float is {twelfth!r}; the edge is {edge!r}, {next_up(edge)!r}')
    print('arcs (pin 1, pin 2) -> start angle, sweep:')
    for p1, p2 in [(0.5, 1.0), (0.5, 0.0), (0.5, 0.5), (0.0, 0.25), (0.25, 0.375), (0.25, 0.3), (0.25, 0.875),
                   (0.25, 0.9), (0.0, 1.0), (0.0, 1.1), (0.0, 0.9), (1.2, 0.5), (-0.5, 0.5), (0.1, 0.7), (10.0, 0.5)]:
        print(f'  {p1:5} {p2:6} -> {arc(p1, p2)}')
    print('colours:')
    for rgb in [(255, 128, 0), (256, 0, -1), (0x12345678, -2**31, 511)]:
        print(f'  {rgb} -> {color(*rgb):#010x}')
