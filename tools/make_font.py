#!/usr/bin/env python3
"""Turn the Spleen console fonts into src/platform/model/font_tables.cpp.

Needs: Python 3 (standard library only) and the Debian package fonts-spleen,
which ships the console fonts read here:

    /usr/share/consolefonts/spleen-8x16.psfu.gz   (PSF1, 8x16)
    /usr/share/consolefonts/spleen-5x8.psfu.gz    (PSF2, 5x8)

The package version written into the output comes from dpkg-query; pass
--version to give it by hand on a machine without dpkg.

Usage (from the repository root):

    sudo apt-get install -y fonts-spleen
    python3 tools/make_font.py

The output implements src/platform/model/font.h: for each character 32..126
one byte per row, bit 7 the leftmost pixel; every other code gets a blank glyph.
The 5-wide glyphs are shifted right by two columns so they sit in columns 2..6
of an 8-column cell. Spleen leaves the fifth column of most 5x8 glyphs empty as
letter spacing, so their ink lands in columns 2..5, two blank columns each side.
"""

import argparse
import gzip
import os
import subprocess
import sys

FIRST = 32
LAST = 126
SHIFT_5X8 = 2  # 5x8 columns 0..4 become cell columns 2..6

PSF1_MAGIC = b"\x36\x04"
PSF1_MODE512 = 0x01
PSF1_MODEHASTAB = 0x02
PSF1_MODESEQ = 0x04
PSF2_MAGIC = b"\x72\xb5\x4a\x86"
PSF2_HAS_UNICODE_TABLE = 0x01


class FontError(Exception):
    pass


class PsfFont:
    """A console font: its size and one bytes object per glyph, plus code point -> glyph."""

    def __init__(self, width, height, row_bytes, glyphs, code_to_glyph):
        self.width = width
        self.height = height
        self.row_bytes = row_bytes
        self.glyphs = glyphs
        self.code_to_glyph = code_to_glyph

    def rows(self, code):
        """The glyph rows for a code point, each as an int with bit 7 of its first byte leftmost."""
        index = self.code_to_glyph.get(code)
        if index is None:
            # Without a Unicode table, glyph i is code i.
            if self.code_to_glyph or code >= len(self.glyphs):
                raise FontError(f"no glyph for U+{code:04X}")
            index = code
        glyph = self.glyphs[index]
        out = []
        for r in range(self.height):
            chunk = glyph[r * self.row_bytes:(r + 1) * self.row_bytes]
            out.append(int.from_bytes(chunk, "big"))
        return out


def parse_psf1(data):
    if len(data) < 4:
        raise FontError("PSF1 header cut short")
    mode, charsize = data[2], data[3]
    count = 512 if mode & PSF1_MODE512 else 256
    start = 4
    end = start + count * charsize
    if len(data) < end:
        raise FontError("PSF1 glyph data cut short")
    glyphs = [data[start + i * charsize:start + (i + 1) * charsize] for i in range(count)]
    table = {}
    if mode & (PSF1_MODEHASTAB | PSF1_MODESEQ):
        pos = end
        for index in range(count):
            in_sequence = False
            while True:
                if pos + 2 > len(data):
                    raise FontError("PSF1 Unicode table cut short")
                value = int.from_bytes(data[pos:pos + 2], "little")
                pos += 2
                if value == 0xFFFF:
                    break
                if value == 0xFFFE:
                    in_sequence = True  # the rest are combining sequences: not single code points
                elif not in_sequence:
                    table.setdefault(value, index)
    return PsfFont(8, charsize, 1, glyphs, table)


def parse_psf2(data):
    if len(data) < 32:
        raise FontError("PSF2 header cut short")
    fields = [int.from_bytes(data[4 * i:4 * i + 4], "little") for i in range(8)]
    _, _, header_size, flags, count, charsize, height, width = fields
    row_bytes = (width + 7) // 8
    if charsize != height * row_bytes:
        raise FontError(f"PSF2 glyph size {charsize} does not match {width}x{height}")
    end = header_size + count * charsize
    if len(data) < end:
        raise FontError("PSF2 glyph data cut short")
    glyphs = [data[header_size + i * charsize:header_size + (i + 1) * charsize]
              for i in range(count)]
    table = {}
    if flags & PSF2_HAS_UNICODE_TABLE:
        pos = end
        for index in range(count):
            stop = data.find(b"\xff", pos)
            if stop < 0:
                raise FontError("PSF2 Unicode table cut short")
            entry = data[pos:stop]
            pos = stop + 1
            singles = entry.split(b"\xfe", 1)[0]  # after 0xFE come combining sequences
            for ch in singles.decode("utf-8"):
                table.setdefault(ord(ch), index)
    return PsfFont(width, height, row_bytes, glyphs, table)


