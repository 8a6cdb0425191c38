#!/usr/bin/python3
"""zel-update on terminals 20, 40, 80 and 132 columns wide, as a person sees it: tmux runs
a shell, the test types at it (send-keys) and reads its screen (capture-pane), against the
simulated units in the private network. At each width:
- with no unit on the network, `probe` gives its advice (the firewall commands) wrapped at
  the terminal's width, between words: no word, number, address or command is cut, and
  no row is wrapped by the terminal;
- `probe` lists both units with nothing cut;
- `send` asks its question, which is answered at the prompt, redraws its progress line in
  place on one row (no leftovers of earlier draws, no wrapped rows), and ends with its
  outcome under it;
- an update that fails says why, wrapped as the advice is;
- `history` fits the width: each of its rows, header and attempts alike, none wrapped by
  the terminal, nothing of an attempt lost or cut;
- the terminal is resized while the unit holds back its answer to a block (SIGWINCH): the
  progress line is fitted to the new width at once, on one row, with nothing left of the
  line drawn before.
The unit gets the whole payload each time it is sent whole.

usage: narrow_terminal_test.py LOCALE   (C.UTF-8: Japanese; C: English in plain ASCII)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from simulated_units import built_in_payload_sha256, start_unit, stored_payloads  # noqa: E402

WIDTHS = (20, 40, 80, 132)
# The width each terminal is resized to during its last update: narrower, or wider.
RESIZED = {20: 80, 40: 20, 80: 40, 132: 20}
HEIGHT = 60

# What the person must see, in each language: (Japanese, English in ASCII). Patterns, but
# for the messages, which are the texts themselves.
WORDS = {
    "base": (r"10\.77\.0\.2 +親機 +Ver\.1\.20 +ztbr0", r"10\.77\.0\.2 +base unit +Ver\.1\.20 +ztbr0"),
    "child": (r"10\.77\.0\.3 +子機 +Ver\.1\.30 +ztbr0", r"10\.77\.0\.3 +child unit +Ver\.1\.30 +ztbr0"),
    "question": (r"アップデートしますか？ \[y/N\]", r"Update\? \[y/N\]"),
    "progress": (r"/32 ブロック", r"/32 blocks"),
    "amounts": (r"/640 KiB", r"/640 KiB"),
    "found": ("10.77.0.2: Ver.1.20 → Ver.1.30", "10.77.0.2: Ver.1.20 -> Ver.1.30"),
    "done": ("アップデートを完了しました。", "The update is complete."),
    "failed": ("zel-update: アップデートできませんでした。", "zel-update: The update failed."),
}
# What a row holds of a progress line, whole or in part: the bar, the amounts, the rate.
PROGRESS_PART = re.compile(r"[█░]|\[#|#\]|KiB|MiB|B/s|/32")
DATE = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d")


def is_wide(c: str) -> bool:
    return unicodedata.east_asian_width(c) in "WF"


def columns(text: str) -> int:
    return sum(2 if is_wide(c) else 1 for c in text)


def squashed(text: str) -> str:
    return "".join(text.split())


def shown_wrapped(rows: list, start: int, text: str, width: int) -> int:
    """Checks that rows[start:] begin with `text` wrapped within `width` columns: each of
    its lines on rows of their own, each row a part of it, a row ending only at a space or
    beside a wide character, and never "。" or "、" at a row's start. Returns the row after
    it."""
    at = start
    for line in text.split("\n"):
        rest = line
        while True:
            assert at < len(rows), "the rows end before %r" % rest
            row = rows[at]
            at += 1
            assert columns(row) <= width, "row %r is wider than %d columns" % (row, width)
            assert rest.startswith(row) and (row or not rest), \
                "row %r is not what comes next of the text: %r" % (row, rest)
            rest = rest[len(row):]
            if not rest:
                break
            after = rest.lstrip(" ")
            if after == rest:
                assert is_wide(row[-1]) or is_wide(rest[0]), \
                    "cut inside a word: %r | %r" % (row, rest)
                assert rest[0] not in "。、）", "a row starts with %r: %r" % (rest[0], rest)
            rest = after
    return at


def find_shown_wrapped(rows: list, text: str, width: int) -> int:
    """Where `text` is shown wrapped in `rows` (see shown_wrapped); the row after it."""
    first = text.split("\n")[0]
    failures = []
    for start, row in enumerate(rows):
        if row and first.startswith(row):
            try:
                return shown_wrapped(rows, start, text, width)
            except AssertionError as failure:
                failures.append(str(failure))
    raise AssertionError("%r is not shown wrapped within %d columns (%s):\n%s"
                         % (text, width, "; ".join(failures) or "not found", "\n".join(rows)))


class Terminal:
    """A shell in a tmux window of one size, with its own server."""

    def __init__(self, work: Path, width: int, env: dict):
        self.width = width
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

    def resize(self, width: int):
        self.tmux("resize-window", "-x", str(width))
        self.width = width

    def screen(self, joined: bool = False) -> str:
        """Everything shown since the start, row by row, or with wrapped rows joined."""
        return self.tmux("capture-pane", "-p", "-S", "-", *(["-J"] if joined else []))

    def wait_for(self, condition, what: str, seconds: float = 20, joined: bool = True):
        deadline = time.monotonic() + seconds
        while True:
            screen = self.screen(joined=joined)
            found = condition(screen)
            if found:
                return found
            if time.monotonic() > deadline:
                raise AssertionError("waited in vain for %s; the screen:\n%s" % (what, screen))
            time.sleep(0.05)

    def start(self, command: str):
        """Types `command`, marked so that its output can be told from the rest: a row
        "[begin]" before it, "[status N]" after it (what is typed holds neither)."""
        self.type("printf '[%s]\\n' begin; " + command + '; echo "[status $?]"')

    def run(self, command: str, answer=None):
        """Types `command`; answers its question with `answer` = (prompt pattern, keys).
        Returns its status (the shell prints it after it) and what it showed, as rows and
        as lines with the wrapped rows joined."""
        before = len(re.findall(r"^\[status \d+\]$", self.screen(joined=True), re.M))
        self.start(command)
        if answer is not None:
            prompt, keys = answer
            self.wait_for(lambda screen: re.search(prompt + r"$", screen.rstrip()),
                          "the question")
            self.type(keys)
        statuses = self.wait_for(
            lambda screen: re.findall(r"^\[status (\d+)\]$", screen, re.M)[before:], command)
        return int(statuses[0]), self.output(joined=False), self.output(joined=True)

    def output(self, joined: bool) -> list:
        """The rows (or lines) of the last command's output so far."""
        rows = self.screen(joined).splitlines()
        begin = max(i for i, row in enumerate(rows) if row == "[begin]")
        end = next((i for i in range(begin + 1, len(rows)) if re.fullmatch(r"\[status \d+\]", rows[i])),
                   len(rows))
        shown = [row.rstrip() for row in rows[begin + 1:end]]
        while shown and not shown[-1]:
            shown.pop()
        return shown

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True,
                       env=self.tmux_env)


