#!/usr/bin/env python3
"""Expected values of the control reset and random modules, worked out apart
from the C++ code.

The generator is the target C library's: seed = seed * 214013 + 2531011
(mod 2**32), draw = bits 16..30 of the seed, seed 1 on every new thread.
A float product is the double product rounded to float (exact, since a double
holds more than twice a float's digits). Run it to print what the tests hold.
"""
from floats import f32, shortest


def draws(n, seed=1):
    out = []
    for _ in range(n):
        seed = (seed * 214013 + 2531011) % 2**32
        out.append((seed >> 16) & 0x7FFF)
    return out


def float_random(draw):
    k = draw % 1000
    return f32(f32(k) * f32(0.001))


def bpm3(draw):
    r = draw % 64 + 1
    return r if r in (1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 64) else None


def zm_arp(draw):
    r = draw % 36
    return r if r in (0, 12, 24) else None


def c_rem(a, b):
    """C's remainder: the sign of the dividend."""
    q = abs(a) // abs(b)
    if (a < 0) != (b < 0):
        q = -q
    return a - q * b


def int_range(draw, low, high):
    divisor = high - low + 1
    if divisor == 0:
        return None
    v = low + c_rem(draw, divisor)
    return v if -2**31 <= v < 2**31 else None


if __name__ == '__main__':
    seq = draws(8)
    print('draws from seed 1:', seq)
    print('float random of those:', [shortest(float_random(d)) for d in seq])
    print('k = 0, 1, 999:', [shortest(float_random(d)) for d in (0, 1, 999, 32767)])
    print('bpm3:', [bpm3(d) for d in seq], ' 63 ->', bpm3(63), ' 4 ->', bpm3(4), ' 0 ->', bpm3(0))
    print('zm arp:', [zm_arp(d) for d in seq], ' 12 ->', zm_arp(12), ' 35 ->', zm_arp(35), ' 36 ->', zm_arp(36))
    rows = [(0, 7, 7), (41, 7, 7), (0, 10, 5), (3, 10, 5), (32767, 10, 5), (41, -5, 5), (41, 0, 40), (41, 0, 41),
            (32767, -2**31, 2**31 - 1), (0, -2**31, 2**31 - 1), (5, 5, 4), (0, 2**31 - 1, 2**31 - 5),
            (1, 2**31 - 1, 2**31 - 5), (32767, 2**31 - 32767, 2**31 - 1), (32767, 2**31 - 32768, 2**31 - 1),
            (0, 2**31 - 1, -2**31), (4, 2**31 - 1, -2**31)]
    for d, lo, hi in rows:
        print('int range draw %d low %d high %d ->' % (d, lo, hi), int_range(d, lo, hi))
