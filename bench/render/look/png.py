"""Reads and writes the 8-bit RGB(A) PNGs the game saves, with no library beyond Python's own.

  png.py diff A.png B.png             how many pixels differ and by how much at most (exit 1 if any do)
  png.py strip OUT.png A.png B.png..  the pictures halved and side by side, left to right
"""
import struct
import sys
import zlib


def read(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, width, height, bpp = 8, b"", 0, 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
            if depth != 8 or colour not in (2, 6):
                raise SystemExit(f"{path}: only 8-bit RGB or RGBA")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += chunk
    raw, stride = zlib.decompress(idat), width * bpp
    rows, prev, p = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        # RGB only from here on: the game's alpha is always opaque.
        rows.append(bytes(line) if bpp == 3 else bytes(v for j, v in enumerate(line) if j % 4 != 3))
        prev = line
    return width, height, rows


def write(path, width, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0)
    body = zlib.compress(b"".join(b"\0" + r for r in rows), 9)
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", body) +
                           chunk(b"IEND", b""))


def halve(width, rows):
    out = []
    for y in range(0, len(rows) - 1, 2):
        a, b = rows[y], rows[y + 1]
        out.append(bytes((a[6 * x + c] + a[6 * x + 3 + c] + b[6 * x + c] + b[6 * x + 3 + c] + 2) // 4
                         for x in range(width // 2) for c in range(3)))
    return width // 2, out


def main(args):
    if len(args) == 3 and args[0] == "diff":
        (wa, ha, a), (wb, hb, b) = read(args[1]), read(args[2])
        if (wa, ha) != (wb, hb):
            print(f"{args[2]}: {wb}x{hb}, not {wa}x{ha}")
            return 1
        differing = largest = 0
        for ra, rb in zip(a, b):
            for x in range(wa):
                d = max(abs(ra[3 * x + c] - rb[3 * x + c]) for c in range(3))
                differing += d > 0
                largest = max(largest, d)
        print(f"{args[2]}: {differing} of {wa * ha} pixels differ, by at most {largest} of 255")
        return 1 if differing else 0
    if len(args) >= 3 and args[0] == "strip":
        pictures = [halve(*read(p)[::2]) for p in args[2:]]
        height = min(len(rows) for _, rows in pictures)
        write(args[1], sum(w for w, _ in pictures), [b"".join(rows[y] for _, rows in pictures) for y in range(height)])
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