def progress_rows(rows: list) -> list:
    """The rows that hold any part of a progress line."""
    return [row for row in rows if PROGRESS_PART.search(row)]


def check_progress_row(row: str, width: int, words: dict, blocks: int):
    assert re.search(words["progress"], row) and re.search(r"\b%d/32\b" % blocks, row), \
        "%d columns: not the line of block %d: %r" % (width, blocks, row)
    assert columns(row) < width, "%d columns: the progress line is wider: %r" % (width, row)
    if width >= 80:
        assert re.search(words["amounts"], row), \
            "%d columns: the amounts are left out: %r" % (width, row)


def check_not_found(terminal: Terminal, work: Path, width: int):
    """No unit answers: the advice, wrapped between words, as a file gets it whole."""
    plain = work / "not-found.txt"
    status, _, _ = terminal.run("$ZEL_UPDATE probe --timeout 1 2>%s" % plain)
    assert status == 3, "%d columns: probe ended with %d" % (width, status)
    status, rows, joined = terminal.run("$ZEL_UPDATE probe --timeout 1")
    assert status == 3, "%d columns: probe ended with %d" % (width, status)
    assert rows == joined, "%d columns: rows wrapped by the terminal:\n%s" % (width, "\n".join(rows))
    text = plain.read_text().rstrip("\n")
    assert "ufw allow 12104/udp" in text.split("\n"), text
    assert shown_wrapped(rows, 0, text, width) == len(rows), "\n".join(rows)
    assert "ufw allow 12104/udp" in rows, "\n".join(rows)
    if width >= 40:
        assert "firewall-cmd --add-port=12104/udp" in rows, "\n".join(rows)


