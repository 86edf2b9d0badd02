#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_text, fuzz_fill, fuzz_viewer, fuzz_images and fuzz_fonts into fuzz/seeds/<target>/.

The byte layouts of fuzz_text, fuzz_fill and fuzz_fonts are described in
fuzz/text_case.h, fuzz/fill_case.h and fuzz/font_case.h; fuzz_viewer takes binary CGM files (big-endian).

    make_seeds.py [BUILD]

With a build directory, also the tiles of every compression among the
metafiles of fuzz_viewer and the streams of fuzz_images, whose T.4, T.6, JPEG
and PNG data come from the libraries' encoders, so BUILD/make-tile-seeds writes
them.
"""
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def u8(v):
    return struct.pack('<B', v & 0xFF)


def i16(v):
    return struct.pack('<h', v)


def u16(v):
    return struct.pack('<H', v & 0xFFFF)


def i32(v):
    return struct.pack('<i', v)


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


FIXED_ONE = 65536
DEFAULT_WINDOW = (-16383, -16383, 16384, 16384)


def text_head(flags, window=DEFAULT_WINDOW, clip=None, font=(2, 0, 100, 10), height=240,
              up=(0, 100), base=(100, 0), align=(0, 0), continuous=(0, 0),
              expansion=FIXED_ONE, spacing=0, at=(0, 0), box=(0, 0), path=0, restricted_type=0,
              encoding=0):
    b = u8(flags) + b''.join(i16(v) for v in window)
    if clip is not None:
        b += b''.join(u16(v) for v in clip)
    b += i16(font[0]) + u8(font[1]) + i16(font[2]) + i16(font[3])
    b += i16(height) + i16(up[0]) + i16(up[1]) + i16(base[0]) + i16(base[1])
    b += u8(align[0]) + u8(align[1]) + i32(continuous[0]) + i32(continuous[1])
    b += i32(expansion) + i32(spacing) + u8(path | (restricted_type << 2) | (encoding << 5))
    b += i16(at[0]) + i16(at[1]) + i16(box[0]) + i16(box[1])
    return b


def raw_run(text, font=0, height=240, expansion=FIXED_ONE, spacing=6553, colour=15,
            thickness=1):
    return (i16(font) + i16(height) + i32(expansion) + i32(spacing) + u8(colour) +
            u8(thickness) + u8(len(text)) + text)


def element(text, final, last, height=None, font=None, expansion=None, spacing=None,
            width=None, colour=7):
    changes = colour << 5
    b = b''
    if height is not None:
        changes |= 1
        b += i16(height)
    if font is not None:
        changes |= 2
        b += u8(font)
    if expansion is not None:
        changes |= 4
        b += i32(expansion)
    if spacing is not None:
        changes |= 8
        b += i32(spacing)
    if width is not None:
        changes |= 16
        b += i16(width)
    b = u8(changes) + b
    if not last:
        b += u8(final)
    return b + u8(len(text)) + text


def text_seeds():
    write('fuzz_text', 'plain-trip', text_head(0, at=(-4000, 0)) + u8(0) + raw_run(b'Hello, World'))
    write('fuzz_text', 'elements-centred',
          text_head(1, align=(2, 3)) + u8(2) + u8(2) +
          element(b'Caf\xe9 ', 0, False, font=0) +
          element(b'na\xefve ', 0, False, font=1, height=400) +
          element(b'\xfcber', 1, True, font=2, expansion=2 * FIXED_ONE))
    write('fuzz_text', 'restricted-rotated-clipped',
          text_head(2 | 8, clip=(100, 500, 80, 400), up=(-100, 100), base=(100, 100),
                    align=(3, 5), box=(3000, 300), height=900) +
          u8(1) + raw_run(b'Box', font=1, height=900) + raw_run(b'ed!', font=2, height=500))
    write('fuzz_text', 'skewed-mirrored-ega',
          text_head(4, window=(0, 0, 1000, 700), up=(100, -50), base=(-100, 0), align=(4, 6),
                    continuous=(FIXED_ONE // 2, FIXED_ONE // 3), at=(500, 350), height=60) +
          u8(1) + raw_run(b'Skew', font=0, height=60, expansion=-FIXED_ONE) +
          raw_run(b'\x01\x1f \x7f\xff', font=-3, height=-60, spacing=-20000))
    write('fuzz_text', 'restricted-elements',
          text_head(1 | 8, box=(-2000, 150), height=300, align=(1, 1)) + u8(0) + u8(3) +
          element(b'first', 1, False) + element(b'second ', 0, False, width=50) +
          element(b'third', 1, True, spacing=-FIXED_ONE // 4))
    # Text paths, restricted text types and ISO 10646 strings.
    for path in range(1, 4):
        write('fuzz_text', 'path-%d' % path,
              text_head(8, align=(path, 6 - path), box=(400, 2000), path=path, restricted_type=path + 1) +
              u8(1) + raw_run(b'Up and down', font=path - 1) + raw_run(b'!', font=2))
    write('fuzz_text', 'utf16-elements',
          text_head(1 | 8, box=(3000, 200), restricted_type=6, encoding=2) + u8(0) + u8(2) +
          element(b'\x03\xa9\x04\x16\x30\x42\xd8\x3d', 0, False) + element(b'\x00A\x4e\x01\x00', 1, True))
    write('fuzz_text', 'utf8-down',
          text_head(0, path=3, encoding=1) + u8(0) +
          raw_run(b'\xce\xb1\xe6\x97\xa5\xff\xe4\xb8'))


def fill_seed(flags, points, interior=0, hatch=0, transparency=1, fill_row=14, fore_back=0x0E,
              level=5, aux=4, rotation=0, window=(0, 0, 0, 0), small_pool=0, walk=(0, 0),
              point_bytes=None):
    b = u8(flags) + u8(interior) + u8(hatch) + u8(transparency) + u8(fill_row) + u8(fore_back)
    b += u8(level) + u8(aux) + u8(rotation)
    left, right, top, bottom = window
    b += u16(left) + u16(right) + u16(top) + u16(bottom) + u8(small_pool)
    b += u16(len(points)) + u16(walk[0]) + u16(walk[1])
    if point_bytes is not None:
        return b + point_bytes
    for x, y in points:
        b += u16(x) + u16(y)
    return b


def fill_seeds():
    # Solid square on the whole screen.
    write('fuzz_fill', 'square', fill_seed(8, [(10, 10), (20, 10), (20, 20), (10, 20)]))
    # A bow tie, hatched with an opaque background, in a clip window.
    write('fuzz_fill', 'bowtie-hatch',
          fill_seed(0, [(0, 0), (150, 120), (150, 0), (0, 120)], interior=1, hatch=5,
                    transparency=0, window=(100, 300, 50, 250)))
    # A pentagram in a dither row, EGA dither mode.
    star = [(100, 0), (160, 190), (0, 70), (200, 70), (40, 190)]
    write('fuzz_fill', 'star-dither',
          fill_seed(8 | 64 | 128, star, fill_row=40, fore_back=0x3C, level=3, rotation=3))
    # Shapes far beyond the window, any 16-bit values.
    big = [(-30000, -20000), (30000, -100), (200, 32000), (-500, 300)]
    write('fuzz_fill', 'huge-clipped', fill_seed(2, big, interior=2, window=(40, 600, 30, 400)))
    # Around a small window with a pool of a few nodes.
    around = [(-60, -10), (90, 5), (70, 110), (-20, 60), (30, 30)]
    write('fuzz_fill', 'around-small-pool',
          fill_seed(3 | 0x30, around, interior=1, hatch=2, window=(200, 260, 100, 160),
                    small_pool=5))
    # A walk of small steps on the EGA screen.
    steps = bytes([5, 3, 250, 7, 9, 252, 3, 3, 240, 20, 17, 1, 255, 255, 8, 230] * 8)
    write('fuzz_fill', 'walk-ega',
          fill_seed(1 | 4 | 8, [(0, 0)] * (len(steps) // 2), walk=(320, 170), point_bytes=steps))


def be16(v):
    return struct.pack('>h', v)


def be32(v):
    return struct.pack('>i', v)


def bu16(v):
    return struct.pack('>H', v & 0xFFFF)


def cgm_element(cls, eid, params=b''):
    """One element of the binary encoding, short or long form, padded to even."""
    n = len(params)
    if n <= 30:
        head = bu16((cls << 12) | (eid << 5) | n)
    else:
        head = bu16((cls << 12) | (eid << 5) | 31) + bu16(n)
    return head + params + (b'\0' if n % 2 else b'')


def cgm_string(text):
    return u8(len(text)) + text


def cgm_picture(descriptor, body):
    """A metafile of one picture, VDC 0..639 x 0..479, with two colours defined."""
    data = cgm_element(0, 1, cgm_string(b'F')) + cgm_element(1, 1, be16(3))
    data += cgm_element(0, 3, cgm_string(b'P')) + cgm_element(2, 6, be16(0) + be16(0) + be16(639) + be16(479))
    data += descriptor + cgm_element(0, 4)
    data += cgm_element(5, 34, u8(2) + bytes([255, 0, 0, 0, 0, 255]))
    return data + body + cgm_element(0, 5) + cgm_element(0, 2)


def rectangle(x1, y1, x2, y2):
    return cgm_element(4, 11, be16(x1) + be16(y1) + be16(x2) + be16(y2))


def viewer_seeds():
    # PATTERN TABLE, PATTERN SIZE, FILL REFERENCE POINT, a pattern interior.
    pattern = cgm_element(5, 32, be16(1) + be16(2) + be16(2) + be16(8) + bytes([1, 2, 2, 1]))
    pattern += cgm_element(5, 33, be16(0) + be16(20) + be16(20) + be16(0))
    pattern += cgm_element(5, 31, be16(100) + be16(150))
    pattern += cgm_element(5, 22, be16(2)) + cgm_element(5, 25, be16(1))
    write('fuzz_viewer', 'pattern-table', cgm_picture(b'', pattern + rectangle(100, 100, 200, 200)))
    # LINE AND EDGE TYPE DEFINITION with continuation and initial offset.
    lines = cgm_element(5, 2, be16(-1)) + cgm_element(5, 39, be16(3)) + cgm_element(5, 40, be32(0x8000))
    lines += cgm_element(4, 1, be16(0) + be16(100) + be16(200) + be16(100) + be16(200) + be16(300))
    lines += cgm_element(5, 27, be16(-1)) + cgm_element(5, 30, be16(1)) + rectangle(300, 100, 400, 200)
    definition = cgm_element(2, 3, be16(0)) + cgm_element(2, 17, be16(-1) + be16(40) + be16(3) + be16(1) + be16(0) + be16(2))
    write('fuzz_viewer', 'line-type-definition', cgm_picture(definition, lines))
    # INTERPOLATED INTERIOR, parallel and elliptical.
    ramp = cgm_element(5, 31, be16(100) + be16(100))
    ramp += cgm_element(5, 43, be16(1) + be16(200) + be16(0) + be16(1) + be32(0x10000) + bytes([2, 3]))
    ramp += cgm_element(5, 22, be16(6)) + rectangle(100, 100, 300, 140)
    ramp += cgm_element(5, 43, be16(2) + be16(50) + be16(0) + be16(0) + be16(30) + be16(2) + be32(0x8000)
                        + be32(0x10000) + bytes([2, 1, 3, 0]))
    ramp += rectangle(50, 50, 150, 150)
    write('fuzz_viewer', 'interpolated-interior', cgm_picture(b'', ramp))
    # The alpha transparency escape (a real of a half), over a filled
    # rectangle, a ramp and a wide outline.
    alpha = cgm_element(5, 22, be16(1)) + rectangle(50, 50, 250, 250)
    alpha += cgm_element(6, 1, be16(45) + cgm_string(be16(12) + be16(1) + be32(0x8000)))
    alpha += cgm_element(5, 3, be32(0x50000)) + cgm_element(4, 1, be16(10) + be16(10) + be16(300) + be16(300)
                                                             + be16(10) + be16(300))
    alpha += ramp
    write('fuzz_viewer', 'alpha-transparency', cgm_picture(b'', alpha))
    # Application structures, visible and not, and a protection region.
    aps = cgm_element(0, 21, cgm_string(b'a') + cgm_string(b'grobject') + be16(0))
    aps += cgm_element(9, 1, cgm_string(b'visibility') + cgm_string(be16(5) + be16(1) + be16(0)))
    aps += cgm_element(0, 22) + rectangle(10, 10, 50, 50)
    aps += cgm_element(0, 21, cgm_string(b'b') + cgm_string(b'grobject') + be16(0))
    aps += cgm_element(9, 1, cgm_string(b'visibility') + cgm_string(be16(5) + be16(1) + be16(1)))
    aps += cgm_element(0, 22) + rectangle(60, 10, 90, 50) + cgm_element(0, 23) + cgm_element(0, 23)
    aps += cgm_element(0, 13, be16(1)) + rectangle(100, 100, 300, 300) + cgm_element(0, 14)
    aps += cgm_element(3, 17, be16(1) + be16(2)) + cgm_element(5, 22, be16(1)) + rectangle(0, 0, 639, 479)
    write('fuzz_viewer', 'structures-and-regions', cgm_picture(b'', aps))
    # A character set list of a byte set and UTF-16, switched inside a text
    # along a vertical path, restricted by a type.
    sets = cgm_element(1, 14, be16(0) + cgm_string(b'B') + be16(4) + cgm_string(b'%/L'))
    texts = cgm_element(5, 17, be16(2)) + cgm_element(5, 42, be16(3))
    texts += cgm_element(4, 5, be16(300) + be16(40) + be16(100) + be16(100) + be16(0) + cgm_string(b''))
    texts += cgm_element(5, 19, be16(2)) + cgm_element(4, 6, be16(0) + cgm_string(b'\x03\xa9\x00A\xd8'))
    texts += cgm_element(5, 19, be16(1)) + cgm_element(4, 6, be16(1) + cgm_string(b'B\x00C'))
    write('fuzz_viewer', 'text-paths-and-utf16', cgm_picture(sets, texts))


def tile_seeds(build):
    folder = os.path.join(HERE, 'fuzz_viewer')
    os.makedirs(folder, exist_ok=True)
    subprocess.run([os.path.join(build, 'make-tile-seeds'), folder], check=True)
    folder = os.path.join(HERE, 'fuzz_images')
    os.makedirs(folder, exist_ok=True)
    subprocess.run([os.path.join(build, 'make-tile-seeds'), '--images', folder], check=True)


# --- fuzz_viewer: small metafiles of curves and closed figures -------------

def points(pts):
    return b''.join(be16(x) + be16(y) for x, y in pts)


def real(v):
    fixed = int(round(v * 65536))
    return struct.pack('>hH', fixed >> 16, fixed & 0xFFFF)


def metafile(body):
    """A metafile of one picture with extent 0..1000 around the body."""
    head = (cgm_element(0, 1, b'\x01A') + cgm_element(1, 1, be16(4)) +
            cgm_element(0, 3, b'\x01P') + cgm_element(2, 6, points([(0, 0), (1000, 1000)])) +
            cgm_element(0, 4))
    return head + body + cgm_element(0, 5) + cgm_element(0, 2)


def spline(eid, order, pts, knots, start, end, weights=None):
    b = be16(order) + be16(len(pts)) + points(pts) + b''.join(real(k) for k in knots)
    b += real(start) + real(end)
    if weights is not None:
        b += b''.join(real(w) for w in weights)
    return cgm_element(4, eid, b)


def curve_seeds():
    solid_edges = (cgm_element(5, 22, be16(1)) + cgm_element(5, 23, b'\x02') +
                   cgm_element(5, 30, be16(1)) + cgm_element(5, 27, be16(2)))
    begin_figure, end_figure, new_region = cgm_element(0, 8), cgm_element(0, 9), cgm_element(3, 10)
    loop = [(100, 500), (100, 100), (400, 100), (400, 500)]
    curves = (cgm_element(4, 26, be16(2) + points([(100, 100), (300, 900), (600, 900), (800, 100),
                                                   (900, -200), (950, 600)])) +
              cgm_element(4, 26, be16(1) + points(loop + [(10, 10), (20, 30)])) +
              spline(24, 4, [(100, 100), (200, 800), (500, 100), (700, 900), (900, 200)],
                     [0, 0, 0, 0, 1, 2, 2, 2, 2], 0, 2) +
              spline(25, 3, [(800, 500), (800, 800), (500, 800)], [0, 0, 0, 1, 1, 1], 0, 1,
                     [1, 0.7071, 1]) +
              cgm_element(4, 20, points([(500, 500), (0, 100), (100, 0)]) + be16(200)) +
              cgm_element(4, 22, points([(500, 500), (600, 500), (500, 400), (100, 50), (100, -50)])) +
              cgm_element(4, 23, points([(500, 0), (200, 400), (800, 400)])))
    write('fuzz_viewer', 'curves.cgm', metafile(cgm_element(5, 2, be16(2)) + curves))
    figure = (solid_edges + begin_figure +
              cgm_element(4, 1, points([(50, 50), (950, 50), (950, 950)])) +
              cgm_element(4, 21) +
              cgm_element(4, 26, be16(2) + points([(950, 950), (500, 1200), (200, 900), (50, 50)])) +
              new_region + cgm_element(4, 7, points([(300, 300), (700, 300), (500, 700)])) +
              cgm_element(4, 11, points([(600, 600), (800, 800)])) +
              cgm_element(4, 12, points([(250, 700)]) + be16(100)) +
              cgm_element(4, 16, points([(700, 200), (1, 0), (0, 1)]) + be16(100) + be16(0)) +
              cgm_element(4, 8, b''.join(be16(x) + be16(y) + be16(f) for x, y, f in
                                         [(100, 600, 1), (200, 600, 0), (150, 700, 3)])) +
              end_figure)
    write('fuzz_viewer', 'figure.cgm', metafile(figure))
    # A figure left open, a figure inside it, and stray figure ends.
    open_figure = (end_figure + new_region + cgm_element(4, 21) + solid_edges + begin_figure +
                   cgm_element(4, 1, points(loop)) + begin_figure +
                   spline(24, 2, [(500, 500), (900, 900)], [0, 0, 1, 1], 0, 1))
    write('fuzz_viewer', 'figure-open.cgm', metafile(open_figure))


def font_seed(name, codes, flags=1, second=b'', transform=(256, 0, 0, -256, 0, 0), tolerance=4):
    name = name.encode('utf-8') if isinstance(name, str) else name
    out = u8(len(name)) + name + u8(flags | (2 if second else 0))
    if second:
        out += second.ljust(len(name), b' ')[:len(name)]
    out += b''.join(i16(v) for v in transform) + u8(tolerance)
    return out + b''.join(struct.pack('<I', c) for c in codes)


def font_seeds():
    write('fuzz_fonts', 'helvetica-bold', font_seed('Helvetica-Bold', [ord(c) for c in 'Hamburg'] + [0x4E2D]))
    write('fuzz_fonts', 'symbol-bytes', font_seed('Symbol', [0x61, 0x57, 0xE6, 0x01, 0x03B1, 0x2126]))
    write('fuzz_fonts', 'dingbats', font_seed('ZapfDingbats', [0x21, 0x80, 0xFE, 0x2701], second=b'Times-Roman'))
    write('fuzz_fonts', 'xlfd', font_seed('-adobe-courier-bold-o-normal--12-120-75-75-m-70-iso8859-1',
                                          [0x41, 0x10D0, 0xD800, 0x110000], transform=(3, 2, -2, 3, 100, 100)))
    write('fuzz_fonts', 'utf16-name', font_seed(b'\0A\0r\0i\0a\0l\0 \0B\0o\0l\0d', [0x41, 0xE9], flags=0))
    write('fuzz_fonts', 'hershey', font_seed('HERSHEY:CARTOGRAPHIC_GREEK', [0x61, 0x62], tolerance=0))
    # Laid out and drawn as text (flag 4): path right, centred; path up,
    # restricted, in Symbol.
    write('fuzz_fonts', 'outline-text', font_seed('Times-Roman', [ord(c) for c in 'Quarterly'] + [0x4E2D],
                                                  flags=1 | 4 | 2 << 5, transform=(600, 0, 1000, 1000, 0, 0)))
    write('fuzz_fonts', 'outline-text-up', font_seed('Symbol', [0x61, 0x62, 0x03B3, 0x0A],
                                                     flags=4 | 2 << 3 | 3 << 5, transform=(400, 300, 1000, 1000, 200, 301)))


if __name__ == '__main__':
    text_seeds()
    font_seeds()
    fill_seeds()
    viewer_seeds()
    curve_seeds()
    if len(sys.argv) > 1:
        tile_seeds(sys.argv[1])
