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

On Wayland (ZEL_WAYLAND_PROTOCOL names weston's protocol dump) it also checks what the
compositor was told: every window fixed in size, every dialog and box attached to the
main window (a Wayland client cannot place its windows: the compositor places a dialog
over the window it belongs to). With ZEL_SCREENSHOTS set to a folder, weston's
screenshooter leaves a picture of each moment there.

usage: screen_reader_test.py update|not-found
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
from screen_reader import (KEY_RETURN, Atspi, Heard, ScreenReader, press,  # noqa: E402
                           press_key, type_text)
from simulated_units import (PAYLOAD_SIZE, built_in_payload_sha256, start_unit,  # noqa: E402
                             stored_payloads)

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


class Run:
    """The simulated units, the program and what each of them said."""

    def __init__(self):
        self.work = Path(tempfile.mkdtemp(prefix="zel-screen-reader."))
        self.units = []
        self.program = None
        self.shots = os.environ.get("ZEL_SCREENSHOTS")

    def start_unit(self, host: str, *options: str) -> Path:
        process, log = start_unit(self.work, host, *options)
        self.units.append(process)
        return log

    def start_program(self) -> ScreenReader:
        self.errors = self.work / "program.err"
        with open(self.errors, "wb") as err:
            self.program = subprocess.Popen([os.environ["ZEL_APP"]], stdout=subprocess.DEVNULL,
                                            stderr=err)
        return ScreenReader(self.program.pid)

    def screenshot(self, moment: str):
        if not self.shots or not WAYLAND:
            return
        subprocess.run(["weston-screenshooter"], cwd=self.work, check=True, capture_output=True)
        taken = sorted(self.work.glob("wayland-screenshot-*.png"))[-1]
        Path(self.shots).mkdir(parents=True, exist_ok=True)
        shutil.move(taken, Path(self.shots) / ("wayland-%s.png" % moment))

    def end(self):
        for process in [self.program, *self.units]:
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(self.work, ignore_errors=True)


def answer(reader: ScreenReader, box):
    """The focused default button of `box`, answered as the session lets a person."""
    if KEYBOARD:
        press_key(KEY_RETURN)
    else:
        press(reader.find(box, DONE_CONTROLS[-1]))


def check_transfer(reader: ScreenReader, run: Run, unit_log: Path, address: str):
    main = reader.wait_window(*MAIN_WINDOW, 5)
    reader.expect(main, MAIN_CONTROLS + main_found(address), 10)
    box = reader.wait_window(*DONE_BOX, 20)
    reader.expect(box, DONE_CONTROLS)
    run.screenshot("outcome-box")

    # The bar announced its way up, block by block, to the whole payload.
    heard = reader.values.get("アップデートの進み具合", [])
    between = [v for v in heard if 0 < v < PAYLOAD_SIZE]
    assert len(set(between)) >= 3, "the bar's moves heard: %r" % heard
    assert heard == sorted(heard), "the bar went back: %r" % heard
    assert heard[-1] == PAYLOAD_SIZE, "the bar did not end full: %r" % heard

    answer(reader, box)
    try:
        status = run.program.wait(10)
    except subprocess.TimeoutExpired:
        raise AssertionError("the program did not end after its box was answered") from None
    assert status == 0, "the program ended with status %d" % status

    said = unit_log.read_text()
    verdicts = re.findall(r"http-request .* block=(\d+) verdict=(\w+)", said)
    assert verdicts == [(str(n), "ok") for n in range(32)], "the unit saw: %r" % verdicts
    assert stored_payloads(unit_log) == [built_in_payload_sha256()], "the payload differs:\n" + said

    # Nothing but the program's own notes (a note's firewall commands stand on lines of
    # their own): no toolkit warning about this session.
    foreign = [line for line in run.errors.read_text().splitlines()
               if not re.match(r"zel-updater: |ufw allow |firewall-cmd ", line)]
    assert not foreign, "on standard error: %r" % foreign


def update(run: Run):
    reader = run.start_program()
    dialog = reader.wait_window(*SEARCHING, 10)
    reader.expect(dialog, SEARCHING_CONTROLS)
    # Behind the dialog, the main window before a unit answered.
    main = reader.wait_window(*MAIN_WINDOW, 5)
    reader.expect(main, MAIN_CONTROLS + MAIN_SEARCHING)
    run.screenshot("search-dialog")
    # The unit comes up while the dialog searches, and answers its next probe.
    unit = run.start_unit("A", "--unit-version=0x0120", "--http-script=*:delay=40")
    check_transfer(reader, run, unit, "10.77.0.2")


def not_found(run: Run):
    reader = run.start_program()
    # 7 s for the one interface searched.
    dialog = reader.wait_window(*NOT_FOUND, 15)
    reader.expect(dialog, NOT_FOUND_CONTROLS)
    field = reader.find(dialog, ADDRESS_FIELD)
    button = reader.find(dialog, ADDRESS_BUTTON)
    run.screenshot("not-found")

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
    # The unit comes up; the user types its address over the refused one, which the field
    # holds selected.
    unit = run.start_unit("B", "--unit-version=0x0120", "--http-script=*:delay=40")
    enter("10.77.0.3")
    check_transfer(reader, run, unit, "10.77.0.3")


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
    cases = {"update": update, "not-found": not_found}
    if case not in cases:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    run = Run()
    try:
        cases[case](run)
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
