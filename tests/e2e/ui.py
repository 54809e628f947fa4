"""The main window as an assistive-technology client sees it, plus real pointer and keyboard input
aimed at the places AT-SPI reports. Import only after Session.start_services(): pyatspi picks up
the session and accessibility buses when it is first loaded."""

import re
import time

import pyatspi
from gi.repository import GLib

import session

APP_NAME = "Quorvalinth"
GAMES = ["Counter Strike", "Battlefield 1942", "Half-Life", "Half-Life \u00b2"]
FROM_BOXES = ["From octet %d" % i for i in range(1, 5)]
TO_BOXES = ["To octet %d" % i for i in range(1, 5)]
GLYPH_NORMAL = (92, 140, 161)
GLYPH_HOVER = (125, 191, 219)  # the skin colour
SCANNED = re.compile(r"^(\d+) IP-adresses scanned$")
CONNECTIONS = re.compile(r"^(\d+) connections$")


def extents(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def centre(accessible):
    x, y, w, h = extents(accessible)
    return x + w // 2, y + h // 2


def action_names(accessible):
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def press(accessible):
    """Runs the accessible's press action; returns how long the call took to come back."""
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    index = names.index("Press")
    started = time.monotonic()
    action.doAction(index)
    return time.monotonic() - started


def round_trip(accessible, count=3):
    """The slowest of `count` questions the program must answer itself (an accessible's extents,
    which no client keeps): what one round trip costs right now on this machine."""
    slowest = 0.0
    for _ in range(count):
        started = time.monotonic()
        extents(accessible)
        slowest = max(slowest, time.monotonic() - started)
    return slowest


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


def menu_item(menu, text):
    for item in menu:
        if item is not None and item.name == text and item.getRoleName() == "menu item":
            return item
    raise LookupError("no menu item %r in %r" % (text, [item.name for item in menu]))


def is_enabled(accessible):
    return accessible.getState().contains(pyatspi.STATE_ENABLED)


def is_checked(accessible):
    return accessible.getState().contains(pyatspi.STATE_CHECKED)


class MenuWatcher:
    """Popup menus as a screen reader finds them: a menu is a window of its own that is no child
    of the main window, and AT-SPI announces it with its "showing" state when it opens."""

    def __init__(self):
        self._shown = []
        pyatspi.Registry.registerEventListener(self._showing, "object:state-changed:showing")

    def _showing(self, event):
        if event.detail1 and event.source is not None and \
                event.source.getRoleName() == "popup menu":
            self._shown.append(event.source)

    def reset(self):
        self._pump()
        self._shown = []

    def wait(self, timeout=session.SETTLE):
        deadline = time.monotonic() + timeout
        while not self._shown and time.monotonic() < deadline:
            self._pump()
            time.sleep(0.01)
        return self._shown[-1] if self._shown else None

    @staticmethod
    def _pump():
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass


_menu_watcher = None


class MainWindow:
    def __init__(self, sess, timeout=session.SETTLE):
        self.session = sess
        self.app = session.wait_until(self._find_app, timeout, 0.1)
        if self.app is None:
            raise RuntimeError("the program did not appear on the accessibility bus; it printed:\n"
                               + sess.program_output())
        self.frame = session.wait_until(
            lambda: self._first(self.app, lambda a: a.name == session.MAIN_CAPTION), timeout, 0.1)
        if self.frame is None:
            raise RuntimeError("the main window did not appear on the accessibility bus")
        # The window is on the bus once the program has shown it, which is before the X server
        # has mapped it; under a window manager, before the manager has framed, placed and mapped
        # it. A click sent before then lands on whatever lies below, and a busy machine makes that
        # gap long enough to matter: wait until the window is on the screen where the program
        # says it is.
        if not session.wait_until(self._on_screen, timeout, 0.1):
            raise RuntimeError("the main window is not on the screen where AT-SPI places it")
        self._cache = {}

    def _on_screen(self):
        window = self.session.main_window_id(timeout=0)
        return window is not None and self.session.window_geometry(window) == extents(self.frame)

    @staticmethod
    def _find_app():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == APP_NAME:
                return app
        return None

    @staticmethod
    def _first(root, predicate):
        return pyatspi.findDescendant(root, predicate)

    def find(self, name, role=None):
        key = (name, role)
        if key not in self._cache:
            found = self._first(self.frame, lambda a: a is not None and a.name == name and (
                role is None or a.getRoleName() == role))
            if found is None:
                raise LookupError("no control named %r (role %r)" % (name, role))
            self._cache[key] = found
        return self._cache[key]

    def find_all(self, predicate):
        return pyatspi.findAllDescendants(self.frame, predicate)

    def button(self, caption):
        return self.find(caption, "push button")

    def check_box(self, game):
        return self.find(game, "check box")

    def port_box(self, game):
        return self.find(game + " port", "text")

    def list_view(self):
        return self.find("Found servers")

    # --- reading --------------------------------------------------------------------------

    def progress(self):
        """(addresses scanned, connections) from the two progress labels; None before a scan."""
        scanned = connections = None
        for label in self.find_all(lambda a: a is not None and a.getRoleName() == "label"):
            if SCANNED.match(label.name):
                scanned = int(SCANNED.match(label.name).group(1))
            elif CONNECTIONS.match(label.name):
                connections = int(CONNECTIONS.match(label.name).group(1))
        return scanned, connections

    def progress_labels(self):
        """The texts of every label that is neither fixed chrome nor a dot: the progress texts."""
        fixed = {"Find your quorvalinth", "Range", "."}
        return [label.name for label in
                self.find_all(lambda a: a is not None and a.getRoleName() == "label")
                if label.name not in fixed]

    def rows(self):
        table = self.list_view().queryTable()
        return [tuple(table.getAccessibleAt(r, c).name for c in range(table.nColumns))
                for r in range(table.nRows)]

    def is_checked(self, game):
        return self.check_box(game).getState().contains(pyatspi.STATE_CHECKED)

    # --- real input -----------------------------------------------------------------------

    def click(self, accessible, dx=None, dy=None):
        x, y, w, h = extents(accessible)
        self.session.click_at(x + (w // 2 if dx is None else dx), y + (h // 2 if dy is None else dy))

    def type_into(self, accessible, text):
        """Clicks into a text box, selects what it holds and types over it with real keys; an
        empty text deletes the selection."""
        self.click(accessible)
        keys = ["key", "--clearmodifiers", "ctrl+a"]
        if text:
            self.session.xdotool(*keys)
            self.session.type_text(text)
        else:
            self.session.xdotool(*keys, "BackSpace")

    def set_range(self, start, end, typed=True):
        """Writes two dotted addresses into the from and to rows."""
        for names, address in ((FROM_BOXES, start), (TO_BOXES, end)):
            for name, octet in zip(names, address.split(".")):
                box = self.find(name, "text")
                if typed:
                    self.type_into(box, octet)
                else:
                    box.queryEditableText().setTextContents(octet)
        expected = start.split(".") + end.split(".")
        got = session.wait_until(
            lambda: [text_of(self.find(n, "text")) for n in FROM_BOXES + TO_BOXES] == expected,
            session.SETTLE)
        if not got:
            raise AssertionError("range boxes hold %r, not %r" % (
                [text_of(self.find(n, "text")) for n in FROM_BOXES + TO_BOXES], expected))

    def tick(self, game, ticked=True):
        if self.is_checked(game) != ticked:
            # The port box covers the right end of the check box: aim at the tick mark.
            self.click(self.check_box(game), dx=8)
        if not session.wait_until(lambda: self.is_checked(game) == ticked, session.SETTLE):
            raise AssertionError("%s did not become %s" % (game, "ticked" if ticked else "clear"))

    def click_button(self, caption):
        self.click(self.button(caption))

    def answer_time(self, limit=2.0):
        """How long the window takes to show a hover change: the pointer goes onto the minimise
        glyph and back onto the bare background, and the glyph's pixel is watched until it lights
        and goes dark again. Returns the slower of the two, or `limit` when one never came."""
        glyph = next(g for g in self.find_all(lambda a: a is not None and a.name == "Minimise")
                     if extents(g)[2] > 0)
        left, top, _, _ = extents(glyph)
        x, y = left + 10, top + 9
        display = self.session.display

        def colour():
            return display.shot(x, y, 1, 1).pixel(x, y)
        worst = 0.0
        for target, want in (((x, y), GLYPH_HOVER), ((left - 60, top + 200), GLYPH_NORMAL)):
            started = time.monotonic()
            display.move_pointer(*target)
            if not session.wait_until(lambda: colour() == want, limit, 0.002):
                return limit
            worst = max(worst, time.monotonic() - started)
        return worst

    # --- the found-server list's context menu ---------------------------------------------

    @property
    def menus(self):
        # One for the whole script, made on first use: a listener makes the program send those
        # events, which the scripts that never open a menu do without.
        global _menu_watcher
        if _menu_watcher is None:
            _menu_watcher = MenuWatcher()
        return _menu_watcher

    def open_menu(self, how, row=None):
        """Opens the list's context menu and returns it as AT-SPI shows it. `how` is "click" (a
        right click on view row `row`, or below the rows when None) or the keys to press while
        the list has the focus ("Menu", "shift+F10")."""
        self.menus.reset()
        if how == "click":
            table = self.list_view().queryTable()
            if row is None:
                x, y, w, h = extents(self.list_view())
                self.session.click_at(x + w // 2, y + h - 30, 3)
            else:
                self.session.click_at(*centre(table.getAccessibleAt(row, 0)), 3)
        else:
            self.session.xdotool("key", "--clearmodifiers", how)
        menu = self.menus.wait()
        if menu is None:
            raise AssertionError("no menu appeared after %s" % how)
        return menu

    def choose(self, menu, text):
        """Clicks a menu item with the real pointer."""
        self.session.click_at(*centre(menu_item(menu, text)))

    def wait_scan_end(self, expected_scanned, timeout=60):
        """Waits until the scanned count reaches `expected_scanned` and holds still."""
        return session.wait_until(lambda: self.progress()[0] == expected_scanned, timeout, 0.1)

    def wait_still(self, hold=1.0, timeout=session.SETTLE):
        """Waits until the progress texts stay the same for `hold` seconds, and returns them then:
        after a Cancel, once the program has handled the click. A run that goes on never holds
        still before its end."""
        last = [self.progress(), time.monotonic()]

        def held():
            now = self.progress()
            if now != last[0]:
                last[:] = [now, time.monotonic()]
            return time.monotonic() - last[1] >= hold
        session.wait_until(held, timeout, 0.1)
        return last[0]


def players_window(window, title):
    """The players window titled `title` while it shows, else None."""
    for child in window.app:
        if child is not None and child.name == title and \
                child.getState().contains(pyatspi.STATE_SHOWING):
            return child
    return None


def player_rows(players):
    """The players window's rows: name, score and time of each."""
    table = pyatspi.findDescendant(
        players, lambda a: a is not None and a.name == "Players" and a.getRoleName() in (
            "tree table", "table", "tree")).queryTable()
    return [tuple(table.getAccessibleAt(r, c).name for c in range(table.nColumns))
            for r in range(table.nRows)]
