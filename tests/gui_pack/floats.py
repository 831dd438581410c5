"""Single-precision helpers for the expected-value scripts beside it."""
import struct


def f32(x):
    """Round a double to the nearest float."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


def shortest(x):
    """The shortest decimal text that reads back as the same float."""
    for digits in range(1, 10):
        text = '%.*g' % (digits, x)
        if f32(float(text)) == x:
            return text
    raise ValueError(x)
