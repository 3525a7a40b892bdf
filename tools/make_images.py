#!/usr/bin/python3
"""Draws the product's images: the splash logo, the bundle and window icons, the tray image.

The outputs are committed; run this again only when the design changes:
    /usr/bin/python3 tools/make_images.py            (from the project root)
Needs Debian's python3-cairo, and ImageMagick's `convert` for the multi-size .ico.

Every image is drawn from the same vector description at its final size, so small sizes get
their own anti-aliasing instead of a blurred downscale.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

import cairo

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

INK = (0x1d / 255, 0x23 / 255, 0x31 / 255)          # the check mark
ACCENT = (0x68 / 255, 0x89 / 255, 0xfd / 255)       # the blue spark
TILE_TOP = (1.0, 1.0, 1.0)
TILE_BOTTOM = (0xe9 / 255, 0xed / 255, 0xf5 / 255)
TILE_EDGE = (0xd3 / 255, 0xd9 / 255, 0xe6 / 255)
TRAY_INK = (0xd6 / 255, 0xd9 / 255, 0xde / 255)

# The check mark on a unit square: short arm down to the knee, long arm up to the right.
CHECK = [(0.265, 0.525), (0.435, 0.690), (0.715, 0.370)]
SPARK_CENTRE = (0.790, 0.255)


def rounded_square(ctx, x, y, size, radius):
    ctx.new_sub_path()
    ctx.arc(x + size - radius, y + radius, radius, -math.pi / 2, 0)
    ctx.arc(x + size - radius, y + size - radius, radius, 0, math.pi / 2)
    ctx.arc(x + radius, y + size - radius, radius, math.pi / 2, math.pi)
    ctx.arc(x + radius, y + radius, radius, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def check_path(ctx, points, scale_x, scale_y, offset=(0.0, 0.0)):
    ctx.new_path()
    for i, (px, py) in enumerate(points):
        x, y = offset[0] + px * scale_x, offset[1] + py * scale_y
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)


def draw_tile_icon(size):
    """The app icon: light rounded tile, dark rounded check, small blue spark."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)

    radius = size * 0.225
    rounded_square(ctx, 0, 0, size, radius)
    gradient = cairo.LinearGradient(0, 0, 0, size)
    gradient.add_color_stop_rgb(0, *TILE_TOP)
    gradient.add_color_stop_rgb(1, *TILE_BOTTOM)
    ctx.set_source(gradient)
    ctx.fill_preserve()
    # A hairline edge keeps the tile readable on light backgrounds; inset by half a line so it
    # stays inside the tile and the corners remain transparent.
    edge = max(1.0, size / 128)
    ctx.new_path()
    rounded_square(ctx, edge / 2, edge / 2, size - edge, radius - edge / 2)
    ctx.set_line_width(edge)
    ctx.set_source_rgba(*TILE_EDGE, 0.9)
    ctx.stroke()

    # Small sizes get a relatively heavier stroke so the mark survives a 16 px menu icon.
    stroke = max(size * 0.125, min(2.6, size * 0.16))
    check_path(ctx, CHECK, size, size)
    ctx.set_line_width(stroke)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgb(*INK)
    ctx.stroke()

    spark_radius = max(size * 0.052, 1.3)
    ctx.arc(SPARK_CENTRE[0] * size, SPARK_CENTRE[1] * size, spark_radius, 0, 2 * math.pi)
    ctx.set_source_rgb(*ACCENT)
    ctx.fill()
    return surface


def draw_tray(width, height):
    """The tray image: a light grey check mark alone on a transparent ground."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    # Fit the check's bounding box into the image with room for the round caps.
    stroke = height * 0.15
    xs = [p[0] for p in CHECK]
    ys = [p[1] for p in CHECK]
    span_x, span_y = max(xs) - min(xs), max(ys) - min(ys)
    scale = min((width - stroke * 1.6) / span_x, (height - stroke * 1.6) / span_y)
    off_x = (width - span_x * scale) / 2 - min(xs) * scale
    off_y = (height - span_y * scale) / 2 - min(ys) * scale
    check_path(ctx, CHECK, scale, scale, (off_x, off_y))
    ctx.set_line_width(stroke)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgb(*TRAY_INK)
    ctx.stroke()
    return surface


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(surface, path):
    """Writes 8-bit RGBA, non-interlaced, tagged as sRGB with the matching gamma."""
    with tempfile.NamedTemporaryFile(suffix=".png") as tmp:
        surface.write_to_png(tmp.name)
        data = open(tmp.name, "rb").read()
    signature, rest = data[:8], data[8:]
    ihdr_length = struct.unpack(">I", rest[:4])[0]
    ihdr = rest[: 12 + ihdr_length]
    bit_depth, colour_type, _, _, interlace = ihdr[16:21]
    if (bit_depth, colour_type, interlace) != (8, 6, 0):
        sys.exit(f"{path}: cairo wrote an unexpected PNG layout")
    srgb = png_chunk(b"sRGB", bytes([0]))  # perceptual intent
    gama = png_chunk(b"gAMA", struct.pack(">I", 45455))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(signature + ihdr + srgb + gama + rest[len(ihdr):])


def write_symbolic_svg(path):
    # Symbolic icons are recoloured by the desktop theme; #bebebe is the conventional ink.
    size, stroke = 16, 2.2
    xs = [p[0] for p in CHECK]
    ys = [p[1] for p in CHECK]
    span_x, span_y = max(xs) - min(xs), max(ys) - min(ys)
    scale = (size - stroke * 1.4) / span_x
    off_x = (size - span_x * scale) / 2 - min(xs) * scale
    off_y = (size - span_y * scale) / 2 - min(ys) * scale
    pts = " ".join(f"{off_x + x * scale:.2f},{off_y + y * scale:.2f}" for x, y in CHECK)
    svg = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">\n'
        f'  <polyline points="{pts}" fill="none" stroke="#bebebe" stroke-width="{stroke}"\n'
        '            stroke-linecap="round" stroke-linejoin="round"/>\n'
        "</svg>\n"
    )
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(svg)


def main():
    os.chdir(ROOT)
    write_png(draw_tile_icon(180), "public/logo.png")
    write_png(draw_tile_icon(128), "icons/128x128.png")
    write_png(draw_tile_icon(256), "icons/128x128@2x.png")
    write_png(draw_tile_icon(512), "icons/512x512.png")
    for size in (16, 24, 32, 48, 64, 128, 256, 512):
        write_png(draw_tile_icon(size), f"icons/hicolor/{size}x{size}/apps/tarvenol.png")
    write_png(draw_tray(52, 43), "icons/tray.png")
    write_symbolic_svg("icons/hicolor/symbolic/apps/tarvenol-tray-symbolic.svg")

    ico_sizes = (16, 24, 32, 48, 64, 128, 256)
    frames = [f"icons/hicolor/{s}x{s}/apps/tarvenol.png" for s in ico_sizes]
    subprocess.run(["convert", *frames, "icons/icon.ico"], check=True)


if __name__ == "__main__":
    main()
