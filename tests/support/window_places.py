"""Where a program's windows lie on the screen, as the display server has placed them, for
a test that runs inside tests/support/desktop-session: on Wayland from weston's scene graph
(weston-debug, the compositor running with its debug protocol), where only the compositor
knows; on X from the X server (xdotool), which also tells which window each is a dialog of
(its WM_TRANSIENT_FOR, xprop).
"""

import os
import re
import subprocess
from dataclasses import dataclass
from typing import List, Optional, Tuple

WAYLAND = os.environ.get("QT_QPA_PLATFORM") == "wayland"

# A rectangle as left, top, right, bottom; right and bottom are outside it.
Rect = Tuple[int, int, int, int]

_NUMBER = r"(-?\d+(?:\.\d+)?)"
_SPAN = r"\(%s, %s\) -> \(%s, %s\)" % (_NUMBER, _NUMBER, _NUMBER, _NUMBER)


@dataclass
class Placed:
    """One window the display server shows: its title and its place on the screen; on X
    also the title of the window it is a dialog of (None for a window of its own)."""
    title: str
    rect: Rect
    dialog_of: Optional[str] = None

    def inside(self, area: Rect) -> bool:
        left, top, right, bottom = self.rect
        return (left >= area[0] and top >= area[1] and right <= area[2]
                and bottom <= area[3])

    def __str__(self):
        return "%r at (%d, %d) -> (%d, %d)" % ((self.title,) + self.rect)


def _rect(numbers) -> Rect:
    return tuple(int(float(n)) for n in numbers)


def _scene_graph() -> str:
    done = subprocess.run(["weston-debug", "scene-graph"], capture_output=True, text=True,
                          timeout=10, check=True)
    return done.stdout


def _wayland(pid: int) -> Tuple[Rect, List[Placed]]:
    graph = _scene_graph()
    outputs = [_rect(m.groups()) for m in
               re.finditer(r"^Output \d+ .*:\n\s+position: " + _SPAN, graph, re.M)]
    assert len(outputs) == 1, "not one output in weston's scene graph:\n" + graph
    area = list(outputs[0])
    windows = []
    view = re.compile(r"View \d+ \(role (\S+), PID (\d+), surface ID \d+, (.*), 0x[0-9a-f]+\):\n"
                      r"\s+position: " + _SPAN)
    for found in view.finditer(graph):
        role, owner, label = found.group(1), int(found.group(2)), found.group(3)
        rect = _rect(found.groups()[3:])
        if label.startswith("panel for output"):
            # The desktop shell's panel keeps its strip of the screen for itself.
            if rect[1] <= area[1] and rect[0] <= area[0] and rect[2] >= area[2]:
                area[1] = max(area[1], rect[3])
            elif rect[3] >= area[3] and rect[0] <= area[0] and rect[2] >= area[2]:
                area[3] = min(area[3], rect[1])
        elif role == "xdg_toplevel" and owner == pid:
            title = re.fullmatch(r"top-level window '(.*)' of \S+", label, re.S)
            windows.append(Placed(title.group(1) if title else label, rect))
    return tuple(area), windows


def _x11(pid: int) -> Tuple[Rect, List[Placed]]:
    def xdotool(*args) -> str:
        return subprocess.run(["xdotool", *args], capture_output=True, text=True,
                              timeout=10).stdout
    def transient_for(window: str) -> Optional[int]:
        said = subprocess.run(["xprop", "-id", window, "WM_TRANSIENT_FOR"], capture_output=True,
                              text=True, timeout=10).stdout
        found = re.search(r"window id # (0x[0-9a-f]+)", said)
        return int(found.group(1), 16) if found else None
    width, height = map(int, xdotool("getdisplaygeometry").split())
    windows, titles, owners = [], {}, {}
    for window in xdotool("search", "--onlyvisible", "--pid", str(pid)).split():
        shell = dict(line.split("=", 1) for line in
                     xdotool("getwindowgeometry", "--shell", window).splitlines() if "=" in line)
        if not {"X", "Y", "WIDTH", "HEIGHT"} <= shell.keys():
            continue  # gone meanwhile
        left, top = int(shell["X"]), int(shell["Y"])
        titles[int(window)] = xdotool("getwindowname", window).rstrip("\n")
        owners[int(window)] = transient_for(window)
        windows.append(Placed(titles[int(window)],
                              (left, top, left + int(shell["WIDTH"]), top + int(shell["HEIGHT"]))))
    for placed, window in zip(windows, titles):
        owner = owners[window]
        placed.dialog_of = None if owner is None else titles.get(owner, "window 0x%x" % owner)
    return (0, 0, width, height), windows


def screen_and_windows(pid: int) -> Tuple[Rect, List[Placed]]:
    """The part of the screen that windows may take (on Wayland, less the desktop shell's
    panel), and every window of process `pid` that the display server shows."""
    return _wayland(pid) if WAYLAND else _x11(pid)
