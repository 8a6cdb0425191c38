#!/usr/bin/python3
"""The real zel-updater as a screen reader user meets it, through AT-SPI, against the
simulated unit in the private network. Runs inside tests/support/desktop-session.

  update     the unit comes up while the search dialog searches: the dialog, the main
             window before and while the blocks go out (the bar's value announced as it
             moves), the outcome box;
             the box is answered as a person would (Return on X; on Wayland, which takes
             no input from outside, the button's own action, as a screen reader or switch
             device presses it), and the program ends by itself with status 0.
  not-found  no unit answers: the not-found state with its cause; an address that names
             no unit typed into the field is refused in words heard; the address of a
             unit that has come up meanwhile is typed, and the update runs to its end.
  choice     two base units answer (Ver.1.20 and Ver.1.10): the dialog lists both, the
             first row is chosen, and that unit, and only that one, gets the update.
  question   the unit already runs Ver.1.30: the question is answered no, the box that
             says nothing was sent is answered, the program ends, and the unit got nothing.
  failure    in English: the unit refuses block 6; the failure box says which block and
             what to do next, is answered, the program ends, and nothing followed block 6.

At each moment, every window the display server shows of the program lies within the
screen (tests/support/window_places.py): a Wayland client cannot place its windows, and
the compositor keeps a window where it mapped it, so one that grew afterwards could run
off the screen, and every window but the main one is a dialog of the main window (on X its
WM_TRANSIENT_FOR). On Wayland (ZEL_WAYLAND_PROTOCOL names weston's protocol dump) it also
checks what the compositor was told: every window fixed in size, every dialog and box
attached to the main window (its set_parent); and at each moment weston's screenshooter
takes a picture, in which every window's caption shows its title whole. With
ZEL_SCREENSHOTS set to a folder, the pictures are left there (wayland-CASE-MOMENT.png).

usage: screen_reader_test.py update|not-found|choice|question|failure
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
from screen_reader import (KEY_RETURN, Atspi, Heard, ScreenReader, descendants,  # noqa: E402
                           has_state, press, press_key, type_text)
from simulated_units import (PAYLOAD_SIZE, built_in_payload_sha256, start_unit,  # noqa: E402
                             stored_payloads)
from screen_picture import Picture, caption_strip, covers, title_whole  # noqa: E402
from window_places import screen_and_windows  # noqa: E402

WAYLAND = os.environ.get("QT_QPA_PLATFORM") == "wayland"
# A headless compositor has no keyboard, so nothing there ever has the focus.
KEYBOARD = not WAYLAND

# What a screen reader says, window by window and moment by moment. A control to check
# more is one line in its list.
MAIN_WINDOW = ("frame", "ZEL-K720T firmware updater")
MAIN_CONTROLS = [
    Heard("text", "ファームウェアのバージョン", text="ZEL-K720T  Ver.1.30", label="ファームウェア情報"),
    Heard("label", "IPアドレス"),
    Heard("progress bar", "アップデートの進み具合"),
]
MAIN_SEARCHING = [
    Heard("text", "親機のIPアドレス", text="", label="IPアドレス"),
]


def main_found(address: str) -> list:
    """The main window once the unit at `address` answered: while and after the blocks
    go out."""
    return [
        Heard("text", "親機のIPアドレス", text=address, label="IPアドレス"),
    ]


SEARCHING = ("dialog", "アップデート対象を探しています。")
SEARCHING_CONTROLS = [
    Heard("label", "LANに接続されている親機を探しています。"),
    Heard("label", "しばらくお待ちください。"),
    Heard("progress bar", "検索の進み具合"),
    Heard("push button", "キャンセル", focused=KEYBOARD),
]
NOT_FOUND = ("dialog", "親機が見つかりませんでした。")
ADDRESS_FIELD = Heard("text", "親機のIPアドレス", label="IPアドレス(I):")
ADDRESS_BUTTON = Heard("push button", "アドレスを指定して探す")
NOT_FOUND_CONTROLS = [
    Heard("label", "親機が見つかりませんでした。親機がLANに接続されているかご確認ください。"),
    Heard("label", "ボタンを押すと元のウィンドウに戻ります。"),
    Heard("push button", "戻る"),
    # The likely cause itself, not only what kind of text it is.
    Heard("label", re.compile(r"このコンピューターのファイアウォールが、UDPポート12104に届く.*ufw allow 12104/udp.*",
                              re.S)),
    ADDRESS_FIELD,
    ADDRESS_BUTTON,
]
# An address typed into the field that names no unit, and the refusal heard for it.
REFUSED_ADDRESS = "10.77.0.255"
REFUSAL = Heard("label", "10.77.0.255 はブロードキャストアドレスです。親機そのもののアドレスを入力してください。")
DONE_BOX = ("alert", "アップデート完了")
DONE_CONTROLS = [
    Heard("label", "アップデートを完了しました。"),
    Heard("push button", "OK", focused=KEYBOARD),
]
CHOICE = ("dialog", "複数の親機が見つかりました。")
CHOOSE_BUTTON = Heard("push button", "この親機をアップデート")
CHOICE_CONTROLS = [
    Heard("label", "複数の親機が見つかりました。アップデートする親機を選んでください。"),
    CHOOSE_BUTTON,
    Heard("push button", "戻る"),
]
# The box before a reinstall and the one after its no; both carry the program's name.
QUESTION_BOX = ("alert", "ZELUpdater")
NO_BUTTON = Heard("push button", "いいえ", focused=KEYBOARD)
QUESTION_CONTROLS = [
    Heard("label", "この親機はすでに Ver.1.30 です。もう一度アップデートしますか？"),
    Heard("push button", "はい"),
    NO_BUTTON,
]
NOTHING_SENT = Heard("label", "何も送信していません。")
NOTHING_SENT_CONTROLS = [NOTHING_SENT, DONE_CONTROLS[-1]]
# In English: the search dialog, and the failure box with its advice under its text.
SEARCHING_EN = ("dialog", "Searching for the unit to update.")
FAILED_BOX_EN = ("alert", "Update failed")
OK_BUTTON = Heard("push button", "OK", focused=KEYBOARD)
FAILED_CONTROLS_EN = [
    Heard("label", "The unit refused block 6 of 32.\nCheck that the unit is switched on and "
                   "connected to the LAN, then run the update again."),
    OK_BUTTON,
]


class Run:
    """The simulated units, the program and what each of them said."""

    def __init__(self, case: str):
        self.case = case
        self.work = Path(tempfile.mkdtemp(prefix="zel-screen-reader."))
        self.units = []
        self.program = None
        self.shots = os.environ.get("ZEL_SCREENSHOTS")
        self.placed = []  # what was shown where, moment by moment

    def start_unit(self, host: str, *options: str) -> Path:
        process, log = start_unit(self.work, host, *options)
        self.units.append(process)
        return log

    def start_program(self, language: str = "") -> ScreenReader:
        self.errors = self.work / "program.err"
        env = dict(os.environ, LANGUAGE=language)
        if "ASAN_OPTIONS" in env:
            # Whole stacks: Qt is built without frame pointers, and the suppressions
            # (tests/sanitizers/lsan.supp) name frames below its own.
            env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        with open(self.errors, "wb") as err:
            self.program = subprocess.Popen([os.environ["ZEL_APP"]], stdout=subprocess.DEVNULL,
                                            stderr=err, env=env)
        return ScreenReader(self.program.pid)

    def screenshot(self, moment: str):
        """On Wayland, a picture of the screen as it is: every window's caption shows its
        title whole (Qt's own caption, which cuts a title too long for it). Kept in
        ZEL_SCREENSHOTS where set."""
        if not WAYLAND:
            return
        windows = screen_and_windows(self.program.pid)[1]
        subprocess.run(["weston-screenshooter"], cwd=self.work, check=True, capture_output=True)
        taken = sorted(self.work.glob("wayland-screenshot-*.png"))[-1]
        picture = Picture(taken)
        if self.shots:
            Path(self.shots).mkdir(parents=True, exist_ok=True)
            shutil.copy(taken, Path(self.shots) / ("wayland-%s-%s.png" % (self.case, moment)))
        taken.unlink()
        # The compositor lists its windows from the top down; a caption under another
        # window cannot be seen.
        seen = [w for i, w in enumerate(windows)
                if not any(covers(above.rect, caption_strip(w.rect)) for above in windows[:i])]
        cut = ["%s: %s" % (w, title_whole(picture, w.rect)) for w in seen
               if title_whole(picture, w.rect) is not None]
        assert not cut, "at %s, a caption that does not show its title whole: %s" % (
            moment, "; ".join(cut))

    def check_on_screen(self, reader: ScreenReader, title: str):
        """Every window of the program lies within the screen as the display server shows
        it, once its picture has settled with the window `title` in it."""
        def settled():
            before = screen_and_windows(self.program.pid)
            time.sleep(0.1)
            now = screen_and_windows(self.program.pid)
            return now if now == before and any(w.title == title for w in now[1]) else None
        area, windows = reader.wait(settled, 10, "the window %r shown and still" % title)
        self.placed.append("%s: %s" % (title, ", ".join(map(str, windows))))
        outside = [str(w) for w in windows if not w.inside(area)]
        assert not outside, "with %r shown, off the screen %r: %s" % (title, area, "; ".join(outside))
        if not WAYLAND:
            loose = ["%s (a dialog of %r)" % (w, w.dialog_of) for w in windows
                     if w.title != MAIN_WINDOW[1] and w.dialog_of != MAIN_WINDOW[1]]
            assert not loose, "with %r shown, not a dialog of the main window: %s" % (
                title, "; ".join(loose))

    def shown(self, reader: ScreenReader, window, moment: str, seconds: float):
        """The window (role, name) once it shows: all of it on the screen, and its
        moment's picture taken."""
        found = reader.wait_window(*window, seconds)
        self.check_on_screen(reader, window[1])
        self.screenshot(moment)
        return found

    def end(self):
        for process in [self.program, *self.units]:
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(self.work, ignore_errors=True)


def answer(reader: ScreenReader, window, default: Heard = DONE_CONTROLS[-1]):
    """The focused default button of `window`, answered as the session lets a person."""
    if KEYBOARD:
        press_key(KEY_RETURN)
    else:
        press(reader.find(window, default))


def check_end(run: Run):
    """The program ends by itself with status 0, and wrote nothing but its own notes."""
    try:
        status = run.program.wait(10)
    except subprocess.TimeoutExpired:
        raise AssertionError("the program did not end after its box was answered") from None
    assert status == 0, "the program ended with status %d" % status
    # Nothing but the program's own notes (a note's firewall commands stand on lines of
    # their own): no toolkit warning about this session.
    foreign = [line for line in run.errors.read_text().splitlines()
               if not re.match(r"zel-updater: |ufw allow |firewall-cmd ", line)]
    assert not foreign, "on standard error: %r" % foreign


def check_transfer(reader: ScreenReader, run: Run, unit_log: Path, address: str):
    main = reader.wait_window(*MAIN_WINDOW, 5)
    reader.expect(main, MAIN_CONTROLS + main_found(address), 10)
    run.check_on_screen(reader, MAIN_WINDOW[1])
    box = reader.wait_window(*DONE_BOX, 20)
    reader.expect(box, DONE_CONTROLS)
    run.check_on_screen(reader, DONE_BOX[1])
    run.screenshot("outcome-box")

    # The bar announced its way up, block by block, to the whole payload.
    heard = reader.values.get("アップデートの進み具合", [])
    between = [v for v in heard if 0 < v < PAYLOAD_SIZE]
    assert len(set(between)) >= 3, "the bar's moves heard: %r" % heard
    assert heard == sorted(heard), "the bar went back: %r" % heard
    assert heard[-1] == PAYLOAD_SIZE, "the bar did not end full: %r" % heard

    answer(reader, box)
    check_end(run)

    said = unit_log.read_text()
    verdicts = re.findall(r"http-request .* block=(\d+) verdict=(\w+)", said)
    assert verdicts == [(str(n), "ok") for n in range(32)], "the unit saw: %r" % verdicts
    assert stored_payloads(unit_log) == [built_in_payload_sha256()], "the payload differs:\n" + said


def update(run: Run):
    reader = run.start_program()
    dialog = reader.wait_window(*SEARCHING, 10)
    reader.expect(dialog, SEARCHING_CONTROLS)
    # Behind the dialog, the main window before a unit answered.
    main = reader.wait_window(*MAIN_WINDOW, 5)
    reader.expect(main, MAIN_CONTROLS + MAIN_SEARCHING)
    run.check_on_screen(reader, SEARCHING[1])
    run.screenshot("search-dialog")
    # The unit comes up while the dialog searches, and answers its next probe.
    unit = run.start_unit("A", "--unit-version=0x0120", "--http-script=*:delay=40")
    check_transfer(reader, run, unit, "10.77.0.2")


def not_found(run: Run):
    reader = run.start_program()
    run.shown(reader, SEARCHING, "searching", 10)
    # 7 s for each of the two interfaces searched. The dialog shows more than while it
    # searched: still all of it on the screen.
    dialog = run.shown(reader, NOT_FOUND, "not-found", 20)
    reader.expect(dialog, NOT_FOUND_CONTROLS)
    field = reader.find(dialog, ADDRESS_FIELD)
    button = reader.find(dialog, ADDRESS_BUTTON)

    def enter(address: str):
        if not KEYBOARD:
            Atspi.EditableText.set_text_contents(field, address)
            press(button)
        else:
            reader.wait(lambda: field.grab_focus() or reader.focused(dialog) == field, 5,
                        "the focus in the address field")
            type_text(address)
            press_key(KEY_RETURN)

    enter(REFUSED_ADDRESS)
    reader.expect(dialog, [REFUSAL])
    run.check_on_screen(reader, NOT_FOUND[1])
    run.screenshot("refused-address")
    # The unit comes up; the user types its address over the refused one, which the field
    # holds selected.
    unit = run.start_unit("B", "--unit-version=0x0120", "--http-script=*:delay=40")
    enter("10.77.0.3")
    check_transfer(reader, run, unit, "10.77.0.3")


def choice(run: Run):
    units = {"10.77.0.2": run.start_unit("A", "--unit-version=0x0120", "--http-script=*:delay=40"),
             "10.77.0.3": run.start_unit("B", "--unit-version=0x0110", "--http-script=*:delay=40")}
    reader = run.start_program()
    dialog = reader.wait_window(*CHOICE, 10)
    # A row for each unit: its address, version and interface, in the order they answered.
    rows = [Heard("table cell", "親機 %s、ファームウェア Ver.%s、インターフェース ztbr0" % row)
            for row in [("10.77.0.2", "1.20"), ("10.77.0.3", "1.10")]]
    reader.expect(dialog, CHOICE_CONTROLS + rows)
    # A state of its own: all of the dialog still on the screen.
    run.check_on_screen(reader, CHOICE[1])
    run.screenshot("choice")
    selected = reader.wait(lambda: next((acc for acc in descendants(dialog)
                                         if any(row.fits(acc) for row in rows)
                                         and has_state(acc, Atspi.StateType.SELECTED)),
                                        None), 5, "a row selected")
    chosen = re.match(r"親機 ([\d.]+)", selected.get_name()).group(1)
    answer(reader, dialog, CHOOSE_BUTTON)
    check_transfer(reader, run, units.pop(chosen), chosen)
    [other] = units.values()
    assert "http-request" not in other.read_text(), "the unit not chosen got a request"


def question(run: Run):
    unit = run.start_unit("A", "--unit-version=0x0130")
    reader = run.start_program()
    box = reader.wait_window(*QUESTION_BOX, 10)
    reader.expect(box, QUESTION_CONTROLS)
    main = reader.wait_window(*MAIN_WINDOW, 5)
    reader.expect(main, MAIN_CONTROLS + main_found("10.77.0.2"))
    run.check_on_screen(reader, QUESTION_BOX[1])
    run.screenshot("question")
    answer(reader, box, NO_BUTTON)

    def told():
        told = reader.window(*QUESTION_BOX)
        return told if told is not None and reader.find(told, NOTHING_SENT) else None
    box = reader.wait(told, 10, "the box that says nothing was sent")
    reader.expect(box, NOTHING_SENT_CONTROLS)
    run.check_on_screen(reader, QUESTION_BOX[1])
    run.screenshot("nothing-sent")
    answer(reader, box)
    check_end(run)
    assert "http-request" not in unit.read_text(), "the unit got a request after a no"


def refused_block(run: Run):
    unit = run.start_unit("A", "--unit-version=0x0120", "--http-script=5:status=500")
    reader = run.start_program("en")
    run.shown(reader, SEARCHING_EN, "search-dialog", 10)
    box = run.shown(reader, FAILED_BOX_EN, "failure-box", 20)
    reader.expect(box, FAILED_CONTROLS_EN)
    answer(reader, box, OK_BUTTON)
    check_end(run)
    verdicts = re.findall(r"http-request .* block=(\d+) verdict=(\w+)", unit.read_text())
    assert [block for block, _ in verdicts] == [str(n) for n in range(6)], \
        "the unit saw: %r" % verdicts
    assert all(verdict == "ok" for _, verdict in verdicts[:5]), "the unit saw: %r" % verdicts


def check_wayland_requests():
    """What the program asked of the compositor: its windows and how they belong."""
    dump = Path(os.environ["ZEL_WAYLAND_PROTOCOL"]).read_text(errors="replace")
    ours = re.search(r'client (\S+) rq xdg_toplevel@\d+\.set_app_id\("zel-updater"\)', dump)
    assert ours, "no window with the app id zel-updater"
    request = re.compile(r"client %s rq xdg_(surface|toplevel)@(\d+)\.(\w+)\((.*)\)$"
                         % re.escape(ours.group(1)))
    windows, current = [], {}  # every window made, in order; the window of each id now
    for line in dump.splitlines():
        found = request.search(line)
        if not found:
            continue
        kind, number, call, arguments = found.groups()
        created = re.fullmatch(r"new id xdg_toplevel@(\d+)", arguments)
        if kind == "surface" and call == "get_toplevel" and created:
            current[created.group(1)] = {"id": created.group(1)}
            windows.append(current[created.group(1)])
        elif kind == "toplevel" and number in current:
            current[number][call] = arguments
    main = [w for w in windows if w.get("set_title") == '"%s"' % MAIN_WINDOW[1]]
    assert len(main) == 1, "not one main window: %r" % windows
    for window in windows:
        assert window.get("set_app_id") == '"zel-updater"', "a window without its app id: %r" % window
        assert window.get("set_min_size") and window["set_min_size"] == window.get("set_max_size"), \
            "a window not fixed in size: %r" % window
        if window is not main[0]:
            assert window.get("set_parent") == "xdg_toplevel@%s" % main[0]["id"], \
                "a window not attached to the main window: %r" % window
    return [w.get("set_title", "?") for w in windows]


def main() -> int:
    case = sys.argv[1] if len(sys.argv) == 2 else ""
    cases = {"update": update, "not-found": not_found, "choice": choice, "question": question,
             "failure": refused_block}
    if case not in cases:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    run = Run(case)
    try:
        cases[case](run)
        print("shown:\n  " + "\n  ".join(run.placed))
        if WAYLAND:
            windows = check_wayland_requests()
            print("the compositor was told of: " + ", ".join(windows))
    except AssertionError as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        if run.program is not None and run.errors.exists():
            print("program's standard error:\n" + run.errors.read_text(), file=sys.stderr)
        return 1
    finally:
        run.end()
    print("%s: what a screen reader hears, the update and the end all as expected" % case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
