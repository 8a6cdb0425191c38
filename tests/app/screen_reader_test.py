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
  failure    the unit refuses block 6: the failure box with the design's text and status
             and, under them, which block and what to do next; the window at the block
             refused; the box is answered, the program ends, and nothing followed block 6.

In each window and at each moment, a screen reader hears every control listed and no
other: each label's text through the Text interface as well as in its name, which holds no
control character; the read-only fields read only and not editable; the bars' values,
which no action of theirs moves; the application by the program's name. Texts that change
while a window is open (the search dialog's lines, the likely cause with its firewall
commands, the message under the address field, the status line) are announced as they
change (object:text-changed), and so is the bar's value. LANGUAGE is the one given
(ja, the default, or en), and what is heard is in it.

At each moment, every window the display server shows of the program lies within the
screen (tests/support/window_places.py): a Wayland client cannot place its windows, and
the compositor keeps a window where it mapped it, so one that grew afterwards could run
off the screen, and every window but the main one is a dialog of the main window (on X its
WM_TRANSIENT_FOR). On Wayland (ZEL_WAYLAND_PROTOCOL names weston's protocol dump) it also
checks what the compositor was told: every window fixed in size, every dialog and box
attached to the main window (its set_parent); and at each moment weston's screenshooter
takes a picture, in which every window's caption shows its title whole. With
ZEL_SCREENSHOTS set to a folder, the pictures are left there (wayland-CASE-MOMENT.png;
wayland-en-CASE-MOMENT.png in English).

usage: screen_reader_test.py update|not-found|choice|question|failure [ja|en]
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
from screen_reader import (KEY_DOWN, KEY_RETURN, Atspi, Heard, ScreenReader, action_names,  # noqa: E402
                           breaches, describe, descendants, has_state, matches, press,
                           press_key, spoken, type_text)
from simulated_units import (PAYLOAD_SIZE, built_in_payload_sha256, start_unit,  # noqa: E402
                             stored_payloads)
from screen_picture import Picture, caption_strip, covers, title_whole  # noqa: E402
from window_places import screen_and_windows  # noqa: E402

WAYLAND = os.environ.get("QT_QPA_PLATFORM") == "wayland"
# A headless compositor has no keyboard, so nothing there ever has the focus.
KEYBOARD = not WAYLAND
PROGRAM_NAME = "zel-updater"
# An address typed into the search dialog's field that names no unit.
REFUSED_ADDRESS = "10.77.0.255"

# The words a screen reader hears, in each language the program speaks (LANGUAGE selects
# it). The firewall commands and the versions are the same in both.
WORDS = {
    "ja": dict(
        firmware="ファームウェアのバージョン", firmware_group="ファームウェア情報",
        address_label="IPアドレス", bar="アップデートの進み具合", address="親機のIPアドレス",
        unit_version="親機のファームウェアのバージョン", status="アップデートの状況",
        block=r"ブロック (\d+)/32(\u3000電源を切らないでください)?",
        file_menu="ファイル(F)", help_menu="ヘルプ(H)",
        searching="アップデート対象を探しています。", looking="LANに接続されている親機を探しています。",
        wait="しばらくお待ちください。", search_bar="検索の進み具合", cancel="キャンセル",
        not_found="親機が見つかりませんでした。",
        not_found_line="親機が見つかりませんでした。親機がLANに接続されているかご確認ください。",
        back_line="ボタンを押すと元のウィンドウに戻ります。",
        retry_line="親機を接続したら、再度アップデートボタンを押してください。",
        retry="アップデート", back="戻る", field_label="IPアドレス(I):",
        search_address="アドレスを指定して探す",
        cause_opening="このコンピューターのファイアウォールが、UDPポート12104に届く応答を止めている可能性があります。",
        refusal="10.77.0.255 はブロードキャストアドレスです。親機そのもののアドレスを入力してください。",
        done_caption="アップデート完了", done="アップデートを完了しました。",
        failed_caption="アップデート失敗", failed="アップデートできませんでした。",
        refused_advice=("親機はブロック 6/32 を受け付けませんでした。\n親機の電源が入っていて、"
                        "LANに接続されていることを確かめてから、もう一度アップデートしてください。"),
        choice_caption="複数の親機が見つかりました。",
        choice_line="複数の親機が見つかりました。アップデートする親機を選んでください。",
        choose="この親機をアップデート", units="見つかった親機",
        columns=["IPアドレス", "ファームウェア", "インターフェース"],
        row="親機 %s、ファームウェア Ver.%s、インターフェース ztbr0",
        question="この親機はすでに Ver.1.30 です。もう一度アップデートしますか？",
        yes="はい", no="いいえ", nothing_sent="何も送信していません。"),
    "en": dict(
        firmware="Firmware version", firmware_group="Firmware", address_label="IP address",
        bar="Update progress", address="Base unit IP address",
        unit_version="Base unit firmware version", status="Update status",
        block=r"Block (\d+)/32(   Do not switch the unit off)?",
        file_menu="File", help_menu="Help",
        searching="Searching for the unit to update.",
        looking="Looking for the base unit on the LAN.",
        wait="Please wait.", search_bar="Search progress", cancel="Cancel",
        not_found="The base unit was not found.",
        not_found_line=("The base unit was not found. "
                        "Check that the base unit is connected to the LAN."),
        back_line="Press Back to return to the main window.",
        retry_line="Once the base unit is connected, press the Update button again.",
        retry="Update", back="Back", field_label="IP address:",
        search_address="Search this address",
        cause_opening=("A firewall on this computer may be dropping the answers that come to "
                       "UDP port 12104."),
        refusal="10.77.0.255 is a broadcast address. Type the unit's own address.",
        done_caption="Update complete", done="The update is complete.",
        failed_caption="Update failed", failed="The update failed.",
        refused_advice=("The unit refused block 6 of 32.\nCheck that the unit is switched on "
                        "and connected to the LAN, then run the update again."),
        choice_caption="Several base units were found.",
        choice_line="Several base units answered. Choose the one to update.",
        choose="Update this unit", units="Base units found",
        columns=["IP address", "Firmware", "Interface"],
        row="Base unit %s, firmware Ver.%s, interface ztbr0",
        question="This base unit already runs Ver.1.30. Update it again?",
        yes="Yes", no="No", nothing_sent="Nothing was sent."),
}


class Hearing:
    """What a screen reader hears, window by window and moment by moment, in one language.
    A control to check more is one line in its list; the lists name every control a
    screen reader speaks (ScreenReader.expect with every=True)."""

    def __init__(self, language: str):
        w = self.words = WORDS[language]
        self.main_window = ("frame", "ZEL-K720T firmware updater")
        self.main_controls = [
            Heard("text", w["firmware"], text="ZEL-K720T  Ver.1.30", label=w["firmware_group"]),
            Heard("label", w["address_label"], text=w["address_label"]),
            Heard("progress bar", w["bar"]),
            Heard("menu item", w["file_menu"]),
            Heard("menu item", w["help_menu"]),
        ]
        self.main_searching = [
            Heard("text", w["address"], text="", label=w["address_label"]),
            Heard("text", w["unit_version"], text=""),
            Heard("text", w["status"], text=""),
        ]
        self.searching = ("dialog", w["searching"])
        self.searching_controls = [
            # The first line names an address asked for; empty while every LAN is searched.
            Heard("label", "", text=""),
            Heard("label", w["looking"], text=w["looking"]),
            Heard("label", w["wait"], text=w["wait"]),
            Heard("progress bar", w["search_bar"]),
            Heard("push button", w["cancel"], focused=KEYBOARD),
        ]
        self.not_found = ("dialog", w["not_found"])
        self.address_field = Heard("text", w["address"], label=w["field_label"])
        self.address_button = Heard("push button", w["search_address"])
        # The likely cause itself, with the firewall commands on lines of their own; its
        # name says it on one line.
        commands = "ufw allow 12104/udp\nfirewall-cmd --add-port=12104/udp\n"
        self.cause = Heard("label", re.compile(re.escape(spoken(w["cause_opening"])) + ".* "
                                               + re.escape(spoken(commands)) + " .*"),
                           text=re.compile(re.escape(w["cause_opening"]) + ".*\n"
                                           + re.escape(commands) + ".+", re.S))
        # What a notification says when nothing was found, on one line.
        self.not_found_notice = re.compile(
            re.escape(spoken(w["not_found_line"] + "\n" + w["cause_opening"])) + ".* "
            + re.escape(spoken(commands)) + " .*")
        # The message under the field: empty until an address is refused.
        self.no_message = Heard("label", "", text="")
        self.refusal = Heard("label", w["refusal"], text=w["refusal"])
        self.not_found_controls = [
            Heard("label", w["not_found_line"], text=w["not_found_line"]),
            Heard("label", w["back_line"], text=w["back_line"]),
            Heard("label", w["retry_line"], text=w["retry_line"]),
            Heard("progress bar", w["search_bar"]),
            Heard("push button", w["retry"], focused=KEYBOARD),
            Heard("push button", w["back"]),
            self.cause,
            Heard("label", w["field_label"], text=w["field_label"]),
            self.address_field,
            self.address_button,
        ]
        self.done_box = ("alert", w["done_caption"])
        self.ok_button = Heard("push button", "OK", focused=KEYBOARD)
        self.done_controls = [Heard("label", w["done"], text=w["done"]), self.ok_button]
        self.failed_box = ("alert", w["failed_caption"])
        # The design's text and status, on two lines; the name says them on one. Under
        # them, which block the unit refused and what to do next.
        self.failed_controls = [
            Heard("label", re.compile(re.escape(w["failed"]) + r"\s+Status = 500"),
                  text=re.compile(re.escape(w["failed"]) + r" ?\nStatus = 500")),
            Heard("label", spoken(w["refused_advice"]), text=w["refused_advice"]),
            self.ok_button,
        ]
        self.choice = ("dialog", w["choice_caption"])
        self.choose_button = Heard("push button", w["choose"])
        self.choice_controls = [
            Heard("label", w["choice_line"], text=w["choice_line"]),
            Heard("tree", w["units"]),
            *[Heard("table column header", column) for column in w["columns"]],
            self.choose_button,
            Heard("push button", w["back"]),
        ]
        # The box before a reinstall and the one after its no; both carry the program's name.
        self.question_box = ("alert", "ZELUpdater")
        self.no_button = Heard("push button", w["no"], focused=KEYBOARD)
        self.question_controls = [
            Heard("label", w["question"], text=w["question"]),
            Heard("push button", w["yes"]),
            self.no_button,
        ]
        self.nothing_sent = Heard("label", w["nothing_sent"], text=w["nothing_sent"])
        self.nothing_sent_controls = [self.nothing_sent, self.ok_button]

    def main_found(self, address: str, runs: str = "1.20", status=None) -> list:
        """The main window once the unit at `address`, on Ver.`runs`, answered: what it
        runs and gets, and the status line, while and after the blocks go out."""
        w = self.words
        return [
            Heard("text", w["address"], text=address, label=w["address_label"]),
            Heard("text", w["unit_version"], text="Ver.%s → Ver.1.30" % runs),
            Heard("text", w["status"], text=status if status is not None else re.compile(
                "(%s)?" % w["block"])),
        ]

    def rows(self, *units) -> list:
        """A row for each unit (address, version), spoken whole in its first cell."""
        return [Heard("table cell", self.words["row"] % unit) for unit in units]

    @staticmethod
    def other_cells(*units) -> list:
        """The rows' other cells: the version and the interface."""
        return [Heard("table cell", cell) for _, version in units
                for cell in ["Ver." + version, "ztbr0"]]


class Run:
    """The simulated units, the program and what each of them said, in one language."""

    def __init__(self, case: str, language: str):
        self.case = case
        self.language = language
        self.heard = Hearing(language)
        self.work = Path(tempfile.mkdtemp(prefix="zel-screen-reader."))
        self.units = []
        self.program = None
        self.shots = os.environ.get("ZEL_SCREENSHOTS")
        self.placed = []  # what was shown where, moment by moment

    def start_unit(self, host: str, *options: str) -> Path:
        process, log = start_unit(self.work, host, *options)
        self.units.append(process)
        return log

    def start_program(self) -> ScreenReader:
        self.errors = self.work / "program.err"
        # Whole stacks in a sanitizer build are the session's (desktop-session).
        env = dict(os.environ, LANGUAGE=self.language)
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
            language = "" if self.language == "ja" else self.language + "-"
            shutil.copy(taken, Path(self.shots) / ("wayland-%s%s-%s.png"
                                                   % (language, self.case, moment)))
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
            main = self.heard.main_window[1]
            loose = ["%s (a dialog of %r)" % (w, w.dialog_of) for w in windows
                     if w.title != main and w.dialog_of != main]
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


def hears(reader: ScreenReader, window, heard_list: list, seconds: float = 5.0):
    """`window` says what `heard_list` lists and nothing else a screen reader speaks, and
    does nothing wrong to it (screen_reader.breaches); the application goes by the
    program's name."""
    reader.expect(window, heard_list, seconds, every=True)
    found = breaches(window)
    assert not found, "\n".join(found)
    program = reader.application().get_name()
    assert program == PROGRAM_NAME, "the application is called %r" % program


def answer(reader: ScreenReader, window, default: Heard):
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


def check_bar_holds(reader: ScreenReader, bar):
    """No action a screen reader offers on a progress bar moves it. (Qt 6.4's AT-SPI
    bridge lists Increase and Decrease for every control with a value.)"""
    before = Atspi.Value.get_current_value(bar)
    for index, action in enumerate(action_names(bar)):
        Atspi.Action.do_action(bar, index)
        reader.pump()
        after = Atspi.Value.get_current_value(bar)
        assert after == before, "the bar's %s moved it from %g to %g" % (action, before, after)


def notice(reader: ScreenReader, pattern):
    """The last notification the program showed says `pattern` (a screen reader speaks a
    notification as it shows; Qt 6.4 has no announcement of its own)."""
    reader.wait(lambda: reader.notified and matches(pattern, reader.notified[-1]), 5,
                "the notification %r, after %r" % (pattern, reader.notified))


def blocks_announced(reader: ScreenReader, run: Run) -> list:
    """The block numbers the status line announced as its text changed, in order."""
    block = re.compile(run.heard.words["block"])
    return [int(block.fullmatch(said).group(1)) for said in reader.announced("text", block)]


def check_start_told(reader: ScreenReader, run: Run, address: str, runs: str):
    """No focus leads into the main window: as the blocks begin to go out, a notification
    says what it shows, the unit, its versions, the first block and the warning."""
    told = re.compile(re.escape("%s Ver.%s → Ver.1.30 " % (address, runs))
                      + run.heard.words["block"].replace(r"(\d+)", "1"))
    assert any(told.fullmatch(said) for said in reader.notified), \
        "the notifications: %r" % reader.notified


def check_transfer(reader: ScreenReader, run: Run, unit_log: Path, address: str,
                   runs: str = "1.20"):
    heard = run.heard
    main = reader.wait_window(*heard.main_window, 5)
    hears(reader, main, heard.main_controls + heard.main_found(address, runs), 10)
    run.check_on_screen(reader, heard.main_window[1])
    box = reader.wait_window(*heard.done_box, 20)
    hears(reader, box, heard.done_controls)
    run.check_on_screen(reader, heard.done_box[1])
    run.screenshot("outcome-box")
    # After the last block: the bar full, the status line at the last block.
    bar = reader.find(main, Heard("progress bar", heard.words["bar"]))
    assert Atspi.Value.get_current_value(bar) == PAYLOAD_SIZE, describe(bar)
    hears(reader, main, heard.main_controls + heard.main_found(address, runs, re.compile(
        heard.words["block"].replace(r"(\d+)", "32"))))

    # While the blocks went out, the bar announced its way up, block by block, to the
    # whole payload: each value as the screen reader read it when told.
    values = reader.values.get(heard.words["bar"], [])
    between = [v for v in values if 0 < v < PAYLOAD_SIZE]
    assert len(set(between)) >= 3, "the bar's moves heard: %r" % values
    assert values == sorted(values), "the bar went back: %r" % values
    assert values[-1] == PAYLOAD_SIZE, "the bar did not end full: %r" % values
    # So did the status line, as its text changed.
    blocks = blocks_announced(reader, run)
    assert len(set(blocks)) >= 3 and blocks == sorted(blocks) and blocks[-1] == 32, \
        "the status line announced the blocks %r" % blocks
    assert reader.announced("text", address), "the unit's address was not announced"
    assert reader.announced("text", "Ver.%s → Ver.1.30" % runs), "the versions were not announced"
    check_start_told(reader, run, address, runs)

    answer(reader, box, heard.ok_button)
    check_end(run)

    said = unit_log.read_text()
    verdicts = re.findall(r"http-request .* block=(\d+) verdict=(\w+)", said)
    assert verdicts == [(str(n), "ok") for n in range(32)], "the unit saw: %r" % verdicts
    assert stored_payloads(unit_log) == [built_in_payload_sha256()], "the payload differs:\n" + said


def update(run: Run):
    heard = run.heard
    reader = run.start_program()
    dialog = reader.wait_window(*heard.searching, 10)
    hears(reader, dialog, heard.searching_controls)
    check_bar_holds(reader, reader.find(dialog, Heard("progress bar", heard.words["search_bar"])))
    # Behind the dialog, the main window before a unit answered.
    main = reader.wait_window(*heard.main_window, 5)
    hears(reader, main, heard.main_controls + heard.main_searching)
    check_bar_holds(reader, reader.find(main, Heard("progress bar", heard.words["bar"])))
    run.check_on_screen(reader, heard.searching[1])
    run.screenshot("search-dialog")
    # The unit comes up while the dialog searches, and answers its next probe.
    unit = run.start_unit("A", "--unit-version=0x0120", "--http-script=*:delay=40")
    check_transfer(reader, run, unit, "10.77.0.2")


def not_found(run: Run):
    heard = run.heard
    reader = run.start_program()
    run.shown(reader, heard.searching, "searching", 10)
    # 7 s for each of the two interfaces searched. The dialog shows more than while it
    # searched: still all of it on the screen.
    dialog = run.shown(reader, heard.not_found, "not-found", 20)
    hears(reader, dialog, heard.not_found_controls + [heard.no_message])
    # What changed while the dialog was open was announced as it changed: the line that
    # nothing was found, and the cause with the firewall commands.
    for changed in [heard.words["not_found_line"], heard.cause.text]:
        assert reader.announced("label", changed), "not announced: %r" % changed
    # The focus goes to the button that searches again; a notification says the rest:
    # nothing found, and why.
    notice(reader, heard.not_found_notice)
    field = reader.find(dialog, heard.address_field)
    button = reader.find(dialog, heard.address_button)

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
    focused = [h for h in heard.not_found_controls if h.focused]
    hears(reader, dialog, [h for h in heard.not_found_controls if h not in focused]
          + [Heard(h.role, h.name) for h in focused] + [heard.refusal])
    assert reader.announced("label", heard.refusal.text), "the refusal was not announced"
    notice(reader, heard.refusal.text)
    run.check_on_screen(reader, heard.not_found[1])
    run.screenshot("refused-address")
    # The unit comes up; the user types its address over the refused one, which the field
    # holds selected.
    unit = run.start_unit("B", "--unit-version=0x0120", "--http-script=*:delay=40")
    enter("10.77.0.3")
    check_transfer(reader, run, unit, "10.77.0.3")


def choice(run: Run):
    heard = run.heard
    units = {"10.77.0.2": run.start_unit("A", "--unit-version=0x0120", "--http-script=*:delay=40"),
             "10.77.0.3": run.start_unit("B", "--unit-version=0x0110", "--http-script=*:delay=40")}
    reader = run.start_program()
    dialog = reader.wait_window(*heard.choice, 10)
    # A row for each unit: its address, version and interface, in the order they answered.
    units_heard = [("10.77.0.2", "1.20"), ("10.77.0.3", "1.10")]
    rows = heard.rows(*units_heard)
    hears(reader, dialog, heard.choice_controls + rows + heard.other_cells(*units_heard))
    # A state of its own: all of the dialog still on the screen.
    run.check_on_screen(reader, heard.choice[1])
    run.screenshot("choice")
    selected = reader.wait(lambda: next((acc for acc in descendants(dialog)
                                         if any(row.fits(acc) for row in rows)
                                         and has_state(acc, Atspi.StateType.SELECTED)),
                                        None), 5, "a row selected")
    # The focus goes to the list; a notification says why it is there, and the row
    # chosen to begin with.
    notice(reader, "%s %s" % (heard.words["choice_line"], selected.get_name()))
    if KEYBOARD:
        # The other row, as the arrow key reaches it, is said by a notification too.
        [other_row] = [row for row in rows if not row.fits(selected)]
        press_key(KEY_DOWN)
        notice(reader, other_row.name)
        selected = reader.wait(lambda: next((acc for acc in descendants(dialog)
                                             if other_row.fits(acc)
                                             and has_state(acc, Atspi.StateType.SELECTED)),
                                            None), 5, "the other row selected")
    chosen = re.search(r"([\d.]+\.\d+)", selected.get_name()).group(1)
    answer(reader, dialog, heard.choose_button)
    check_transfer(reader, run, units.pop(chosen), chosen, dict(units_heard)[chosen])
    [other] = units.values()
    assert "http-request" not in other.read_text(), "the unit not chosen got a request"


def question(run: Run):
    heard = run.heard
    unit = run.start_unit("A", "--unit-version=0x0130")
    reader = run.start_program()
    box = reader.wait_window(*heard.question_box, 10)
    hears(reader, box, heard.question_controls)
    main = reader.wait_window(*heard.main_window, 5)
    hears(reader, main, heard.main_controls + heard.main_found("10.77.0.2", "1.30", ""), 5)
    run.check_on_screen(reader, heard.question_box[1])
    run.screenshot("question")
    answer(reader, box, heard.no_button)

    def told():
        told = reader.window(*heard.question_box)
        return told if told is not None and reader.find(told, heard.nothing_sent) else None
    box = reader.wait(told, 10, "the box that says nothing was sent")
    hears(reader, box, heard.nothing_sent_controls)
    run.check_on_screen(reader, heard.question_box[1])
    run.screenshot("nothing-sent")
    answer(reader, box, heard.ok_button)
    check_end(run)
    assert "http-request" not in unit.read_text(), "the unit got a request after a no"


def failure(run: Run):
    heard = run.heard
    unit = run.start_unit("A", "--unit-version=0x0120", "--http-script=*:delay=40",
                          "--http-script=5:status=500")
    reader = run.start_program()
    run.shown(reader, heard.searching, "search-dialog", 10)
    box = run.shown(reader, heard.failed_box, "failure-box", 20)
    hears(reader, box, heard.failed_controls)
    # The window still says where the transfer stopped: at block 6, which the unit refused
    # (block numbers count from 1 on the screen, from 0 on the wire).
    main = reader.wait_window(*heard.main_window, 5)
    hears(reader, main, heard.main_controls + heard.main_found("10.77.0.2", "1.20", re.compile(
        heard.words["block"].replace(r"(\d+)", "6"))))
    check_start_told(reader, run, "10.77.0.2", "1.20")
    blocks = blocks_announced(reader, run)
    assert blocks and blocks == sorted(blocks) and blocks[-1] == 6, \
        "the status line announced the blocks %r" % blocks
    answer(reader, box, heard.ok_button)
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
    main = [w for w in windows if w.get("set_title") == '"%s"' % Hearing("ja").main_window[1]]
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
    case = sys.argv[1] if len(sys.argv) in (2, 3) else ""
    language = sys.argv[2] if len(sys.argv) == 3 else "ja"
    cases = {"update": update, "not-found": not_found, "choice": choice, "question": question,
             "failure": failure}
    if case not in cases or language not in WORDS:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    run = Run(case, language)
    try:
        cases[case](run)
        print("shown:\n  " + "\n  ".join(run.placed))
        if WAYLAND:
            windows = check_wayland_requests()
            print("the compositor was told of: " + ", ".join(windows))
    except AssertionError as fault:
        print("FAILED: %s" % fault, file=sys.stderr)
        if run.program is not None and run.errors.exists():
            print("program's standard error:\n" + run.errors.read_text(), file=sys.stderr)
        return 1
    finally:
        run.end()
    print("%s (%s): what a screen reader hears, the update and the end all as expected"
          % (case, language))
    return 0


if __name__ == "__main__":
    sys.exit(main())
