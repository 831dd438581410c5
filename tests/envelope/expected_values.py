#!/usr/bin/env python3
"""Rows of the painted curve of a one-stage envelope, for each of the fourteen
shapes, worked out from the shape formulas apart from the C++ code.

The stage rises from 0 to 1.0 over the whole width of 8 columns, so column i
shows the shape at x = i/8; the context is 100 rows high and the levels run
from 0 to 1.0, so a level v is drawn at row round(100 - 100 v), rounded to
the nearest row with ties to the even one. The level is stored as a float
before it is scaled. Run it to print the table that the paint test holds.
"""
import math
import struct
from fractions import Fraction


def f32(x):
    """Round a double to the nearest float."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


def shape(n, x):
    d = x - 0.5
    if n == 0: return x
    if n == 1: return x * x
    if n == 2: return 1 - (1 - x) ** 2
    if n == 3: return x ** 4
    if n == 4: return 1 - (1 - x) ** 4
    if n == 5: return 1 - math.sqrt(1 - x)
    if n == 6: return math.sqrt(x)
    if n == 7: return (1 - math.sqrt(1 - x)) ** 2
    if n == 8: return 1 - (1 - math.sqrt(x)) ** 2
    if n == 9: return 0.5 + 2 * d * abs(d)
    if n == 10: return x + d - 2 * d * abs(d)
    if n == 11: return 0.5 + 4 * d ** 3
    if n == 12:
        m = 2 * d
        return 0.5 * (1 + m) ** 4 if math.floor(m) < 0 else 1 - 0.5 * (1 - m) ** 4
    return 1.0  # Step shows its target


def rows(n):
    out = []
    for i in range(8):
        level = f32(shape(n, i / 8))
        y = 100 - 100 * level
        # A tie must be an exact one; a near tie would hang on the precision.
        exact = Fraction(100) - 100 * Fraction(level)
        assert Fraction(y) == exact or abs(y - math.floor(y) - 0.5) > 1e-6, (n, i, y)
        out.append(round(y))  # Python rounds ties to even
    return out


for n in range(14):
    print('      {' + ', '.join(str(r) for r in rows(n)) + '},')
