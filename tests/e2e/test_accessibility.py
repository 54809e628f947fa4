"""The main window through a real assistive-technology client (AT-SPI): every control found by
its accessible name, texts read and written, press actions that answer at once, and a scan typed
and clicked with real input whose rows are read back cell by cell."""

import re
import time
import unittest

import session

SESSION = session.Session()
GLYPH_HOVER = (125, 191, 219)
# How long an AT-SPI press may keep the client waiting. The press only queues the click: it costs
# one round trip to the program, as a plain question does. A click run inside the D-Bus call would
# keep the client for the whole run it starts, seconds. On a busy machine a round trip alone can
# near half a second, so the bound grows with the slowest of a few questions asked just before.
PRESS_LIMIT = 0.5
ROUND_TRIPS_PER_PRESS = 5


def setUpModule():
    SESSION.start_services()
    global ui
    import ui  # noqa: E402  (needs the buses started above)


def tearDownModule():
    SESSION.stop()


def start_window():
    SESSION.start_program()
    return ui.MainWindow(SESSION)


def stop_program():
    if SESSION.program.poll() is None:
        SESSION.program.kill()
    SESSION.program.wait()


class Controls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.window = start_window()

    @classmethod
    def tearDownClass(cls):
        stop_program()

    def test_octet_and_port_boxes_are_named_readable_and_editable(self):
        # The suggestion around 127.0.1.1: octets 1 and 2 as they stand, octet 3 from 0 to 10.
        expected = {
            "From octet 1": "127", "From octet 2": "0", "From octet 3": "0", "From octet 4": "1",
            "To octet 1": "127", "To octet 2": "0", "To octet 3": "10", "To octet 4": "20",
            "Counter Strike port": "27015", "Battlefield 1942 port": "14567",
            "Half-Life port": "6003", "Half-Life \u00b2 port": "27015",
        }
        for name, text in expected.items():
            with self.subTest(name):
                box = self.window.find(name, "text")
                self.assertEqual(ui.text_of(box), text)
                editable = box.queryEditableText()
                editable.setTextContents("42")
                self.assertTrue(session.wait_until(lambda: ui.text_of(box) == "42",
                                                   session.SETTLE))
                editable.setTextContents(text)
                self.assertTrue(session.wait_until(lambda: ui.text_of(box) == text,
                                                   session.SETTLE))

    def test_check_boxes_buttons_and_glyphs_have_their_names_and_actions(self):
        for game in ui.GAMES:
            with self.subTest(game):
                self.assertFalse(self.window.is_checked(game))
        for caption in ("Refresh", "Quick refresh", "Cancel"):
            with self.subTest(caption):
                button = self.window.button(caption)
                self.assertIn("Press", ui.action_names(button))
                # The control's type name: Qt's bridge has no class-name field and leaves the
                # attributes empty, so the description carries it.
                self.assertEqual(button.description, "Quorvalinth.VykXpButton")
        for glyph in ("Minimise", "Close"):
            with self.subTest(glyph):
                shown = [g for g in self.window.find_all(lambda a: a is not None and a.name == glyph)
                         if ui.extents(g)[2] > 0]
                self.assertEqual(len(shown), 1, "one %s glyph on the screen" % glyph)
                self.assertEqual(shown[0].getRoleName(), "push button")
                self.assertIn("Press", ui.action_names(shown[0]))

    def test_check_boxes_are_whole_105_by_17_and_toggle_anywhere_on_it(self):
        for game in ui.GAMES:
            with self.subTest(game):
                box = self.window.check_box(game)
                self.assertEqual(ui.extents(box)[2:], (105, 17))
                # Right of the caption and low on the control, short of the port box over the
                # last 9 pixels: a classic check box toggles there too.
                for dx, dy in ((90, 14), (1, 1)):
                    before = self.window.is_checked(game)
                    self.window.click(box, dx=dx, dy=dy)
                    self.assertTrue(session.wait_until(
                        lambda: self.window.is_checked(game) != before, session.SETTLE), (dx, dy))

    def test_list_has_its_four_headers_and_progress_labels_start_empty(self):
        found = self.window.list_view()
        headers = [child.name for child in found if child.getRoleName() == "table column header"]
        self.assertEqual(headers, ["Name", "Type", "Players", "IP"])
        self.assertEqual(found.queryTable().nRows, 0)
        self.assertEqual(self.window.progress_labels(), ["", ""])


