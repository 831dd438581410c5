#!/usr/bin/env python3
"""Expected values of the GUI pack tests that need more than a glance,
worked out from the modules' rules apart from the C++ code. Python floats
are doubles; a float operation is the double result rounded to float (exact
for + - * /). Run it to print the rows that the tests hold.
"""
from floats import f32, shortest


FLT_MAX = f32(3.4028234663852886e38)


# Float display: decimals chosen from the magnitude when the count is
# negative, fixed notation correctly rounded (Python's % formatting is), and
# fewer decimals where the text would not fit 49 units.
def automatic(x):
    a = abs(x)
    if a < f32(0.1):
        return 1 if a == 0 else 4
    if a > 100:
        return 0
    if a > 10:
        return 1
    return 2


def shown(x, decimals):
    x = f32(x)
    d = automatic(x) if decimals < 0 else min(decimals, 47)
    while True:
        text = '%.*f' % (d, x)
        if len(text) <= 49 or d == 0:
            return text
        d -= 1


# Tempo-synchronised rate: tempo times the float nearest 1/60, then divided.
def rate(tempo, divisor):
    return f32(f32(f32(tempo) * f32(0.016666668)) / f32(divisor))


if __name__ == '__main__':
    print('float display: value, decimals, text')
    for x, d in [(0.0, -1), (0.05, -1), (-0.05, -1), (1e-5, -1), (0.1, -1), (0.125, -1),
                 (5, -1), (10, -1), (12.5, -1), (99.99, -1), (100, -1), (100.5, -1), (101, -1),
                 (FLT_MAX, -1), (-FLT_MAX, -1), (2.5, 3), (2.4, 0), (2.5, 0), (2.5, -7),
                 (1.0, 47), (1.0, 48), (0.5, 2147483647), (1e-30, 2147483647),
                 (FLT_MAX, 20), (-FLT_MAX, 20)]:
        print(' ', repr(f32(x)), d, shown(x, d))
    print('rates: tempo, divisor, rate')
    for tempo, divisor in [(120, 4), (90, 4), (140, 3), (120, 2)]:
        print(' ', tempo, divisor, shortest(rate(tempo, divisor)))
    print('float stepper: sums of 0.3')
    v = 0.0
    for _ in range(5):
        v = f32(v + f32(0.3))
        print(' ', shortest(v))
