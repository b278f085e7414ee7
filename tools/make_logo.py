#!/usr/bin/env python3
"""Draws the product logo (a wren on a rounded tile) into the PNG sizes the app and the
desktop entry use, and the 32x32 RGBA window icon. Run by hand when the logo changes."""
import math
import struct
import sys
import zlib
from pathlib import Path


def shapes(x, y):
    """Colour (r, g, b, a) of the logo at a point of the unit square."""
    # Rounded tile with a diagonal gradient.
    r = 0.2
    cx, cy = min(max(x, r), 1 - r), min(max(y, r), 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    t = (x + y) / 2
    bg = (int(32 + 40 * t), int(120 + 40 * t), int(200 - 60 * t), 255)
    # Wren: body ellipse, head circle, cocked tail, beak, eye.
    def ellipse(px, py, ex, ey, rx, ry, angle=0.0):
        ca, sa = math.cos(angle), math.sin(angle)
        dx, dy = px - ex, py - ey
        u, v = dx * ca + dy * sa, -dx * sa + dy * ca
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1
    bird = (250, 236, 210, 255)
    dark = (40, 30, 30, 255)
    if ellipse(x, y, 0.66, 0.42, 0.035, 0.035):
        return dark
    if ellipse(x, y, 0.80, 0.45, 0.07, 0.022, 0.25):
        return (245, 170, 60, 255)
    if ellipse(x, y, 0.62, 0.45, 0.13, 0.13):
        return bird
    if ellipse(x, y, 0.48, 0.60, 0.25, 0.17, -0.35):
        return bird
    if ellipse(x, y, 0.25, 0.34, 0.06, 0.19, -0.5):
        return bird
    if ellipse(x, y, 0.42, 0.83, 0.02, 0.09) or ellipse(x, y, 0.54, 0.83, 0.02, 0.09):
        return (245, 170, 60, 255)
    return bg


def render(size, samples=4):
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            acc = [0, 0, 0, 0]
            for sj in range(samples):
                for si in range(samples):
                    c = shapes((i + (si + 0.5) / samples) / size, (j + (sj + 0.5) / samples) / size)
                    a = c[3]
                    acc[0] += c[0] * a
                    acc[1] += c[1] * a
                    acc[2] += c[2] * a
                    acc[3] += a
            n = samples * samples
            a = acc[3] / n
            if a == 0:
                row += bytes(4)
            else:
                row += bytes([round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(a)])
        rows.append(bytes(row))
    return rows


def png(rows, size):
    raw = b"".join(b"\x00" + r for r in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(root):
    root = Path(root)
    Path(root / "web/src/assets/logo.png").write_bytes(png(render(512, 2), 512))
    for size in (16, 24, 32, 48, 64, 256):
        Path(root / f"config/icons/{size}x{size}.png").write_bytes(png(render(size), size))
    Path(root / "config/icons/window-icon-32x32.rgba").write_bytes(b"".join(render(32)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