class TypedScan(unittest.TestCase):
    """A range typed key by key, a game ticked and its port typed, Refresh clicked: the rows are
    exactly the listeners of the range."""

    @classmethod
    def setUpClass(cls):
        cls.window = start_window()
        cls.listeners = session.Listeners()

    @classmethod
    def tearDownClass(cls):
        cls.listeners.close()
        stop_program()

    def test_rows_of_the_listeners_appear_cell_by_cell(self):
        third = session.quiet_third_octet()
        port = session.Listeners.free_port("127.0.%d.3" % third)
        hosts = [3, 7, 12, 20]
        for host in hosts:
            self.listeners.listen("127.0.%d.%d" % (third, host), port)
        # A listener just outside the range, on the same port: it must not be listed.
        self.listeners.listen("127.0.%d.21" % third, port)

        window = self.window
        window.set_range("127.0.%d.1" % third, "127.0.%d.20" % third)
        window.type_into(window.port_box("Counter Strike"), str(port))
        self.assertTrue(session.wait_until(
            lambda: ui.text_of(window.port_box("Counter Strike")) == str(port), session.SETTLE))
        window.tick("Counter Strike")
        window.click_button("Refresh")
        self.assertTrue(window.wait_scan_end(20, timeout=60), "scan did not reach 20 addresses")
        self.assertEqual(window.progress(), (20, 20))
        rows = session.wait_until(lambda: len(window.rows()) >= len(hosts) and window.rows(),
                                  session.SETTLE)
        time.sleep(0.3)
        rows = window.rows()
        self.assertEqual(len(rows), len(hosts), rows)
        for name, kind, players, address in rows:
            self.assertEqual((name, players), ("..", ".."))
            self.assertRegex(kind, r"^Counter Strike\|-?\d+$")
        self.assertEqual(sorted(r[3] for r in rows),
                         sorted("127.0.%d.%d" % (third, h) for h in hosts))


class LongScan(unittest.TestCase):
    """A whole /16 on loopback with every game ticked: long enough to press things during it."""

    @classmethod
    def setUpClass(cls):
        cls.window = start_window()
        window = cls.window
        window.set_range("127.1.0.0", "127.1.255.255", typed=False)
        # Nothing listens on these ports, so every probe is refused at once.
        port = session.Listeners.free_port()
        for game in ui.GAMES:
            window.port_box(game).queryEditableText().setTextContents(str(port))
            window.tick(game)

    @classmethod
    def tearDownClass(cls):
        stop_program()

    def test_1_press_actions_answer_at_once_and_cancel_stops_the_run(self):
        window = self.window
        took, limits = {}, {}

        def press(what, caption):
            button = window.button(caption)
            limits[what] = max(PRESS_LIMIT, ROUND_TRIPS_PER_PRESS * ui.round_trip(button))
            took[what] = ui.press(button)
        press("Refresh", "Refresh")
        self.assertTrue(session.wait_until(lambda: (window.progress()[0] or 0) > 200, 60),
                        "the scan did not get going")
        press("Quick refresh", "Quick refresh")
        press("Refresh again", "Refresh")
        started = time.monotonic()
        label = window.progress()
        took["label read"] = time.monotonic() - started
        session.log("during a scan: " + ", ".join(
            "%s %.0f ms" % (what, 1000 * seconds) + (
                " (bound %.0f)" % (1000 * limits[what]) if what in limits else "")
            for what, seconds in took.items()))
        for what, limit in limits.items():
            self.assertLess(took[what], limit, what)
        self.assertLess(label[0], 65536)

        window.click_button("Cancel")
        # The click is handled when the program gets round to it, later on a busy machine: what
        # counts is that the run then holds still.
        stopped = window.wait_still()
        time.sleep(1.0)
        later = window.progress()
        session.log("cancelled at %d of 65536 addresses" % stopped[0])
        self.assertEqual(later, stopped, "the run went on after Cancel")
        self.assertLess(stopped[0], 65536)
        # Every completed position launched one probe per ticked game.
        self.assertEqual(stopped[1], 4 * stopped[0])

    def test_2_close_glyph_during_a_scan_ends_the_process_at_once(self):
        window = self.window
        window.click_button("Refresh")
        self.assertTrue(session.wait_until(lambda: (window.progress()[0] or 0) > 100, 60))
        close = next(g for g in window.find_all(lambda a: a is not None and a.name == "Close")
                     if ui.extents(g)[2] > 0)
        left, top, _, _ = ui.extents(close)
        SESSION.move_pointer(left + 10, top + 10)
        lit = session.wait_until(lambda: SESSION.display.shot(left + 10, top + 10, 1, 1).pixel(
            left + 10, top + 10) == GLYPH_HOVER, session.SETTLE)
        self.assertTrue(lit, "the close glyph did not light during the scan")
        started = time.monotonic()
        SESSION.xdotool("click", 1)
        status = SESSION.program.wait(timeout=session.SETTLE)
        elapsed = time.monotonic() - started
        session.log("close glyph during a scan: ended after %.0f ms" % (1000 * elapsed))
        self.assertEqual(status, 0)
        self.assertLess(elapsed, session.CLOSE_LIMIT)


if __name__ == "__main__":
    unittest.main(verbosity=2)
