"""A picture of the screen as a compositor's screenshooter saves it (a PNG of 8-bit RGB or
RGBA, not interlaced), read with nothing but the standard library, and what a person sees
in it: whether a window's caption shows its title whole.
"""

import struct
import zlib
from pathlib import Path
from typing import List, Optional, Tuple

Pixel = Tuple[int, int, int]


class Picture:
    """The pixels of a PNG file, row by row."""

    def __init__(self, path: Path):
        data = Path(path).read_bytes()
        assert data[:8] == b"\x89PNG\r\n\x1a\n", "%s is no PNG" % path
        at, chunks, header = 8, [], None
        while at < len(data):
            length, kind = struct.unpack(">I4s", data[at:at + 8])
            body = data[at + 8:at + 8 + length]
            at += 12 + length
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", body)
            elif kind == b"IDAT":
                chunks.append(body)
        width, height, depth, colour, _, _, interlace = header
        assert depth == 8 and colour in (2, 6) and interlace == 0, \
            "%s: only 8-bit RGB or RGBA, not interlaced" % path
        self.width, self.height = width, height
        self._step = 3 if colour == 2 else 4
        self._rows = self._unfilter(zlib.decompress(b"".join(chunks)))

    def _unfilter(self, raw: bytes) -> List[bytearray]:
        step, stride = self._step, self.width * self._step
        rows, above = [], bytearray(stride)
        for y in range(self.height):
            kind = raw[y * (stride + 1)]
            row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
            for x in range(stride):
                left = row[x - step] if x >= step else 0
                up, corner = above[x], above[x - step] if x >= step else 0
                if kind == 1:
                    row[x] = (row[x] + left) & 0xFF
                elif kind == 2:
                    row[x] = (row[x] + up) & 0xFF
                elif kind == 3:
                    row[x] = (row[x] + (left + up) // 2) & 0xFF
                elif kind == 4:
                    guess = left + up - corner
                    near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                               (abs(guess - corner), 2, corner))
                    row[x] = (row[x] + near[2]) & 0xFF
            rows.append(row)
            above = row
        return rows

    def pixel(self, x: int, y: int) -> Pixel:
        at = x * self._step
        return tuple(self._rows[y][at:at + 3])


# Qt's own Wayland caption (its "bradient" decoration, drawn by the program on its own
# surface): 30 pixels high, the icon on the left up to x = 35, the three buttons on the
# right from 77 pixels before the edge; the title is centred over the whole width and cut
# where it would reach either.
CAPTION_HEIGHT = 30
TITLE_LEFT = 35
TITLE_RIGHT_ROOM = 77


def caption_strip(rect):
    """The caption of the window at `rect` (left, top, right, bottom on the screen)."""
    return (rect[0], rect[1], rect[2], rect[1] + CAPTION_HEIGHT)


def covers(upper, area) -> bool:
    """Whether the rectangle `upper` hides any of `area`."""
    return upper[0] < area[2] and area[0] < upper[2] and upper[1] < area[3] and area[1] < upper[3]


def title_ink(picture: Picture, rect) -> Optional[Tuple[int, int]]:
    """The leftmost and rightmost column, counted from the window's left edge, in which
    the caption of the window at `rect` (left, top, right, bottom on the screen) shows
    ink of its title between the icon and the buttons; None when there is none."""
    left, top, right, _ = rect
    background = picture.pixel(left + TITLE_LEFT, top + 2)
    columns = []
    for x in range(left + TITLE_LEFT, right - TITLE_RIGHT_ROOM):
        for y in range(top + 3, top + CAPTION_HEIGHT - 3):
            if sum(abs(a - b) for a, b in zip(picture.pixel(x, y), background)) > 90:
                columns.append(x - left)
                break
    return (columns[0], columns[-1]) if columns else None


def title_whole(picture: Picture, rect) -> Optional[str]:
    """None when the caption of the window at `rect` shows its title whole: its ink stays
    clear of the places where the caption cuts it; else what is wrong."""
    width = rect[2] - rect[0]
    ink = title_ink(picture, rect)
    if ink is None:
        return "no title in the caption"
    first, last = ink
    # A cut title runs to the cut, or stops a gap between two letters short of it; a
    # whole one, in a window sized for it, ends well before.
    if first <= TITLE_LEFT + 1 or last >= width - TITLE_RIGHT_ROOM - 6:
        return "the title runs into the caption's edge: ink from %d to %d of %d, cut at %d and %d" % (
            first, last, width, TITLE_LEFT, width - TITLE_RIGHT_ROOM)
    return None
