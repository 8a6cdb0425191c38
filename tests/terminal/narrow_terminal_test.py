#!/usr/bin/python3
"""zel-update on terminals 40, 80 and 132 columns wide, as a person sees it: tmux runs a
shell, the test types at it (send-keys) and reads its screen (capture-pane), against the
simulated units in the private network. At each width: `probe` lists both units with
nothing cut; `send` asks its question, which is answered at the prompt, redraws its
progress line in place on one row (no leftovers of earlier draws, no wrapped rows), and
ends with its outcome whole. The unit gets the whole payload each time.

usage: narrow_terminal_test.py LOCALE   (C.UTF-8: Japanese; C: English in plain ASCII)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from simulated_units import built_in_payload_sha256, start_unit, stored_payloads  # noqa: E402

WIDTHS = (40, 80, 132)
HEIGHT = 50

# What the person must see whole, in each language: (Japanese, English in ASCII).
WORDS = {
    "base": (r"10\.77\.0\.2 +親機 +Ver\.1\.20 +ztbr0", r"10\.77\.0\.2 +base unit +Ver\.1\.20 +ztbr0"),
    "child": (r"10\.77\.0\.3 +子機 +Ver\.1\.30 +ztbr0", r"10\.77\.0\.3 +child unit +Ver\.1\.30 +ztbr0"),
    "found": (r"10\.77\.0\.2: Ver\.1\.20 → Ver\.1\.30", r"10\.77\.0\.2: Ver\.1\.20 -> Ver\.1\.30"),
    "question": (r"アップデートしますか？ \[y/N\]", r"Update\? \[y/N\]"),
    "progress": (r"/32 ブロック", r"/32 blocks"),
    "done": (r"アップデートを完了しました。", r"The update is complete\."),
    "amounts": (r"640/640 KiB", r"640/640 KiB"),
}


class Terminal:
    """A shell in a tmux window of one size, with its own server."""

    def __init__(self, work: Path, width: int, env: dict):
        self.socket = str(work / ("tmux-%d" % width))
        # tmux itself reads and writes UTF-8; the shell gets the locale under test.
        tmux_env = dict(os.environ, LANG="C.UTF-8", LC_ALL="")
        self.tmux_env = tmux_env
        pane_env = []
        for name, value in env.items():
            pane_env += ["-e", "%s=%s" % (name, value)]
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y", str(HEIGHT),
                  *pane_env, "bash --norc --noprofile")
        self.tmux("set-option", "-g", "history-limit", "5000")
        self.type("PS1='$ '; clear")
        self.wait_for(lambda screen: screen.strip() == "$", "the shell's prompt")

    def tmux(self, *arguments) -> str:
        return subprocess.run(["tmux", "-S", self.socket, *arguments], check=True,
                              capture_output=True, text=True, env=self.tmux_env).stdout

    def type(self, line: str):
        self.tmux("send-keys", "-l", line)
        self.tmux("send-keys", "Enter")

    def screen(self, joined: bool = False) -> str:
        """Everything shown since the start, row by row, or with wrapped rows joined."""
        return self.tmux("capture-pane", "-p", "-S", "-", *(["-J"] if joined else []))

    def wait_for(self, condition, what: str, seconds: float = 20):
        deadline = time.monotonic() + seconds
        while True:
            screen = self.screen(joined=True)
            found = condition(screen)
            if found:
                return found
            if time.monotonic() > deadline:
                raise AssertionError("waited in vain for %s; the screen:\n%s" % (what, screen))
            time.sleep(0.05)

    def run(self, command: str, answer=None) -> int:
        """Types `command`; answers its question with `answer` = (prompt pattern, keys);
        returns its status, which the shell prints after it."""
        before = len(re.findall(r"\[status \d+\]", self.screen(joined=True)))
        self.type(command + '; echo "[status $?]"')
        if answer is not None:
            prompt, keys = answer
            self.wait_for(lambda screen: re.search(prompt + r"$", screen.rstrip()),
                          "the question")
            self.type(keys)
        statuses = self.wait_for(
            lambda screen: re.findall(r"\[status (\d+)\]", screen)[before:], command)
        return int(statuses[0])

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True,
                       env=self.tmux_env)


def check_width(terminal: Terminal, width: int, words: dict, ascii_only: bool):
    def whole(key: str, screen: str):
        assert re.search(r"^%s *$" % words[key], screen, re.M), \
            "%d columns: %r is not on a line of its own:\n%s" % (width, key, screen)

    status = terminal.run("$ZEL_UPDATE probe --timeout 1")
    assert status == 0, "%d columns: probe ended with %d" % (width, status)
    status = terminal.run("$ZEL_UPDATE send", answer=(words["question"], "y"))
    assert status == 0, "%d columns: send ended with %d" % (width, status)

    joined = terminal.screen(joined=True)
    rows = terminal.screen(joined=False)
    for key in ("base", "child", "found", "done"):
        whole(key, joined)
    # One progress line, drawn over and over in one row: every earlier draw is gone and
    # none of it wrapped.
    progress_rows = [row for row in rows.splitlines() if re.search(words["progress"], row)]
    progress_lines = [line for line in joined.splitlines() if re.search(words["progress"], line)]
    assert len(progress_rows) == 1 and progress_rows == progress_lines, \
        "%d columns: the progress line is not one row:\n%s" % (width, rows)
    assert re.search(r"\b32/32\b", progress_rows[0]), progress_rows[0]
    assert len(progress_rows[0].rstrip()) < width, progress_rows[0]
    if width >= 80:
        assert re.search(words["amounts"], progress_rows[0]), \
            "%d columns: the amounts are left out: %r" % (width, progress_rows[0])
    # The outcome comes right under the finished line.
    lines = joined.splitlines()
    at = lines.index(progress_lines[0])
    assert re.fullmatch(words["done"] + " *", lines[at + 1]), lines[at:at + 2]
    if ascii_only:
        foreign = sorted({c for c in joined if ord(c) > 127})
        assert not foreign, "%d columns: not ASCII: %r\n%s" % (width, foreign, joined)


def main() -> int:
    if len(sys.argv) != 2 or sys.argv[1] not in ("C.UTF-8", "C"):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    locale = sys.argv[1]
    ascii_only = locale == "C"
    words = {key: pair[1 if ascii_only else 0] for key, pair in WORDS.items()}
    work = Path(tempfile.mkdtemp(prefix="zel-terminal."))
    runtime = work / "runtime"
    runtime.mkdir(mode=0o700)
    processes = []
    terminal = None
    try:
        base, log = start_unit(work, "A", "--unit-version=0x0120", "--http-script=*:delay=20")
        child, _ = start_unit(work, "B", "--unit-type=0x81", "--no-http")
        processes += [base, child]
        env = {"LANG": locale, "LANGUAGE": "", "LC_ALL": "", "LC_MESSAGES": "", "LC_CTYPE": "",
               "XDG_RUNTIME_DIR": str(runtime), "ZEL_UPDATE": os.environ["ZEL_UPDATE"]}
        for width in WIDTHS:
            terminal = Terminal(work, width, env)
            check_width(terminal, width, words, ascii_only)
            terminal.close()
            terminal = None
        payloads = stored_payloads(log)
        assert payloads == [built_in_payload_sha256()] * len(WIDTHS), "the unit stored: %r" % payloads
    except AssertionError as failure:
        print("FAILED (%s): %s" % (locale, failure), file=sys.stderr)
        return 1
    finally:
        if terminal is not None:
            terminal.close()
        for process in processes:
            process.kill()
            process.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("%s: probe and send read whole at %s columns" % (locale, ", ".join(map(str, WIDTHS))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