def check_probe_and_send(terminal: Terminal, width: int, words: dict):
    def whole(key: str, screen: str):
        assert re.search(r"^%s *$" % words[key], screen, re.M), \
            "%d columns: %r is not on a line of its own:\n%s" % (width, key, screen)

    status, _, joined = terminal.run("$ZEL_UPDATE probe --timeout 1")
    assert status == 0, "%d columns: probe ended with %d" % (width, status)
    for key in ("base", "child"):
        whole(key, "\n".join(joined))

    status, rows, joined = terminal.run("$ZEL_UPDATE send", answer=(words["question"], "y"))
    assert status == 0, "%d columns: send ended with %d" % (width, status)
    find_shown_wrapped(rows, words["found"], width)
    # One progress line, drawn over and over in one row: every earlier draw is gone and
    # none of it wrapped.
    shown = progress_rows(rows)
    assert len(shown) == 1 and shown == progress_rows(joined), \
        "%d columns: the progress line is not one row:\n%s" % (width, "\n".join(rows))
    check_progress_row(shown[0], width, words, 32)
    # The outcome comes right under the finished line.
    at = rows.index(shown[0])
    assert shown_wrapped(rows, at + 1, words["done"], width) == len(rows), rows[at:]


def check_failure(terminal: Terminal, work: Path, width: int, words: dict):
    """The unit cuts its answer to block 7: why the update failed, wrapped."""
    plain = work / "failed.txt"
    status, _, _ = terminal.run("$ZEL_UPDATE send --yes 2>%s" % plain)
    assert status == 1, "%d columns: send ended with %d" % (width, status)
    text = plain.read_text().rstrip("\n")
    failure = text[text.index(words["failed"]):]
    status, rows, _ = terminal.run("$ZEL_UPDATE send --yes")
    assert status == 1, "%d columns: send ended with %d" % (width, status)
    assert find_shown_wrapped(rows, failure, width) == len(rows), "\n".join(rows)


def check_history(terminal: Terminal, work: Path, width: int, attempts: int):
    """Each row within the width, none wrapped by the terminal, and every attempt whole,
    as a file gets it on a line of its own."""
    plain = work / "history.txt"
    status, _, _ = terminal.run("$ZEL_UPDATE history >%s" % plain)
    assert status == 0, "%d columns: history ended with %d" % (width, status)
    lines = plain.read_text().splitlines()
    assert len(lines) == 1 + attempts, lines
    status, rows, joined = terminal.run("$ZEL_UPDATE history")
    assert status == 0, "%d columns: history ended with %d" % (width, status)
    assert rows == joined, "%d columns: rows wrapped by the terminal:\n%s" % (width, "\n".join(rows))
    wider = [row for row in rows if columns(row) > width]
    assert not wider, "%d columns: rows wider: %r" % (width, wider)
    # The header, then each attempt from the row that starts with its date.
    starts = [i for i, row in enumerate(rows) if DATE.match(row)]
    assert len(starts) == attempts, "\n".join(rows)
    parts = [rows[begin:end] for begin, end in zip([0] + starts, starts + [len(rows)])]
    for line, part in zip(lines, parts):
        assert squashed(line) == squashed("".join(part)), \
            "%d columns: %r is not shown whole:\n%s" % (width, line, "\n".join(part))
        # No word of it cut: each is whole on a row.
        for word in re.findall(r"[!-~]+", line):
            assert any(re.search(r"(^|[^!-~])%s([^!-~]|$)" % re.escape(word), row) for row in part), \
                "%d columns: %r is cut:\n%s" % (width, word, "\n".join(part))


