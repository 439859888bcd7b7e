"""Reads the browser's PNG screenshots (8-bit RGB or RGBA, no interlace) and measures regions of them."""
import struct
import zlib


class Picture:
    def __init__(self, width, height, channels, rows):
        self.width, self.height, self.channels, self.rows = width, height, channels, rows

    def pixel(self, x, y):
        at = x * self.channels
        return tuple(self.rows[y][at:at + 3])

    def samples(self, box, step=4):
        """RGB triples on a grid inside box = (x0, y0, x1, y1) as fractions of the picture."""
        x0, y0, x1, y1 = (int(f * n) for f, n in zip(box, (self.width, self.height) * 2))
        return [self.pixel(x, y) for y in range(y0, y1, step) for x in range(x0, x1, step)]


def decode(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, head = 8, [], None
    while at < len(data):
        n, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        at += 12 + n
    width, height, depth, color, _, _, interlace = head
    if depth != 8 or color not in (2, 6) or interlace:
        raise ValueError(f"unread PNG form: depth {depth}, color type {color}, interlace {interlace}")
    channels = 3 if color == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        elif kind != 0:
            raise ValueError(f"unknown PNG filter {kind} in row {y}")
        rows.append(line)
        previous = line
    return Picture(width, height, channels, rows)


def luma(rgb):
    r, g, b = rgb
    return 0.299 * r + 0.587 * g + 0.114 * b


def spread(samples):
    """Standard deviation of the brightness, and the share of the commonest colour (coarsely binned)."""
    values = [luma(s) for s in samples]
    mean = sum(values) / len(values)
    deviation = (sum((v - mean) ** 2 for v in values) / len(values)) ** 0.5
    bins = {}
    for r, g, b in samples:
        key = (r >> 4, g >> 4, b >> 4)
        bins[key] = bins.get(key, 0) + 1
    return deviation, max(bins.values()) / len(samples)


def mean_colour(samples):
    n = len(samples)
    return tuple(sum(s[i] for s in samples) / n for i in range(3))


def share(samples, test):
    return sum(1 for s in samples if test(s)) / len(samples)
