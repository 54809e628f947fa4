"""\"Keep the list current\" in the real window, against fake game servers on loopback whose answers
the test changes while the window runs, with a short period between rounds
(QUORVALINTH_LIVE_PERIOD): a new player count shows in its row, a server that stops answering is
marked after three rounds and comes back with its next answer, rows keep their order and the
selection, and a server that appears while the window is not the active one brings a desktop
notice, which a fake notification service on the session's own bus records."""

import json
import os
import select
import socket
import subprocess
import time
import unittest

import fakeservers
import session

SESSION = session.Session()
PERIOD = "0.5"
# A round with a silent server waits for its ask and its retry, a second each; three of them and
# the period between are well within this.
MARK_WAIT = 30


def setUpModule():
    SESSION.start_services()
    global ui
    import ui  # noqa: E402  (needs the buses started above)


def tearDownModule():
    SESSION.stop()


def stop_program():
    if SESSION.program.poll() is None:
        SESSION.program.kill()
    SESSION.program.wait()


def start_window(start, end, port):
    """The window with Counter Strike ticked on `port` over a range, rounds every PERIOD."""
    SESSION.start_program({"QUORVALINTH_LIVE_PERIOD": PERIOD})
    window = ui.MainWindow(SESSION)
    window.set_range(start, end, typed=False)
    window.port_box("Counter Strike").queryEditableText().setTextContents(str(port))
    window.tick("Counter Strike")
    return window


class KeepCurrent(unittest.TestCase):
    """One window over two changing servers; each step builds on the last."""

    @classmethod
    def setUpClass(cls):
        cls.net = "127.0.%d." % session.quiet_third_octet()
        cls.servers = fakeservers.QueryServers()
        cls.port = session.Listeners.free_port(cls.net + "3")
        cls.alpha = cls.servers.changing_source(cls.net + "3", cls.port, "Alpha", 5, 16)
        cls.bravo = cls.servers.changing_source(cls.net + "5", cls.port, "Bravo", 3, 16)
        cls.window = start_window(cls.net + "1", cls.net + "10", cls.port)

    @classmethod
    def tearDownClass(cls):
        stop_program()
        cls.servers.close()

    def cells(self):
        return [(r[0], r[2], r[3]) for r in self.window.rows()]

    def players_of(self, address):
        return next((r[2] for r in self.window.rows() if r[3] == address), None)

    def test_1_a_new_player_count_shows_in_its_row(self):
        window = self.window
        window.choose(window.open_menu("click"), "Find servers that answer only their query")
        self.assertTrue(session.wait_until(lambda: sorted(self.cells()) == [
            ("Alpha", "5/16", self.net + "3"), ("Bravo", "3/16", self.net + "5")], 15),
            self.cells())
        table = window.list_view().queryTable()
        bravo_row = next(i for i, r in enumerate(window.rows()) if r[3] == self.net + "5")
        window.click(table.getAccessibleAt(bravo_row, 0))
        self.assertTrue(session.wait_until(lambda: table.isRowSelected(bravo_row), 5))
        window.choose(window.open_menu("click", row=bravo_row), "Keep the list current")

        started = time.monotonic()
        self.alpha.players = 9
        shown = session.wait_until(lambda: self.players_of(self.net + "3") == "9/16", 15, 0.005)
        session.log("live: a new player count in its row %.0f ms after the change (rounds every "
                    "%s s)" % (1000 * (time.monotonic() - started), PERIOD))
        self.assertTrue(shown, self.cells())

    def test_2_a_silent_server_is_marked_and_rows_keep_order_and_selection(self):
        window = self.window
        before = [(r[1], r[3]) for r in window.rows()]
        table = window.list_view().queryTable()
        bravo_row = next(i for i, r in enumerate(window.rows()) if r[3] == self.net + "5")
        self.bravo.answering = False
        started = time.monotonic()
        marked = session.wait_until(lambda: self.players_of(self.net + "5") == "-", MARK_WAIT, 0.05)
        session.log("live: a silent server marked %.1f s after it stopped" % (
            time.monotonic() - started))
        self.assertTrue(marked, self.cells())
        tip = table.getAccessibleAt(bravo_row, 2).description
        self.assertRegex(tip, r"^No answer since \d\d:\d\d:\d\d$")
        # Nothing moved, nothing went, and the selection stayed on the marked row.
        self.assertEqual([(r[1], r[3]) for r in window.rows()], before)
        self.assertTrue(table.isRowSelected(bravo_row))
        self.assertEqual(self.players_of(self.net + "3"), "9/16")

        self.bravo.answering = True
        self.assertTrue(session.wait_until(lambda: self.players_of(self.net + "5") == "3/16",
                                           MARK_WAIT, 0.05), self.cells())
        self.assertNotIn("No answer", table.getAccessibleAt(bravo_row, 2).description)
        self.assertEqual([(r[1], r[3]) for r in window.rows()], before)
        self.assertTrue(table.isRowSelected(bravo_row))


class Notice(unittest.TestCase):
    def test_a_new_server_while_the_window_is_not_active_brings_a_notice(self):
        service = SESSION.start_helper(
            ["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "fake_notifications.py")],
            stdout=subprocess.PIPE)
        self.assertEqual(json.loads(self.read_line(service)), {"ready": True})
        servers = fakeservers.QueryServers()
        self.addCleanup(servers.close)
        probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        probe.bind(("0.0.0.0", 0))
        port = probe.getsockname()[1]
        probe.close()
        # Turned on in a run before, as a user's choice is kept.
        settings = os.path.join(SESSION.config_home(), "quorvalinth")
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, "quorvalinth.conf"), "w") as stored:
            stored.write("[Window]\nKeepListCurrent=true\n")
        window = start_window("127.0.0.1", "127.0.0.1", port)
        self.addCleanup(stop_program)
        self.assertTrue(ui.is_checked(ui.menu_item(window.open_menu("click"),
                                                   "Keep the list current")))
        SESSION.xdotool("key", "Escape")
        # The main window stops being the active one: minimised under a window manager; on a bare
        # X server, which minimises nothing, the keyboard goes to the root window instead.
        if SESSION.window_manager:
            ui.press(next(g for g in window.find_all(lambda a: a is not None and
                                                     a.name == "Minimise")))
        else:
            SESSION.xdotool("windowfocus", SESSION.display.root)
        self.assertTrue(session.wait_until(
            lambda: not window.frame.getState().contains(ui.pyatspi.STATE_ACTIVE), 10))

        started = time.monotonic()
        servers.source_on_broadcast("Newcomer", 4, 12, port=port)
        line = self.read_line(service, timeout=20)
        session.log("live: the desktop notice %.0f ms after the server came up" % (
            1000 * (time.monotonic() - started)))
        self.assertIsNotNone(line, "no notice came")
        notice = json.loads(line)
        self.assertEqual(notice["app"], "Quorvalinth")
        self.assertEqual(notice["summary"], "New game server: Newcomer")
        self.assertEqual(notice["body"], "Counter Strike at 127.0.0.1, 4/12 players")
        self.assertTrue(session.wait_until(lambda: ("Newcomer", "4/12", "127.0.0.1") in [
            (r[0], r[2], r[3]) for r in window.rows()], 10), window.rows())

    @staticmethod
    def read_line(process, timeout=10):
        ready, _, _ = select.select([process.stdout], [], [], timeout)
        return process.stdout.readline().decode() if ready else None


if __name__ == "__main__":
    unittest.main(verbosity=2)
