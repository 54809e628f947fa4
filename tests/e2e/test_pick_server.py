"""Picking a server in the real window, against a fake Source server on loopback that answers its
status query and A2S_PLAYER with a challenge: an answered row's tooltip, "Show players" listing
who is on it in score order in a window of its own, and joining it by the menu, a double click and
Enter, each reaching the desktop's handler for steam:// links. The handler is this test's own,
registered for the scheme through temporary XDG_DATA_HOME and XDG_CONFIG_HOME folders; it
records the link it was given. Without a handler the window says so in one short message."""

import os
import stat
import tempfile
import time
import unittest

import fakeservers
import session

SESSION = session.Session()
# The default pace asks a silent server twice, a second apart; one server is over well within this.
QUERY_WAIT = 15
ROSTER = [("Ann", 3, 61.5), ("Cy", 12, 3725.0), ("Bob", 9, 7.0)]


def setUpModule():
    SESSION.start_services()
    global ui
    import ui  # noqa: E402  (needs the buses started above)


def tearDownModule():
    SESSION.stop()


def stop_program():
    if SESSION.program is not None and SESSION.program.poll() is None:
        SESSION.program.kill()
        SESSION.program.wait()


def steam_handler(data_home, config_home, record):
    """Registers a program that appends each link it is given to `record` as the desktop's
    handler for steam:// links, the way a desktop file and mimeapps.list do it."""
    applications = os.path.join(data_home, "applications")
    os.makedirs(applications, exist_ok=True)
    recorder = os.path.join(data_home, "record-link")
    with open(recorder, "w") as script:
        script.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\n" % record)
    os.chmod(recorder, os.stat(recorder).st_mode | stat.S_IXUSR)
    with open(os.path.join(applications, "quorvalinth-test-steam.desktop"), "w") as entry:
        entry.write("[Desktop Entry]\nType=Application\nName=Steam links for a test\n"
                    "Exec=%s %%u\nMimeType=x-scheme-handler/steam;\nNoDisplay=true\n" % recorder)
    with open(os.path.join(config_home, "mimeapps.list"), "w") as defaults:
        defaults.write("[Default Applications]\n"
                       "x-scheme-handler/steam=quorvalinth-test-steam.desktop\n")


def recorded(record):
    try:
        with open(record) as links:
            return links.read().splitlines()
    except OSError:
        return []