def load_psf(path):
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".gz"):
        data = gzip.decompress(data)
    if data.startswith(PSF2_MAGIC):
        return parse_psf2(data)
    if data.startswith(PSF1_MAGIC):
        return parse_psf1(data)
    raise FontError(f"{path}: not a PSF font")


def expect_size(font, path, width, height):
    if (font.width, font.height) != (width, height):
        raise FontError(f"{path}: expected {width}x{height}, found {font.width}x{font.height}")


def table_8x16(font):
    return [font.rows(c) for c in range(FIRST, LAST + 1)]


def table_8x8(font):
    cells = []
    keep = (0xFF << (8 - font.width)) & 0xFF  # the glyph's own columns
    for c in range(FIRST, LAST + 1):
        rows = font.rows(c)
        if any(r & ~keep for r in rows):
            raise FontError(f"5x8 glyph U+{c:04X} has pixels outside its {font.width} columns")
        cells.append([r >> SHIFT_5X8 for r in rows])
    return cells


def package_version():
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "fonts-spleen"],
                             check=True, capture_output=True, text=True)
    except (OSError, subprocess.CalledProcessError) as e:
        raise FontError(f"cannot ask dpkg for the fonts-spleen version ({e}); use --version")
    return out.stdout.strip()


def cpp_rows(name, cells):
    lines = [f"constexpr std::uint8_t {name}[kCount][{len(cells[0])}] = {{"]
    for code, rows in zip(range(FIRST, LAST + 1), cells):
        body = ", ".join(f"0x{r:02X}" for r in rows)
        label = "' '" if code == 32 else "'\\\\'" if code == 92 else f"'{chr(code)}'"
        lines.append(f"    {{{body}}},  // {code} {label}")
    lines.append("};")
    return "\n".join(lines)


def render(version, cells16, cells8):
    return f"""\
// Generated by tools/make_font.py from Debian's fonts-spleen {version}
// (spleen-8x16.psfu.gz and spleen-5x8.psfu.gz); do not edit by hand.
// Spleen is by Frederic Cambus, under BSD-2-Clause: see src/platform/model/FONT-LICENSE.
// To regenerate: apt-get install fonts-spleen, then python3 tools/make_font.py
// from the repository root.
//
// The 5x8 glyphs sit in columns 2..6 of the 8-column cells (shifted right by {SHIFT_5X8}).
// One glyph a row, as generated:
// clang-format off
#include "platform/model/font.h"

namespace vurn::font {{
namespace {{

constexpr unsigned kFirst = {FIRST};
constexpr unsigned kLast = {LAST};
constexpr unsigned kCount = kLast - kFirst + 1;

{cpp_rows("k8x16", cells16)}

{cpp_rows("k8x8", cells8)}

constexpr std::uint8_t kBlank[16] = {{}};

bool Printable(unsigned char c) {{ return c >= kFirst && c <= kLast; }}

}}  // namespace

std::span<const std::uint8_t, 16> Glyph8x16(unsigned char c) {{
  if (!Printable(c)) return std::span<const std::uint8_t, 16>(kBlank, 16);
  return std::span<const std::uint8_t, 16>(k8x16[c - kFirst], 16);
}}

std::span<const std::uint8_t, 8> Glyph8x8(unsigned char c) {{
  if (!Printable(c)) return std::span<const std::uint8_t, 8>(kBlank, 8);
  return std::span<const std::uint8_t, 8>(k8x8[c - kFirst], 8);
}}

}}  // namespace vurn::font
"""


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font-dir", default="/usr/share/consolefonts",
                        help="where spleen-8x16.psfu.gz and spleen-5x8.psfu.gz are")
    parser.add_argument("--version", help="fonts-spleen version to name (default: ask dpkg)")
    parser.add_argument("--output",
                        default=os.path.join(root, "src", "platform", "model", "font_tables.cpp"))
    args = parser.parse_args()

    try:
        path16 = os.path.join(args.font_dir, "spleen-8x16.psfu.gz")
        path8 = os.path.join(args.font_dir, "spleen-5x8.psfu.gz")
        font16 = load_psf(path16)
        font8 = load_psf(path8)
        expect_size(font16, path16, 8, 16)
        expect_size(font8, path8, 5, 8)
        version = args.version or package_version()
        text = render(version, table_8x16(font16), table_8x8(font8))
    except (OSError, FontError) as e:
        print(f"make_font.py: {e}", file=sys.stderr)
        return 1
    with open(args.output, "w", encoding="ascii") as f:
        f.write(text)
    print(f"wrote {args.output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
