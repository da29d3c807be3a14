#!/usr/bin/env python3
"""Draws the window-button images, the arrow buttons, the application icon and
the colour picker's checkerboard tile as PNG files.

usage: draw_images.py OUTPUT_FOLDER
"""
import math
import os
import struct
import sys
import zlib

SAMPLES = 4


def write_png(path, width, height, pixels):
    rows = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        out.write(chunk(b"IEND", b""))


def segment(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy or 1)))
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= width / 2
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                result = not result
        return result
    return inside


def ring(cx, cy, radius, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) <= width / 2


def disc(cx, cy, radius):
    return lambda x, y: math.hypot(x - cx, y - cy) <= radius


def outline(x0, y0, x1, y1, width):
    edges = [segment(x0, y0, x1, y0, width), segment(x1, y0, x1, y1, width),
             segment(x1, y1, x0, y1, width), segment(x0, y1, x0, y0, width)]
    return lambda x, y: any(e(x, y) for e in edges)


def draw(path, size, layers):
    """layers: list of (shape, (r, g, b, a)), painted in order."""
    pixels = [0] * (size * size * 4)
    for y in range(size):
        for x in range(size):
            colour = [0.0, 0.0, 0.0, 0.0]
            for shape, rgba in layers:
                hits = sum(shape(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES)
                           for i in range(SAMPLES) for j in range(SAMPLES))
                alpha = rgba[3] / 255 * hits / SAMPLES ** 2
                for c in range(3):
                    colour[c] = rgba[c] * alpha + colour[c] * (1 - alpha)
                colour[3] = alpha + colour[3] * (1 - alpha)
            a = colour[3]
            base = (y * size + x) * 4
            for c in range(3):
                pixels[base + c] = round(colour[c] / a) if a else 0
            pixels[base + 3] = round(a * 255)
    write_png(path, size, size, pixels)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    white = (255, 255, 255, 255)
    draw(os.path.join(out, "menu-minimise.png"), 12, [(segment(1, 6, 11, 6, 1.2), white)])
    draw(os.path.join(out, "menu-maximise.png"), 12, [(outline(1.5, 1.5, 10.5, 10.5, 1.2), white)])
    draw(os.path.join(out, "menu-restore.png"), 12, [
        (outline(1.5, 3.5, 8.5, 10.5, 1.2), white),
        (lambda x, y: segment(3.5, 1.5, 10.5, 1.5, 1.2)(x, y) or segment(10.5, 1.5, 10.5, 8.5, 1.2)(x, y), white)])
    draw(os.path.join(out, "menu-close.png"), 12, [
        (lambda x, y: segment(1.5, 1.5, 10.5, 10.5, 1.2)(x, y) or segment(10.5, 1.5, 1.5, 10.5, 1.2)(x, y), white)])
    arrows = {
        "right": [(10, 6), (20, 14), (10, 22)],
        "left": [(18, 6), (8, 14), (18, 22)],
        "up": [(6, 18), (14, 8), (22, 18)],
        "down": [(6, 10), (14, 20), (22, 10)],
    }
    for name, points in arrows.items():
        draw(os.path.join(out, f"button-arrow-{name}.png"), 28, [(polygon(points), white)])
    # Drawn under translucent colours: 8-pixel squares, light and mid grey.
    tile = [0] * (16 * 16 * 4)
    for y in range(16):
        for x in range(16):
            grey = 255 if (x // 8 + y // 8) % 2 == 0 else 204
            tile[(y * 16 + x) * 4:(y * 16 + x + 1) * 4] = [grey, grey, grey, 255]
    write_png(os.path.join(out, "alphaBackground.png"), 16, 16, tile)
    draw(os.path.join(out, "vireloop-icon.png"), 64, [
        (disc(32, 32, 31), (8, 8, 8, 255)),
        (ring(32, 32, 22, 7), (0, 128, 255, 255)),
        (disc(32 + 22 * math.cos(-0.8), 32 + 22 * math.sin(-0.8), 7), (128, 255, 0, 255)),
    ])


if __name__ == "__main__":
    main()
