#!/usr/bin/env python3
"""Draws the small images the style sheet uses (ticks, chevrons) into
src/ui/resources/ as PNG, antialiased by 4x4 supersampling. Standard library only."""
import math
import struct
import sys
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "src" / "ui" / "resources"
SS = 4  # samples per pixel along each axis


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def stroke(w, h, points, width, rgb):
    rows = []
    for y in range(h):
        row = bytearray([0])
        for x in range(w):
            hits = 0
            for sy in range(SS):
                for sx in range(SS):
                    px, py = x + (sx + 0.5) / SS, y + (sy + 0.5) / SS
                    d = min(seg_dist(px, py, *points[i], *points[i + 1]) for i in range(len(points) - 1))
                    hits += d <= width / 2
            row += bytes(rgb) + bytes([round(255 * hits / (SS * SS))])
        rows.append(bytes(row))
    return rows


def write_png(path, w, h, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def main():
    tick = [(5.5, 12.5), (10, 17), (18.5, 7.5)]
    down = [(6, 5), (12, 11), (18, 5)]
    up = [(6, 11), (12, 5), (18, 11)]
    colours = {"light": (0xE4, 0xE4, 0xE7), "dark": (0x33, 0x41, 0x55)}
    write_png(OUT / "check-white.png", 24, 24, stroke(24, 24, tick, 3.0, (255, 255, 255)))
    write_png(OUT / "check-black.png", 24, 24, stroke(24, 24, tick, 3.0, (0, 0, 0)))
    for name, rgb in colours.items():
        write_png(OUT / f"chevron-down-{name}.png", 24, 16, stroke(24, 16, down, 2.6, rgb))
        write_png(OUT / f"chevron-up-{name}.png", 24, 16, stroke(24, 16, up, 2.6, rgb))
    return 0


if __name__ == "__main__":
    sys.exit(main())
