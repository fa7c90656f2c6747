#!/usr/bin/env python3
"""Writes the plug-in's pictures: the toolbar bitmap, the icon and the about picture.

    python3 make-pictures.py [OUTPUT_DIR]     (default: the folder of this script)

All three show the same motif, a vase skinned over a few circular cross-sections, drawn by a small
software rasteriser with flat shading. Only the standard library is used, and every step is
deterministic, so running the script again gives identical bytes. The generated files are committed:
the build embeds them and does not need Python.
"""

import math
import os
import struct
import sys

# --------------------------------------------------------------------------------------------------
# The vase: a tube lofted through circular cross-sections, as the Skin command would build it.

# (height, radius) of each cross-section, from the foot to the lip.
VASE_SECTIONS = [
    (0.00, 0.30),
    (0.10, 0.46),
    (0.30, 0.56),
    (0.50, 0.48),
    (0.66, 0.26),
    (0.80, 0.19),
    (0.92, 0.22),
    (1.00, 0.28),
]
VASE_SEGMENTS = 16
VIEW_TILT = math.radians(18.0)  # the camera looks down at the vase, so the open lip shows
LIGHT = (-0.55, 0.45, 0.70)  # towards the light: from upper left, in front

# Sub-pixel precision of projected vertices. Rounding the vertices to this grid and rasterising
# with integers makes the coverage exact, whatever the last bits of the platform's sin and cos.
SUBPIXEL = 256


