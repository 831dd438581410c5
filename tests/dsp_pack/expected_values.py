#!/usr/bin/env python3
"""Expected samples of KvoLpFilter, worked out from the filter's formulas
apart from the C++ code.

Python floats are doubles. A float operation is the double result rounded to
float (exact for + - * /, since a double holds more than twice a float's
digits). Where the float coefficients leave the poles less than 2^-20 inside
the unit circle, the filter runs in double from the unrounded warp. Run it to
print the tables that the tests hold.
"""
import math
import struct


def f32(x):
    """Round a double to the nearest float."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


def hexfloat(x):
    """C++ hex-float literal of a float value."""
    if x == 0.0:
        return '0.0f'
    m, e = math.frexp(abs(x))  # x = m * 2^e, 0.5 <= m < 1
    bits = int(m * 2 ** 24)   # 24 significant bits
    digits = '%06x' % ((bits << 1) & 0xffffff)
    digits = digits.rstrip('0') or '0'
    sign = '-' if x < 0 else ''
    return '%s0x1.%sp%+df' % (sign, digits, e - 1)


def coefficients(c, r, rnd):
    a0 = rnd(1.0 / rnd(rnd(rnd(c * r) + 1.0) + rnd(c * c)))
    a1 = rnd(a0 * 2.0)
    b1 = rnd(rnd(rnd(1.0 - rnd(c * c)) * 2.0) * a0)
    b2 = rnd(rnd(rnd(1.0 - rnd(c * r)) + rnd(c * c)) * a0)
    return a0, a1, a0, b1, b2


def lp_impulse(cutoff, resonance, sr, n):
    sr = f32(sr)
    nyquist = f32(sr * 0.5)
    hz = f32(f32(f32(cutoff) * nyquist) * 0.5)
    if 2.0 >= hz:
        hz = 2.0
    if hz >= nyquist:
        hz = nyquist
    d = f32(1.0 - f32(resonance))
    if f32(0.1) >= d:
        d = f32(0.1)
    if d >= f32(0.9):
        d = f32(0.9)
    t = math.tan(hz * 3.14159 / sr)
    a0, a1, a2, b1, b2 = coefficients(f32(2.0 / f32(t)), d, f32)
    margin = 2.0 ** -20
    inside = 1 + b1 + b2 > margin and 1 - b1 + b2 > margin and 1 - b2 > margin and 1 + b2 > margin
    rnd = f32 if inside else (lambda v: v)
    if not inside:
        a0, a1, a2, b1, b2 = coefficients(2.0 / t, d, rnd)
    x = [1.0] + [0.0] * (n - 1)
    i0 = i1 = i2 = o1 = o2 = 0.0
    out = []
    for s in x:
        i2, i1, i0 = i1, i0, s
        y = rnd(rnd(rnd(rnd(rnd(a0 * i0) + rnd(a1 * i1)) + rnd(a2 * i2)) - rnd(b1 * o1)) - rnd(b2 * o2))
        out.append(f32(y))
        o2, o1 = o1, y
    return inside, out


if __name__ == '__main__':
    for name, cutoff, resonance, sr in [
            ('1102.5 Hz, damping 0.5', 0.1, 0.5, 44100),
            ('cutoff 0 is 2 Hz, resonance 0 is damping 0.9', 0.0, 0.0, 44100),
            ('cutoff 2 is Nyquist, resonance 1 is damping 0.1', 2.0, 1.0, 44100),
            ('48 kHz', 0.25, 0.3, 48000),
            ('11 Hz, damping 0.5', 0.001, 0.5, 44100),
            ('27.6 Hz, damping 0.5', 0.0025, 0.5, 44100)]:
        inside, out = lp_impulse(cutoff, resonance, sr, 4)
        print('%s (%s): {%s}' % (name, 'float' if inside else 'double', ', '.join(hexfloat(v) for v in out)))
