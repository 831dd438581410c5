#!/usr/bin/env python3
"""Expected values of the clock tests, worked out apart from the C++ code.

HostMultiClock counts its song position with every sum and product rounded
toward minus infinity, and its Number output is count x 0.1 rounded down
into a float. Python's floats are doubles rounded to nearest, so the
downward results are taken from exact fractions here: the double (or float)
at or below the exact value.

The clock model follows the module's rules for a Host Tempo clock with the
time signature off and no bar offset, in blocks of 64 samples as the test
host runs them, with the host's song position as the test host reports it.
Run it to print the tables that the tests hold.
"""
import math
import struct
from fractions import Fraction

INT_MAX = 2**31 - 1


def f32(x):
    """The float nearest to a double."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


def f32_bits(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]


def double_down(q):
    """The double at or below the exact value q."""
    d = float(q)  # nearest
    if Fraction(d) > q:
        d = math.nextafter(d, -math.inf)
    return d


def float_down(q):
    """The float at or below the exact value q."""
    f = f32(double_down(q))
    if Fraction(f) > q:
        bits = f32_bits(f)
        bits = bits - 1 if f > 0 else bits + 1
        f = struct.unpack('<f', struct.pack('<I', bits))[0]
    return f


def add_down(a, b):
    return double_down(Fraction(a) + Fraction(b))


def mul_down(a, b):
    return double_down(Fraction(a) * Fraction(b))


def number_output(count):
    """The Number output for a count: count x 0.1 (the double) rounded down."""
    return float_down(count * Fraction(0.1))


def floor_int(x):
    """floor as a 32-bit int, held at the ends of the range."""
    return max(-2**31, min(INT_MAX, math.floor(x)))


def rate_of(divide):
    return float(divide) if divide > 0 else f32(1.0 / f32(-divide))


class Clock:
    def __init__(self, divide):
        self.rate = rate_of(divide)
        self.last = INT_MAX  # its Active report at open
        self.countdown = 0
        self.pulses = []


def run_clocks(rate, divides, runs, transport, block=64):
    """Pulse samples of Divide clocks over runs of the test host.

    runs: the lengths the test passes to run(); each is cut into blocks.
    transport(sample) -> (playing, song position, tempo) at that sample.
    """
    beat_unit = 1.0 / (60.0 * rate)
    half_second = int(rate * 0.5)
    tick_window = int(f32(rate * 30) * 0.001) + block
    clocks = [Clock(d) for d in divides]
    for c in clocks:
        c.countdown = block + 1
    position = 0.0
    play_value = 0.0
    run_state = 1
    locked = jitter = 0
    guard = 0
    start_beat = 0
    at = 0
    pieces = []
    for length in runs:
        end = at + length
        while at < end:
            n = min(block, end - at)
            pieces.append((at, n))
            at += n
    for c0, n in pieces:
        if run_state == -1:
            run_state = 1
        playing, song, tempo = transport(c0)
        host_ppq = song
        bps = beat_unit * tempo
        ppq = song + 0.0
        value = 1.0 if playing else 0.0
        if value != play_value:
            play_value = value
            if value == 1.0:
                for c in clocks:
                    c.countdown = n + 1
                jitter = locked = 0
                guard = c0 + half_second
                start_beat = math.floor(host_ppq)
                run_state = 0
                if host_ppq - start_beat < 1e-12:
                    ppq = start_beat + 0.0
                    host_ppq = start_beat - 0.5 * bps
                    start_beat -= 1
        if run_state == 0:
            f0 = math.floor(host_ppq)
            f1 = math.floor(host_ppq + bps * n)
            start_beat = min(start_beat, f0)
            if start_beat < f1:
                run_state = 1
                position = ppq
                for c in clocks:
                    c.last = -100
            else:
                bps = 0.0
        if run_state != 0 and locked == 0:
            bps += 5e-15
            if play_value == 1.0:
                # The four cases; a difference that is not a number (the
                # host's position is NaN) meets none of them: kept.
                d = position - ppq
                follow = False
                if d <= 0.0:
                    jitter = 0
                    follow = True
                elif d > 0.0 and guard - c0 >= 0:
                    follow = True
                elif d > 0.015:
                    locked = -1
                elif 0.0 < d <= 0.015:
                    jitter += 1
                    if jitter > 4:
                        jitter = 0
                        follow = True
                if follow:
                    position = ppq
        p0 = position
        position = add_down(position, mul_down(bps, n))
        for c in clocks:
            c.countdown -= n
            if floor_int(mul_down(position, c.rate)) == c.last:
                continue
            idx0 = floor_int(mul_down(p0, c.rate))
            if c.last > idx0 and c.countdown > 0:
                c.last = idx0
            p = p0
            for i in range(n):
                x = mul_down(p, c.rate)
                idx = floor_int(x)
                if idx != c.last:
                    c.last = idx
                    if run_state == -1 or x - math.floor(x) <= 0.05:
                        c.countdown = tick_window
                        c.pulses.append(c0 + i)
                p = add_down(p, bps)
    return [c.pulses for c in clocks]


def stopped(tempo=120.0):
    return lambda sample: (False, 0.0, tempo)


def playing_from(start, rate, tempo=120.0, jumps=()):
    """The test host's transport: played from `start` at sample 0; each jump
    (sample, position) sets it anew there. It counts on from the sample it
    was set at as (elapsed x tempo) / (60 x rate)."""
    def at(sample):
        set_at, pos = 0, start
        for when, where in jumps:
            if sample >= when:
                set_at, pos = when, where
        return True, pos + (sample - set_at) * tempo / (60.0 * rate), tempo
    return at


def main():
    print('Number output (count: float, bits):')
    for k in list(range(0, 10)) + [128, 129, INT_MAX]:
        v = number_output(k)
        print(f'  {k}: {v!r} 0x{f32_bits(v):08X} (nearest 0x{f32_bits(f32(k * 0.1)):08X})')

    # Positions that do not depend on how wide the per-sample sum is: the
    # position stays below 4 beats, where the 5e-15 added to each step
    # outweighs the downward rounding of the sum.
    divides = [4, 3, 7, 64, -3]
    for title, transport in [('transport stopped', stopped()),
                             ('Host Tempo playing from 0', playing_from(0.0, 44100.0))]:
        print(f'44.1 kHz, 120 BPM, {title}, 100000 samples:')
        for d, pulses in zip(divides, run_clocks(44100.0, divides, [100000], transport)):
            print(f'  divide {d}: {len(pulses)} pulses: {pulses[:5]} ... {pulses[-2:]}')

    # Two objects: this one at 44.1 kHz; the host jumps back 0.02 beats at
    # 23000, after its half second (22050 samples): it locks.
    jump = [(23000, 23000 / 22050.0 - 0.02)]
    print('44.1 kHz, Host Tempo from 0, back 0.02 beats at 23000, runs 23000 + 50000:')
    print('  divide 1:', run_clocks(44100.0, [1], [23000, 50000], playing_from(0.0, 44100.0, jumps=jump))[0])

    # 48 kHz, back 0.02 beats within the half second (at 5000: followed) and
    # after it (at 40000: locked).
    for at in (5000, 40000):
        jump = [(at, at / 24000.0 - 0.02)]
        print(f'48 kHz, Host Tempo from 0, back 0.02 beats at {at}, runs {at} + 50000:')
        print('  divide 1:', run_clocks(48000.0, [1], [at, 50000], playing_from(0.0, 48000.0, jumps=jump))[0])

    # Blocks of 8192 at 48 kHz; the host's position is NaN for the one
    # block at 57344, then right again.
    jumps = [(57344, math.nan), (65536, 65536 / 24000.0)]
    print('48 kHz, block 8192, Host Tempo from 0, NaN position at 57344, 240000 samples:')
    for d, pulses in zip([1, 4], run_clocks(48000.0, [1, 4], [240000], playing_from(0.0, 48000.0, jumps=jumps),
                                             block=8192)):
        print(f'  divide {d}: {len(pulses)} pulses: {pulses}')


if __name__ == '__main__':
    main()