def check_resized(terminal: Terminal, width: int, words: dict):
    """The terminal is resized while the unit holds back its answer to block 10: the line
    is fitted again at once, long before that answer comes."""
    to = RESIZED[width]
    before = len(re.findall(r"^\[status \d+\]$", terminal.screen(joined=True), re.M))
    terminal.start("$ZEL_UPDATE send --yes")
    terminal.wait_for(lambda screen: re.search(r"\b10/32\b", screen), "block 10", joined=False)
    terminal.resize(to)
    time.sleep(0.5)
    rows = terminal.output(joined=False)
    shown = progress_rows(rows)
    assert len(shown) == 1, "resized from %d to %d columns: the progress line is not one row:\n%s" \
        % (width, to, "\n".join(rows))
    check_progress_row(shown[0], to, words, 10)
    assert rows[-1] == shown[0], "resized from %d to %d columns: not the last row:\n%s" \
        % (width, to, "\n".join(rows))
    statuses = terminal.wait_for(
        lambda screen: re.findall(r"^\[status (\d+)\]$", screen, re.M)[before:], "the update")
    assert statuses[0] == "0", "resized from %d to %d columns: send ended with %s" \
        % (width, to, statuses[0])
    rows = terminal.output(joined=False)
    shown = progress_rows(rows)
    assert len(shown) == 1, "resized from %d to %d columns: the progress line is not one row:\n%s" \
        % (width, to, "\n".join(rows))
    check_progress_row(shown[0], to, words, 32)
    at = rows.index(shown[0])
    assert shown_wrapped(rows, at + 1, words["done"], to) == len(rows), rows[at:]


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
    payloads = []

    def unit(host: str, *options: str):
        process, log = start_unit(work, host, *options)
        processes.append(process)
        return process, log

    def stop(process, log=None):
        process.kill()
        process.wait()
        processes.remove(process)
        if log is not None:
            payloads.extend(stored_payloads(log))

    try:
        env = {"LANG": locale, "LANGUAGE": "", "LC_ALL": "", "LC_MESSAGES": "", "LC_CTYPE": "",
               "XDG_RUNTIME_DIR": str(runtime), "XDG_STATE_HOME": str(work / "state"),
               "ZEL_UPDATE": os.environ["ZEL_UPDATE"]}
        attempts = 0
        for width in WIDTHS:
            terminal = Terminal(work, width, env)
            check_not_found(terminal, work, width)
            base, log = unit("A", "--unit-version=0x0120", "--http-script=*:delay=20")
            child, _ = unit("B", "--unit-type=0x81", "--no-http")
            check_probe_and_send(terminal, width, words)
            stop(base, log)
            base, _ = unit("A", "--unit-version=0x0120", "--http-script=7:cut-head")
            check_failure(terminal, work, width, words)
            attempts += 3
            check_history(terminal, work, width, attempts)
            stop(base)
            base, log = unit("A", "--unit-version=0x0120", "--http-script=*:delay=20",
                             "--http-script=10:delay=3000")
            check_resized(terminal, width, words)
            attempts += 1
            stop(base, log)
            stop(child)
            if ascii_only:
                foreign = sorted({c for c in terminal.screen(joined=True) if ord(c) > 127})
                assert not foreign, "%d columns: not ASCII: %r" % (width, foreign)
            terminal.close()
            terminal = None
        assert payloads == [built_in_payload_sha256()] * (2 * len(WIDTHS)), \
            "the unit stored: %r" % payloads
    except AssertionError as failure:
        print("FAILED (%s): %s" % (locale, failure), file=sys.stderr)
        if terminal is not None:
            print("the screen:\n%s" % terminal.screen(), file=sys.stderr)
        return 1
    finally:
        if terminal is not None:
            terminal.close()
        for process in processes:
            process.kill()
            process.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("%s: probe, send, its failure, history and a resize read whole at %s columns"
          % (locale, ", ".join(map(str, WIDTHS))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
