"""A screen reader's view of a running program, through AT-SPI.

What a screen reader says of a control is its role, its accessible name (or the name of
the label that labels it), its text or value, and its description. `Heard` states one such
thing; `ScreenReader.expect` checks a list of them against a window, so that a new control
to check is one line in a test's list, and with `every` that the window shows nothing a
screen reader would speak beyond the list. `breaches` lists what no window should do to a
screen reader (a name with control characters, a label without its text, a read-only field
that says it is editable). The reader also keeps the values and the texts that the program
announced as they changed, and the notifications it showed. Waits are for a condition, with
a deadline.
"""

import re
import time
from dataclasses import dataclass
from typing import Callable, Optional, Union

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

Pattern = Union[str, "re.Pattern[str]"]

# X keysyms: the Return key, the down arrow.
KEY_RETURN = 0xFF0D
KEY_DOWN = 0xFF54

# What a screen reader speaks of a window, role by role: the controls an exhaustive list
# of a window must name. Panels, fillers, frames and a box's icon carry no words.
SPOKEN_ROLES = {"label", "text", "push button", "progress bar", "table cell", "tree",
                "table column header", "menu item", "check box", "radio button", "combo box"}
# Control characters, spoken as such or not at all; a name has none.
CONTROL = re.compile(r"[\x00-\x1f\x7f-\x9f]")


def matches(pattern: Optional[Pattern], value: Optional[str]) -> bool:
    if pattern is None:
        return True
    if value is None:
        return False
    if isinstance(pattern, str):
        return pattern == value
    return pattern.fullmatch(value) is not None


def role(acc) -> str:
    return acc.get_role_name()


def name(acc) -> str:
    return acc.get_name() or ""


def text(acc) -> Optional[str]:
    """The text a text field or label shows, or None for a control without text."""
    if "Text" not in acc.get_interfaces():
        return None
    return Atspi.Text.get_text(acc, 0, Atspi.Text.get_character_count(acc))


def spoken(shown: str) -> str:
    """A text as a name says it, on one line: each run of line breaks one space."""
    return re.sub(r"[\x00-\x1f\x7f-\x9f]+", " ", shown).strip()


def state_names(acc) -> set:
    return {Atspi.StateType(s).value_nick for s in acc.get_state_set().get_states()}


def action_names(acc) -> list:
    if "Action" not in acc.get_interfaces():
        return []
    return [Atspi.Action.get_action_name(acc, i) for i in range(Atspi.Action.get_n_actions(acc))]


def breaches(window) -> list:
    """What `window` and its showing controls do wrong to a screen reader: a name with
    control characters; a label whose text cannot be read through the Text interface, or
    whose name is not that text; a field without its text, or read only yet editable; a
    bar without its value."""
    found = []
    for acc in [window, *descendants(window)]:
        what, said, shown = role(acc), name(acc), text(acc)
        if CONTROL.search(said):
            found.append("%s: control characters in the name" % describe(acc))
        if what == "label" and shown is None:
            found.append("%s: a label without the Text interface" % describe(acc))
        elif what == "label" and said != spoken(shown):
            found.append("%s: a label whose name is not its text %r" % (describe(acc), shown))
        if what == "text" and shown is None:
            found.append("%s: a field without the Text interface" % describe(acc))
        if what == "text" and {"read-only", "editable"} <= state_names(acc):
            found.append("%s: read only and editable at once" % describe(acc))
        if what == "progress bar" and "Value" not in acc.get_interfaces():
            found.append("%s: a bar without its value" % describe(acc))
    return found


def labelled_by(acc) -> list:
    names = []
    for relation in acc.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            names += [name(relation.get_target(i)) for i in range(relation.get_n_targets())]
    return names


def has_state(acc, state) -> bool:
    return acc.get_state_set().contains(state)


def showing(acc) -> bool:
    return has_state(acc, Atspi.StateType.SHOWING)


def describe(acc) -> str:
    """One line: what a screen reader would say of `acc`, for failure messages."""
    try:
        parts = [role(acc), repr(name(acc))]
        shown = text(acc)
        if shown is not None and shown != name(acc):
            parts.append("text=%r" % shown)
        if "Value" in acc.get_interfaces():
            parts.append("value=%g/%g" % (Atspi.Value.get_current_value(acc),
                                          Atspi.Value.get_maximum_value(acc)))
        if labelled_by(acc):
            parts.append("labelled by %r" % labelled_by(acc))
        if acc.get_description():
            parts.append("description=%r" % acc.get_description())
        if has_state(acc, Atspi.StateType.FOCUSED):
            parts.append("focused")
        return " ".join(parts)
    except GLib.Error as error:
        return "gone (%s)" % error.message


def descendants(acc):
    """Every descendant of `acc` that is showing, depth first."""
    for i in range(acc.get_child_count()):
        child = acc.get_child_at_index(i)
        if child is None or not showing(child):
            continue
        yield child
        yield from descendants(child)


@dataclass
class Heard:
    """A control a screen reader finds in a window: its role and spoken name, and where
    given, the text it shows, the label that labels it, its description, its focus."""
    role: str
    name: Pattern
    text: Optional[Pattern] = None
    label: Optional[Pattern] = None
    description: Optional[Pattern] = None
    focused: bool = False

    def fits(self, acc) -> bool:
        return (role(acc) == self.role and matches(self.name, name(acc))
                and matches(self.text, text(acc) if self.text is not None else None)
                and (self.label is None or any(matches(self.label, l) for l in labelled_by(acc)))
                and matches(self.description, acc.get_description())
                and (not self.focused or has_state(acc, Atspi.StateType.FOCUSED)))