class PickServer(unittest.TestCase):
    """One window over one fake server; each step builds on the row of the last."""

    @classmethod
    def setUpClass(cls):
        third = session.quiet_third_octet()
        cls.address = "127.0.%d.3" % third
        cls.listeners = session.Listeners()
        cls.servers = fakeservers.QueryServers()
        cls.port = session.Listeners.free_port(cls.address)
        cls.listeners.listen(cls.address, cls.port)
        cls.servers.source(cls.address, cls.port, "Pick me", 3, 16, roster=ROSTER)
        cls.data_home = tempfile.mkdtemp(prefix="quorvalinth-data-")
        cls.record = os.path.join(cls.data_home, "links")
        steam_handler(cls.data_home, SESSION.config_home(), cls.record)
        SESSION.start_program({"XDG_DATA_HOME": cls.data_home})
        cls.window = ui.MainWindow(SESSION)
        cls.window.set_range(cls.address, cls.address, typed=False)
        cls.window.port_box("Counter Strike").queryEditableText().setTextContents(str(cls.port))
        cls.window.tick("Counter Strike")
        cls.window.click_button("Refresh")
        if not session.wait_until(lambda: len(cls.window.rows()) == 1, 20):
            raise RuntimeError("the scan did not list the server: %r" % cls.window.rows())

    @classmethod
    def tearDownClass(cls):
        stop_program()
        cls.listeners.close()
        cls.servers.close()

    def cell(self, column):
        return self.window.list_view().queryTable().getAccessibleAt(0, column)

    def test_1_an_answered_row_tells_what_its_server_said(self):
        window = self.window
        self.assertEqual(self.cell(0).description, "", "a row no server answered has no tooltip")
        window.choose(window.open_menu("click", row=0), "Ask servers for names and players")
        self.assertTrue(session.wait_until(lambda: window.rows()[0][0] == "Pick me", QUERY_WAIT),
                        window.rows())
        tip = session.wait_until(lambda: self.cell(3).description or None, 5)
        session.log("tooltip: %r" % tip)
        self.assertRegex(tip or "", r"^de_dust2 \u00b7 \d+ ms \u00b7 3/16 players, 0 bots "
                                    r"\u00b7 password: no \u00b7 VAC: yes \u00b7 1\.0\.0\.71$")
        self.assertEqual(self.cell(1).description, tip)

        # Resting the pointer on the row shows the same text as a tooltip.
        SESSION.move_pointer(*ui.centre(self.cell(0)))
        shown = session.wait_until(lambda: next(
            (a for a in pyatspi_tooltips(window) if a.name == tip), None), 10)
        self.assertIsNotNone(shown, "no tooltip with the row's text appeared")

    def test_2_show_players_lists_them_by_score(self):
        window = self.window
        # From the keyboard: the menu's first item is lit, and "Show players" is five down.
        window.click(self.cell(0))
        window.open_menu("Menu")
        SESSION.xdotool("key", "Down", "Down", "Down", "Down", "Down", "Return")
        players = session.wait_until(lambda: ui.players_window(window, "Pick me"), 10)
        self.assertIsNotNone(players, "no players window titled with the server's name")
        listed = session.wait_until(lambda: ui.player_rows(players) or None, QUERY_WAIT)
        self.assertEqual(listed, [("Cy", "12", "1:02:05"), ("Bob", "9", "0:07"),
                                  ("Ann", "3", "1:01")])
        SESSION.xdotool("key", "Escape")
        self.assertTrue(session.wait_until(
            lambda: ui.players_window(window, "Pick me") is None, 10), "Escape left it open")

    def test_3_join_by_the_menu_a_double_click_and_enter(self):
        window = self.window
        link = "steam://connect/%s:%d" % (self.address, self.port)
        before = window.rows()
        window.choose(window.open_menu("click", row=0), "Join server")
        self.assertTrue(session.wait_until(lambda: recorded(self.record) == [link], 15),
                        recorded(self.record))
        x, y = ui.centre(self.cell(2))
        SESSION.xdotool("mousemove", str(x), str(y), "click", "--repeat", "2", "--delay", "80", "1")
        self.assertTrue(session.wait_until(lambda: recorded(self.record) == [link] * 2, 15),
                        recorded(self.record))
        SESSION.xdotool("key", "Return")
        self.assertTrue(session.wait_until(lambda: recorded(self.record) == [link] * 3, 15),
                        recorded(self.record))
        time.sleep(0.3)
        self.assertEqual(window.rows(), before, "joining changed the list")
        self.assertEqual(window.progress()[0], 1, "joining started a scan")


class NoHandler(unittest.TestCase):
    def test_join_without_a_handler_says_so(self):
        # Nothing registered in this session's folders, nor in fresh ones.
        defaults = os.path.join(SESSION.config_home(), "mimeapps.list")
        if os.path.exists(defaults):
            os.remove(defaults)
        listeners = session.Listeners()
        self.addCleanup(listeners.close)
        address = "127.0.%d.4" % session.quiet_third_octet()
        port = session.Listeners.free_port(address)
        listeners.listen(address, port)
        SESSION.start_program({"XDG_DATA_HOME": tempfile.mkdtemp(prefix="quorvalinth-data-")})
        self.addCleanup(stop_program)
        window = ui.MainWindow(SESSION)
        window.set_range(address, address, typed=False)
        window.port_box("Counter Strike").queryEditableText().setTextContents(str(port))
        window.tick("Counter Strike")
        window.click_button("Refresh")
        self.assertTrue(session.wait_until(lambda: len(window.rows()) == 1, 20))
        window.choose(window.open_menu("click", row=0), "Join server")
        message = session.wait_until(lambda: message_text(window), 15)
        self.assertEqual(message, "No program on this computer opens steam:// links, so the "
                                  "server cannot be joined from here.")


def pyatspi_tooltips(window):
    import pyatspi
    return pyatspi.findAllDescendants(
        window.app, lambda a: a is not None and a.getRoleName() == "tool tip")


def message_text(window):
    for child in window.app:
        if child is None or not child.getState().contains(ui.pyatspi.STATE_SHOWING):
            continue
        found = ui.pyatspi.findDescendant(
            child, lambda a: a is not None and a.getRoleName() == "label"
            and a.name.startswith("No program"))
        if found is not None:
            return found.name
    return None


if __name__ == "__main__":
    unittest.main(verbosity=2)