def normalised(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def view_point(p):
    """Model space (y up) to view space (x right, y up, z towards the viewer), tilted downwards."""
    x, y, z = p
    c, s = math.cos(VIEW_TILT), math.sin(VIEW_TILT)
    return (x, y * c - z * s, y * s + z * c)


def vase_quads():
    """The skin's quads in view space: (corner points, section index, segment index)."""
    rings = []
    for height, radius in VASE_SECTIONS:
        ring = []
        for m in range(VASE_SEGMENTS):
            angle = 2.0 * math.pi * (m + 0.5) / VASE_SEGMENTS
            ring.append(view_point((radius * math.cos(angle), height, radius * math.sin(angle))))
        rings.append(ring)
    quads = []
    for q in range(len(rings) - 1):
        for m in range(VASE_SEGMENTS):
            n = (m + 1) % VASE_SEGMENTS
            quads.append(((rings[q][m], rings[q][n], rings[q + 1][n], rings[q + 1][m]), q, m))
    return quads


class Render:
    """Per pixel: the intensity of the surface seen there (None for background) and which face it is."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.intensity = [[None] * width for _ in range(height)]
        self.inside = [[False] * width for _ in range(height)]
        self.face = [[None] * width for _ in range(height)]
        self.rim = set()  # pixels on the lip's edge, which is seen whole from above


def edge(ax, ay, bx, by, px, py):
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax)


def render_vase(width, height, left, top, box_width, box_height):
    """Draws the vase into the box (in pixels, top-down rows), keeping its proportions, centred."""
    quads = vase_quads()
    points = [p for corners, _, _ in quads for p in corners]
    min_x, max_x = min(p[0] for p in points), max(p[0] for p in points)
    min_y, max_y = min(p[1] for p in points), max(p[1] for p in points)
    scale = min(box_width / (max_x - min_x), box_height / (max_y - min_y))
    offset_x = left + (box_width - (max_x - min_x) * scale) / 2.0
    offset_y = top + (box_height - (max_y - min_y) * scale) / 2.0

    def to_pixels(p):
        sx = offset_x + (p[0] - min_x) * scale
        sy = offset_y + (max_y - p[1]) * scale
        return (round(sx * SUBPIXEL), round(sy * SUBPIXEL), p[2])

    light = normalised(LIGHT)
    image = Render(width, height)
    depth = [[-math.inf] * width for _ in range(height)]
    for corners, section, segment in quads:
        normal = normalised(cross(tuple(corners[1][i] - corners[0][i] for i in range(3)),
                                  tuple(corners[3][i] - corners[0][i] for i in range(3))))
        facing_viewer = normal[2] < 0.0  # the ring runs clockwise seen from the viewer's side
        outward = tuple(-c for c in normal)
        if facing_viewer:
            shade = 0.18 + 0.82 * max(0.0, dot(outward, light))
        else:
            # The inside of the far wall, seen through the lip: lit through the opening, darker.
            shade = 0.15 + 0.45 * max(0.0, -dot(outward, light))
        shade = round(shade * 64) / 64
        pixel_corners = [to_pixels(p) for p in corners]
        for a, b, c in ((0, 1, 2), (0, 2, 3)):
            fill_triangle(image, depth, pixel_corners[a], pixel_corners[b], pixel_corners[c], shade,
                          not facing_viewer, (section, segment, facing_viewer))
    lip = [to_pixels(corners[3]) for corners, section, _ in quads if section == len(VASE_SECTIONS) - 2]
    for index, start in enumerate(lip):
        end = lip[(index + 1) % len(lip)]
        image.rim |= line_pixels(start[0] // SUBPIXEL, start[1] // SUBPIXEL, end[0] // SUBPIXEL,
                                 end[1] // SUBPIXEL)
    return image


def line_pixels(x0, y0, x1, y1):
    """Bresenham's line between two pixels, both ends included."""
    pixels = set()
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    step_x, step_y = (1 if x1 > x0 else -1), (1 if y1 > y0 else -1)
    error = dx + dy
    while True:
        pixels.add((x0, y0))
        if (x0, y0) == (x1, y1):
            return pixels
        doubled = 2 * error
        if doubled >= dy:
            error += dy
            x0 += step_x
        if doubled <= dx:
            error += dx
            y0 += step_y


def fill_triangle(image, depth, a, b, c, shade, inside, face):
    ax, ay, az = a
    bx, by, bz = b
    cx, cy, cz = c
    area = edge(ax, ay, bx, by, cx, cy)
    if area == 0:
        return
    x0 = max(0, min(ax, bx, cx) // SUBPIXEL)
    x1 = min(image.width - 1, max(ax, bx, cx) // SUBPIXEL + 1)
    y0 = max(0, min(ay, by, cy) // SUBPIXEL)
    y1 = min(image.height - 1, max(ay, by, cy) // SUBPIXEL + 1)
    for y in range(y0, y1 + 1):
        py = y * SUBPIXEL + SUBPIXEL // 2
        for x in range(x0, x1 + 1):
            px = x * SUBPIXEL + SUBPIXEL // 2
            w0 = edge(bx, by, cx, cy, px, py)
            w1 = edge(cx, cy, ax, ay, px, py)
            w2 = edge(ax, ay, bx, by, px, py)
            if area < 0:
                w0, w1, w2 = -w0, -w1, -w2
            if w0 < 0 or w1 < 0 or w2 < 0:
                continue
            z = (w0 * az + w1 * bz + w2 * cz) / abs(area)
            if z > depth[y][x]:
                depth[y][x] = z
                image.intensity[y][x] = shade
                image.inside[y][x] = inside
                image.face[y][x] = face


# 4 x 4 ordered dither: mixes two neighbouring colours in the right proportion without noise.
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def dithered_level(value, levels, x, y):
    """Picks one of `levels` steps (0..levels-1) for a value in 0..1, ordered-dithered at (x, y)."""
    scaled = max(0.0, min(1.0, value)) * (levels - 1)
    base = int(scaled)
    if base >= levels - 1:
        return levels - 1
    return base + (1 if (scaled - base) * 16 > BAYER[y % 4][x % 4] + 0.5 else 0)


def is_silhouette_edge(image, x, y):
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        nx, ny = x + dx, y + dy
        if not (0 <= nx < image.width and 0 <= ny < image.height) or image.intensity[ny][nx] is None:
            return True
    return False


def is_section_line(image, x, y):
    """A pixel on the boundary between two sections' bands, on the side facing the viewer."""
    face = image.face[y][x]
    if face is None or not face[2]:
        return False
    below = image.face[y + 1][x] if y + 1 < image.height else None
    return below is not None and below[2] and below[0] != face[0]


# --------------------------------------------------------------------------------------------------
# A 5 x 7 pixel font with the letters the pictures need.

FONT = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "d": ["....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    "t": [".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."],
    "u": [".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"],
    "-": [".....", ".....", ".....", "#####", ".....", ".....", "....."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}
GLYPH_WIDTH, GLYPH_HEIGHT = 5, 7


def text_width(text, scale, gap):
    return len(text) * (GLYPH_WIDTH * scale + gap) - gap


def text_pixels(text, left, top, scale, gap):
    """The pixels (x, y) that the text covers, each font pixel drawn as a scale x scale square."""
    pixels = set()
    for index, char in enumerate(text):
        glyph_left = left + index * (GLYPH_WIDTH * scale + gap)
        for row, line in enumerate(FONT[char]):
            for column, mark in enumerate(line):
                if mark == "#":
                    for dy in range(scale):
                        for dx in range(scale):
                            pixels.add((glyph_left + column * scale + dx, top + row * scale + dy))
    return pixels


# --------------------------------------------------------------------------------------------------
# Windows bitmap files.

# The standard 16-colour palette, in its usual order.
VGA_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
VGA_BLACK, VGA_NAVY, VGA_TEAL, VGA_SILVER, VGA_AQUA, VGA_WHITE = 0, 4, 6, 7, 14, 15

PIXELS_PER_METRE = 2834  # 72 pixels per inch


def row_bytes_4bpp(width):
    return (width * 4 + 31) // 32 * 4


def pack_4bpp(rows):
    """Top-down rows of palette indices to bottom-up 4-bit rows, each padded to 4 bytes with zeros."""
    stride = row_bytes_4bpp(len(rows[0]))
    data = bytearray()
    for row in reversed(rows):
        packed = bytearray(stride)
        for x, index in enumerate(row):
            packed[x // 2] |= index << (0 if x % 2 else 4)
        data += packed
    return bytes(data)


def pack_palette(palette):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)


def info_header(width, height, image_size, colours_used, pixels_per_metre):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_size, pixels_per_metre,
                       pixels_per_metre, colours_used, colours_used)


def bitmap_file(rows, palette, colours_used):
    pixels = pack_4bpp(rows)
    header = info_header(len(rows[0]), len(rows), len(pixels), colours_used, PIXELS_PER_METRE)
    colours = pack_palette(palette)
    offset = 14 + len(header) + len(colours)
    return struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + header + colours + pixels


def icon_file(rows, transparent):
    """A one-image .ico: the 4-bit colour image, then the 1-bit mask with 1 where it is transparent."""
    width, height = len(rows[0]), len(rows)
    colour = pack_4bpp([[0 if transparent[y][x] else rows[y][x] for x in range(width)]
                        for y in range(height)])
    mask_stride = (width + 31) // 32 * 4
    mask = bytearray()
    for y in reversed(range(height)):
        packed = bytearray(mask_stride)
        for x in range(width):
            if transparent[y][x]:
                packed[x // 8] |= 0x80 >> (x % 8)
        mask += packed
    # The image's header counts the colour image and the mask together, hence twice the height.
    image = info_header(width, 2 * height, len(colour) + len(mask), 0, 0) + pack_palette(VGA_PALETTE)
    image += colour + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(image), len(directory) + 16)
    return directory + entry + image


# --------------------------------------------------------------------------------------------------
# The small pictures: the toolbar button and the icon.

# Too few pixels for dithering: each face takes one tone whole, the first whose threshold its shade
# stays under. White is kept for the few faces that look straight at the light.
SMALL_TONES = [(0.34, VGA_NAVY), (0.62, VGA_TEAL), (0.9, VGA_AQUA), (math.inf, VGA_WHITE)]


def small_tone(shade):
    return next(index for threshold, index in SMALL_TONES if shade < threshold)


def small_vase(size):
    """Palette indices of the vase at toolbar size (None where the background shows), top-down."""
    image = render_vase(size, size, 1, 1, size - 2, size - 2)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            shade = image.intensity[y][x]
            if shade is None:
                row.append(None)
            elif is_silhouette_edge(image, x, y):
                row.append(VGA_BLACK)
            elif (x, y) in image.rim:
                row.append(VGA_AQUA)
            elif image.inside[y][x]:
                row.append(VGA_NAVY)
            elif is_section_line(image, x, y):
                row.append(VGA_TEAL if small_tone(shade) in (VGA_AQUA, VGA_WHITE) else VGA_NAVY)
            else:
                row.append(small_tone(shade))
        rows.append(row)
    return rows


def toolbar_bitmap():
    # A toolbar button shows the button face around its picture.
    rows = [[VGA_SILVER if index is None else index for index in row] for row in small_vase(34)]
    return bitmap_file(rows, VGA_PALETTE, 16)


def main_icon():
    vase = small_vase(32)
    transparent = [[index is None for index in row] for row in vase]
    return icon_file([[VGA_BLACK if index is None else index for index in row] for row in vase], transparent)


# --------------------------------------------------------------------------------------------------
# The about picture: 300 x 140 pixels in exactly 7 colours.

ABOUT_WIDTH, ABOUT_HEIGHT = 300, 140
ABOUT_PALETTE = [
    (238, 241, 247),  # 0 background, light
    (204, 213, 230),  # 1 background, shaded
    (30, 42, 86),  # 2 ink: outlines and text
    (24, 92, 112),  # 3 vase, dark
    (44, 150, 162),  # 4 vase, middle
    (132, 212, 212),  # 5 vase, light
    (255, 255, 255),  # 6 highlight
]
BG_LIGHT, BG_SHADED, INK, VASE_DARK, VASE_MIDDLE, VASE_LIGHT, HIGHLIGHT = range(7)
VASE_TONES = [INK, VASE_DARK, VASE_MIDDLE, VASE_LIGHT, HIGHLIGHT]

NAME = "VELDAMO-RIX"
MAKER = "Studio PELMORA"


def about_picture():
    vase_box = (10, 10, 96, 120)  # left, top, width, height
    image = render_vase(ABOUT_WIDTH, ABOUT_HEIGHT, *vase_box)
    rows = []
    for y in range(ABOUT_HEIGHT):
        # Background: light at the top, shading down towards the bottom.
        fade = max(0.0, (y - 20) / (ABOUT_HEIGHT - 20)) * 0.9
        rows.append([BG_SHADED if dithered_level(fade, 2, x, y) else BG_LIGHT for x in range(ABOUT_WIDTH)])

    # The vase's shadow on the floor, an ellipse under its foot.
    shadow_x, shadow_y = vase_box[0] + vase_box[2] / 2 + 6, vase_box[1] + vase_box[3] - 3
    for y in range(ABOUT_HEIGHT):
        for x in range(ABOUT_WIDTH):
            if ((x - shadow_x) / 40.0) ** 2 + ((y - shadow_y) / 7.0) ** 2 <= 1.0:
                rows[y][x] = BG_SHADED

    for y in range(ABOUT_HEIGHT):
        for x in range(ABOUT_WIDTH):
            shade = image.intensity[y][x]
            if shade is None:
                continue
            if is_silhouette_edge(image, x, y):
                rows[y][x] = INK
            elif (x, y) in image.rim:
                rows[y][x] = VASE_LIGHT
            elif image.inside[y][x]:
                rows[y][x] = INK if dithered_level(shade * 2.2, 2, x, y) == 0 else VASE_DARK
            elif is_section_line(image, x, y):
                rows[y][x] = VASE_DARK if shade > 0.45 else INK
            else:
                rows[y][x] = VASE_TONES[dithered_level(shade * 0.93, len(VASE_TONES), x, y)]

    text_left = 116
    name_scale, name_gap = 3, 1
    name_top = 38
    maker_scale, maker_gap = 2, 2
    maker_top = name_top + GLYPH_HEIGHT * name_scale + 22
    name_width = text_width(NAME, name_scale, name_gap)
    maker_left = text_left + (name_width - text_width(MAKER, maker_scale, maker_gap)) // 2

    for x, y in text_pixels(NAME, text_left + 2, name_top + 2, name_scale, name_gap):
        rows[y][x] = BG_SHADED  # a soft drop shadow lifts the name off the background
    for x, y in text_pixels(NAME, text_left, name_top, name_scale, name_gap):
        rows[y][x] = INK
    # A rule in the vase's colour between the name and the maker.
    rule_y = name_top + GLYPH_HEIGHT * name_scale + 10
    for x in range(text_left, text_left + name_width):
        rows[rule_y][x] = VASE_MIDDLE
        rows[rule_y + 1][x] = VASE_DARK
    for x, y in text_pixels(MAKER, maker_left, maker_top, maker_scale, maker_gap):
        rows[y][x] = VASE_DARK

    return bitmap_file(rows, ABOUT_PALETTE, len(ABOUT_PALETTE))


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(output, exist_ok=True)
    for name, data in (("bitmap101.bmp", toolbar_bitmap()), ("mainicon.ico", main_icon()),
                       ("about.bmp", about_picture())):
        with open(os.path.join(output, name), "wb") as file:
            file.write(data)


if __name__ == "__main__":
    main()
