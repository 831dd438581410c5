#!/usr/bin/env python3
"""Expected first samples of Lowpass24 and LadderFilter, worked out from the
filters' formulas apart from the C++ code.

Python floats are doubles. Each step is worked out in double and rounded to
float once, where its result is stored: a product of two floats is exact in
double, so a step such as l * s1 + h * d rounds only its sum. Run it to print
the tables that the tests hold.
"""
import math
import struct


def f32(x):
    """Round a double to the nearest float."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


def lowpass24(xs, fs, qs):
    s1 = s2 = s3 = s4 = s5 = 0.0
    out = []
    for x, f, q in zip(xs, fs, qs):
        x, f, q = f32(x), f32(f), f32(q)
        h = f32(f * f)
        l = f32(1.0 - h)
        for _ in range(2):
            v = 1.0 if s5 > 1.0 else s5
            b = f32(q * s4 * 0.582 + s5 * 0.418)
            s5 = b
            c = f32(b * 0.36 + v * 0.64)
            d = f32(x - c)
            s1 = f32(l * s1 + h * d)
            if s1 > 1.0:
                s1 = 1.0
            elif not s1 >= -1.0:
                s1 = -1.0
            s2 = f32(h * s1 + l * s2)
            s3 = f32(h * s2 + l * s3)
            s4 = f32(h * s3 + l * s4)
        out.append(s4)
    return out


def ladder(xs, fs, rs, gs):
    tiny = f32(1e-25)
    x_prev = y1p = y2p = y3p = y1 = y2 = y3 = y4 = fb = tiny
    out = []
    for x, f, r, g in zip(xs, fs, rs, gs):
        x, r, g = f32(x), f32(r), f32(g)
        c = f32(f)
        if not c >= 1e-25:
            c = tiny
        if c > 1.0:
            c = 1.0
        t = c / 1.38
        k = f32((1.5 / (c + 1.0) - 0.5) * r * 4.5 - t * t * t * t * t)
        v = f32(1.0 - 1.4 * c)
        w = f32((1.0 - v) * 0.7692307692307692)
        u = f32(x - k * fb)
        y1 = f32(w * (u + 0.3 * x_prev) + v * y1)
        x_prev = u
        y2 = f32(w * (y1 + 0.3 * y1p) + v * y2)
        y1p = y1
        y3 = f32(w * (y2 + 0.3 * y2p) + v * y3)
        y2p = y2
        fb = y4
        y4 = f32(w * (y3 + 0.3 * y3p) + v * y4)
        y3p = y3
        if fb > 0.25:
            fb = 0.25
        elif not fb >= -0.25:
            fb = -0.25
        out.append(f32(g * y4 * 4.0))
    return out


# Irregular inputs (as the tests write them) that show a float product
# computed in double, or a double sum computed in float, in a few samples.
MIXED_X = [0.240067422, 0.0619123615, -0.281155944, -0.992961526, -0.221674711, -0.148261055, -0.189495862,
           0.722490609, 0.168856055, 0.467661589, 0.795818329, 0.497546941, -0.014595896, 0.491536677,
           0.280710787, 0.297490865]
MIXED_F = [0.616707802, 0.416299075, 0.616335809, 0.620359242, 0.893406153, 0.754226327, 0.811641276,
           0.740749836, 0.783793271, 0.594916165, 0.364505082, 0.288124919, 0.68721801, 0.836547852,
           0.539822102, 0.186862975]
MIXED_R = [1.24946296, 0.726814628, 0.70065397, 0.0680820867, 0.765421391, 1.11712146, 0.633896708,
           0.532765985, 0.985265315, 0.0296120811, 0.760745406, 1.41919065, 1.03567135, 0.602885604,
           1.03336239, 0.907490849]


def show(name, values):
    print(name + ': {' + ', '.join('%.9gf' % v for v in values) + '}')


if __name__ == '__main__':
    N = 8
    show('lowpass24 x=1 f=0.5 q=0', lowpass24([1] * N, [0.5] * N, [0] * N))
    show('lowpass24 x=1 f=0.3 q=2.5', lowpass24([1] * N, [0.3] * N, [2.5] * N))
    show('lowpass24 x=0.3 f=1 q=0.4', lowpass24([0.3] * N, [1] * N, [0.4] * N))
    show('lowpass24 x=1 f=0.5 q=0.5', lowpass24([1] * N, [0.5] * N, [0.5] * N))
    show('lowpass24 x=0.8,-0.8 f=0.7 q=1', lowpass24([0.8, -0.8] * 4, [0.7] * N, [1] * N))
    show('lowpass24 mixed', lowpass24(MIXED_X, MIXED_F, MIXED_R))
    show('ladder mixed g=1', ladder(MIXED_X, MIXED_F, MIXED_R, [1] * 16))
    show('ladder x=1 f=0.5 r=0.5 g=1', ladder([1] * N, [0.5] * N, [0.5] * N, [1] * N))
    show('ladder x=1 f=1 r=0 g=0.5', ladder([1] * N, [1] * N, [0] * N, [0.5] * N))
    show('ladder x=0.5,-0.5 f=0.2 r=0.9 g=1', ladder([0.5, -0.5] * 4, [0.2] * N, [0.9] * N, [1] * N))
    show('ladder x=0 f=0.5 r=0 g=1', ladder([0] * N, [0.5] * N, [0] * N, [1] * N))