class ScreenReader:
    """Listens to one process's accessible objects, as a screen reader does: its windows,
    the values its controls announce, the focus."""

    def __init__(self, pid: int):
        self.pid = pid
        self.values = {}  # accessible name -> values announced, in order
        self.inserted = []  # (role, text inserted) as texts changed, in order
        self._values = Atspi.EventListener.new(self._on_value)
        self._values.register("object:property-change:accessible-value")
        self._texts = Atspi.EventListener.new(self._on_text)
        self._texts.register("object:text-changed:insert")
        self.notified = []  # the names of the notifications shown, in order
        self._shown = Atspi.EventListener.new(self._on_shown)
        self._shown.register("object:state-changed:showing")

    def _on_value(self, event):
        try:
            if event.source.get_process_id() != self.pid:
                return
            self.values.setdefault(name(event.source), []).append(
                Atspi.Value.get_current_value(event.source))
        except GLib.Error:
            pass  # a control that went away

    def _on_text(self, event):
        try:
            if event.source.get_process_id() == self.pid:
                self.inserted.append((role(event.source), event.any_data))
        except GLib.Error:
            pass

    def _on_shown(self, event):
        # A screen reader speaks a notification as it shows.
        try:
            if (event.source.get_process_id() == self.pid and event.detail1
                    and role(event.source) == "notification"):
                self.notified.append(name(event.source))
        except GLib.Error:
            pass

    def announced(self, control_role: str, pattern: Pattern) -> list:
        """The texts announced as inserted into a control of that role that match."""
        return [inserted for r, inserted in self.inserted
                if r == control_role and isinstance(inserted, str) and matches(pattern, inserted)]

    def pump(self):
        """Lets the events that came in reach the listener."""
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def wait(self, condition: Callable[[], object], seconds: float, what: str):
        """Waits until `condition` gives something true; returns it, or fails with `what`."""
        deadline = time.monotonic() + seconds
        while True:
            self.pump()
            try:
                result = condition()
            except GLib.Error:
                result = None  # a window that closed while it was read
            if result:
                return result
            if time.monotonic() > deadline:
                raise AssertionError("waited %g s in vain for %s" % (seconds, what))
            time.sleep(0.02)

    def application(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.pid:
                return app
        return None

    def window(self, window_role: str, window_name: Pattern):
        """The program's showing top-level window of that role and name, or None."""
        app = self.application()
        if app is None:
            return None
        for i in range(app.get_child_count()):
            window = app.get_child_at_index(i)
            if (window is not None and showing(window) and role(window) == window_role
                    and matches(window_name, name(window))):
                return window
        return None

    def wait_window(self, window_role: str, window_name: Pattern, seconds: float):
        return self.wait(lambda: self.window(window_role, window_name), seconds,
                         "the %s %r" % (window_role, window_name))

    @staticmethod
    def find(window, heard: Heard):
        return next((acc for acc in descendants(window) if heard.fits(acc)), None)

    @staticmethod
    def unlisted(window, heard_list: list) -> list:
        """The showing controls of `window` that a screen reader speaks and no entry of
        `heard_list` fits."""
        return [acc for acc in descendants(window)
                if role(acc) in SPOKEN_ROLES and not any(h.fits(acc) for h in heard_list)]

    def expect(self, window, heard_list: list, seconds: float = 5.0, every: bool = False):
        """Each control of `heard_list` is in `window`, as stated, and with `every` no
        control a screen reader speaks is left out of the list; waits for that to hold at
        once. Fails with what the screen reader finds instead."""
        def all_heard():
            return (all(self.find(window, heard) for heard in heard_list)
                    and not (every and self.unlisted(window, heard_list)))
        try:
            self.wait(all_heard, seconds, "the controls listed")
        except AssertionError:
            try:
                missing = [h for h in heard_list if not self.find(window, h)]
                extra = ([describe(acc) for acc in self.unlisted(window, heard_list)]
                         if every else [])
                found = [describe(acc) for acc in descendants(window)]
                heard = "%s: not heard:\n  %s\nnot listed:\n  %s\nheard:\n  %s" % (
                    describe(window), "\n  ".join(map(str, missing)), "\n  ".join(extra),
                    "\n  ".join(found))
            except GLib.Error:
                heard = "the window closed before the controls listed were heard"
            raise AssertionError(heard) from None

    def focused(self, window):
        return next((acc for acc in descendants(window)
                     if has_state(acc, Atspi.StateType.FOCUSED)), None)


def press_key(keysym: int):
    """A key pressed and released, as by the user (X only: Wayland takes no input from
    outside its compositor)."""
    Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)


def type_text(characters: str):
    """Text typed on the keyboard (X only)."""
    Atspi.generate_keyboard_event(0, characters, Atspi.KeySynthType.STRING)


def press(acc):
    """The control's own action, as a screen reader or a switch device activates it."""
    actions = action_names(acc)
    if "Press" not in actions:
        raise AssertionError("%s has no Press action (%r)" % (describe(acc), actions))
    Atspi.Action.do_action(acc, actions.index("Press"))
