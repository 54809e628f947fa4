"""The real program's windows on a bare X server: the splash floating over the desktop with its
white ground see-through, the borderless centred main window, dragging it by hand, the glyphs
lighting under the pointer, and the close glyph ending the process."""

import os
import re
import signal
import subprocess
import time
import unittest

import session
import xdisplay

SESSION = session.Session()
ROOT_COLOUR = (0x33, 0x66, 0xCC)
SPLASH_SIZE = 211
SPLASH_ATTEMPTS = 4
WHITE = (255, 255, 255)
GLYPH_NORMAL = (92, 140, 161)
GLYPH_HOVER = (125, 191, 219)  # the skin colour
HERE = os.path.dirname(os.path.abspath(__file__))
SPLASH_PICTURE = os.path.join(HERE, "..", "..", "assets", "splash.bmp")


def setUpModule():
    SESSION.start_services()
    global ui
    import ui  # noqa: E402  (needs the buses started above)


def tearDownModule():
    SESSION.stop()


def read_bmp(path):
    """Rows of (r, g, b) from an uncompressed 24-bit BMP, top row first."""
    with open(path, "rb") as f:
        data = f.read()
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = int.from_bytes(data[22:26], "little", signed=True)
    assert int.from_bytes(data[28:30], "little") == 24, "splash picture is not 24-bit"
    stride = (width * 3 + 3) & ~3
    rows = []
    for row in range(abs(height)):
        start = offset + row * stride
        rows.append([(data[start + 3 * x + 2], data[start + 3 * x + 1], data[start + 3 * x])
                     for x in range(width)])
    return rows[::-1] if height > 0 else rows


def start_and_watch_splash():
    """Starts the program and follows its splash from creation to destruction. While the splash
    is mapped the program is stopped between screenshots, so even a splash that is up for a few
    milliseconds is seen in each state it passes through. Returns the event log, the shots and
    the last bounding shape read."""
    display = SESSION.display
    display.set_root_colour(ROOT_COLOUR)
    display.watch_top_levels()
    display.pending_events()
    program = SESSION.start_program()
    log, shots, shape = [], [], None
    splash, mapped, main_mapped = None, False, False
    # Under a window manager each window is put into a frame of the manager's, and the root window
    # sees the frame mapped and unmapped: events of a frame count as its window's.
    framed = {}
    left = (session.SCREEN_WIDTH - SPLASH_SIZE) // 2
    top = (session.SCREEN_HEIGHT - SPLASH_SIZE) // 2
    deadline = time.monotonic() + 30
    while not main_mapped and time.monotonic() < deadline:
        for kind, window, width, height, parent in display.pending_events():
            if kind == xdisplay.ReparentNotify:
                frame = display.top_level_of(parent)
                if frame and frame != window:
                    framed[frame] = window
                continue
            window = framed.get(window, window)
            log.append((kind, window, width, height))
            if (kind == xdisplay.CreateNotify and splash is None
                    and (width, height) == (SPLASH_SIZE, SPLASH_SIZE)):
                splash = window
            elif window == splash and kind == xdisplay.MapNotify:
                mapped = True
            elif window == splash and kind in (xdisplay.UnmapNotify, xdisplay.DestroyNotify):
                mapped = False
            elif kind == xdisplay.MapNotify and window != splash:
                main_mapped = True
        if mapped:
            os.kill(program.pid, signal.SIGSTOP)
            try:
                shots.append(display.shot(left, top, SPLASH_SIZE, SPLASH_SIZE))
                shape = display.shape_rectangles(splash) or shape
            finally:
                os.kill(program.pid, signal.SIGCONT)
            time.sleep(0.001)
        else:
            time.sleep(0.0005)
    return log, shots, shape, splash


class StartUp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The program shapes the splash late, just before taking it down; now and then that
        # happens between two observations. A few starts make missing it on all of them unlikely
        # while a splash that is never shaped still fails.
        cls.shots = []
        for attempt in range(1, SPLASH_ATTEMPTS + 1):
            cls.log, shots, cls.shape, cls.splash = start_and_watch_splash()
            cls.shots += shots
            shaped = cls.shape is not None and len(cls.shape) > 1
            if shaped or attempt == SPLASH_ATTEMPTS:
                break
            SESSION.program.kill()
            SESSION.program.wait()
        session.log("splash shape seen on start %d" % attempt if shaped else
                    "splash never seen shaped in %d starts" % attempt)
        cls.picture = read_bmp(SPLASH_PICTURE)
        cls.window = ui.MainWindow(SESSION)
        cls.window_id = SESSION.main_window_id()
        cls.first_geometry = SESSION.window_geometry(cls.window_id)

    @classmethod
    def tearDownClass(cls):
        SESSION.program.kill()
        SESSION.program.wait()

    def test_splash_shape_leaves_out_exactly_the_white_ground(self):
        self.assertIsNotNone(self.splash, "no 211 x 211 splash window was created")
        self.assertIsNotNone(self.shape, "the splash never had a shape while mapped")
        inside = [[False] * SPLASH_SIZE for _ in range(SPLASH_SIZE)]
        for x, y, w, h in self.shape:
            for row in range(max(y, 0), min(y + h, SPLASH_SIZE)):
                for col in range(max(x, 0), min(x + w, SPLASH_SIZE)):
                    inside[row][col] = True
        wrong = [(col, row) for row in range(SPLASH_SIZE) for col in range(SPLASH_SIZE)
                 if inside[row][col] == (self.picture[row][col] == (255, 255, 255))]
        white = sum(p == (255, 255, 255) for r in self.picture for p in r)
        self.assertGreater(white, SPLASH_SIZE * SPLASH_SIZE // 4, "the picture has little white")
        self.assertEqual(wrong[:10], [], "%d pixels wrongly in or out of the shape" % len(wrong))

    def test_splash_is_gone_before_the_main_window_maps(self):
        events = [(kind, window) for kind, window, _, _ in self.log]
        self.assertIn((xdisplay.MapNotify, self.splash), events, "the splash was never mapped")
        main_map = next(i for i, (kind, window) in enumerate(events)
                        if kind == xdisplay.MapNotify and window != self.splash)
        gone = [i for i, (kind, window) in enumerate(events) if window == self.splash and kind in (
            xdisplay.UnmapNotify, xdisplay.DestroyNotify)]
        self.assertTrue(gone and gone[0] < main_map,
                        "the splash was still mapped when the main window appeared")

    def test_splash_shows_the_creature_with_the_desktop_through_its_white(self):
        creature = [(col, row) for row in range(0, SPLASH_SIZE, 2)
                    for col in range(0, SPLASH_SIZE, 2) if self.picture[row][col] != WHITE]
        ground = [(col, row) for row in range(0, SPLASH_SIZE, 2)
                  for col in range(0, SPLASH_SIZE, 2) if self.picture[row][col] == WHITE]

        def drawn(shot):
            return sum(shot.pixel(shot.left + c, shot.top + r) == self.picture[r][c]
                       for c, r in creature) / len(creature)
        painted = [shot for shot in self.shots if drawn(shot) > 0.98]
        session.log("splash: %d shots while mapped, %d with the creature drawn" % (
            len(self.shots), len(painted)))
        # The splash waits for its first expose and paints before the main window is built, so
        # at least one screenshot taken while it is mapped shows the whole creature.
        self.assertTrue(painted, "the splash was taken down before it was first painted")
        for shot in painted:
            through = sum(shot.pixel(shot.left + c, shot.top + r) == ROOT_COLOUR
                          for c, r in ground) / len(ground)
            self.assertEqual(through, 1.0, "the desktop shows through only %.3f of the white "
                             "ground" % through)

    def test_main_window_is_borderless_470_by_302_and_centred(self):
        window = self.window_id
        x, y, w, h = self.first_geometry
        self.assertEqual((w, h), (470, 302))
        self.assertEqual((x, y), ((session.SCREEN_WIDTH - w) // 2, (session.SCREEN_HEIGHT - h) // 2))
        hints = subprocess.run(["xprop", "-id", window, "_MOTIF_WM_HINTS"],
                               capture_output=True, text=True).stdout
        # flags, functions, decorations, ...: the decorations field must say "none".
        self.assertEqual(hints.split("=")[-1].split(",")[2].strip(), "0x0", hints)

    def test_window_icon_offers_both_of_its_images(self):
        icon = subprocess.run(["xprop", "-id", self.window_id, "_NET_WM_ICON"],
                              capture_output=True, text=True).stdout
        sizes = sorted(set(re.findall(r"Icon \((\d+) x (\d+)\)", icon)))
        self.assertEqual(sizes, [("16", "16"), ("32", "32")], icon[:200])

    def test_drag_areas_move_the_window_and_other_controls_do_not(self):
        window_id = SESSION.main_window_id()
        frame = self.window
        cases = [
            # (what, press point as a function of the window's position, button, moves)
            ("bare background", lambda x, y: (x + 200, y + 45), 1, True),
            ("title Label9", lambda x, y: ui.centre(frame.find("Find your quorvalinth", "label")),
             1, True),
            ("logo Image5", lambda x, y: ui.centre(frame.find("Logo")), 1, True),
            ("background, right button", lambda x, y: (x + 380, y + 225), 3, True),
            ("title Label9, right button",
             lambda x, y: ui.centre(frame.find("Find your quorvalinth", "label")), 3, True),
            ("background, middle button", lambda x, y: (x + 380, y + 225), 2, True),
            ("found-server list", lambda x, y: ui.centre(frame.list_view()), 1, False),
            ("a '.' label", lambda x, y: ui.centre(frame.find(".", "label")), 1, False),
            ("Range label", lambda x, y: ui.centre(frame.find("Range", "label")), 1, False),
        ]
        travel = (36, 22)
        for what, point, button, moves in cases:
            with self.subTest(what):
                x, y, _, _ = SESSION.window_geometry(window_id)
                px, py = point(x, y)
                SESSION.move_pointer(px, py)
                # Under a window manager the left button's drag is the manager's own move.
                system_move = moves and button == 1 and bool(SESSION.window_manager)
                pressed = SESSION.press_for_drag(button, system_move)
                for step in (1, 2, 3):
                    SESSION.move_pointer(px + travel[0] * step // 3, py + travel[1] * step // 3)
                    time.sleep(0.05)
                SESSION.release_drag(pressed)
                expected = (x + travel[0], y + travel[1]) if moves else (x, y)
                session.wait_until(
                    lambda: SESSION.window_geometry(window_id)[:2] == expected, session.SETTLE,
                    0.05)
                time.sleep(0.15)
                self.assertEqual(SESSION.window_geometry(window_id)[:2], expected)
                # With the button up the pointer goes on: the window stays where the drag left
                # it (a window manager's own move would wait for a left-button release).
                for step in (1, 2, 3):
                    SESSION.move_pointer(px + travel[0] + 15 * step, py + travel[1] + 10 * step)
                    time.sleep(0.05)
                time.sleep(0.2)
                self.assertEqual(SESSION.window_geometry(window_id)[:2], expected,
                                 "the window went on after the release")
                # Back the other way, so that the window stays well inside the screen.
                travel = (-travel[0], -travel[1]) if moves else travel

    def test_glyphs_light_under_the_pointer_and_go_dark_over_the_background(self):
        display = SESSION.display
        for name, (gx, gy) in (("Close", (10, 10)), ("Minimise", (10, 9))):
            with self.subTest(name):
                glyph = next(g for g in self.window.find_all(
                    lambda a: a is not None and a.name == name) if ui.extents(g)[2] > 0)
                left, top, _, _ = ui.extents(glyph)
                wx, wy, _, _ = SESSION.window_geometry(SESSION.main_window_id())
                background = (wx + 300, wy + 45)

                def colour():
                    return display.shot(left + gx, top + gy, 1, 1).pixel(left + gx, top + gy)
                SESSION.move_pointer(*background)
                self.assertTrue(session.wait_until(lambda: colour() == GLYPH_NORMAL,
                                                   session.SETTLE),
                                "%s glyph is %s over the background" % (name, colour()))
                started = time.monotonic()
                SESSION.move_pointer(left + gx, top + gy)
                self.assertTrue(session.wait_until(lambda: colour() == GLYPH_HOVER,
                                                   session.SETTLE, 0.002),
                                "%s glyph is %s under the pointer" % (name, colour()))
                session.log("%s glyph lit after %.0f ms" % (name, 1000 * (time.monotonic() - started)))
                SESSION.move_pointer(*background)
                self.assertTrue(session.wait_until(lambda: colour() == GLYPH_NORMAL,
                                                   session.SETTLE),
                                "%s glyph stays %s back on the background" % (name, colour()))


class Keys(unittest.TestCase):
    """Real keys on the focused Refresh button: only the key pressed last, released, clicks it."""

    @classmethod
    def setUpClass(cls):
        SESSION.start_program()
        cls.window = ui.MainWindow(SESSION)

    @classmethod
    def tearDownClass(cls):
        SESSION.program.kill()
        SESSION.program.wait()

    def test_a_key_between_enter_down_and_up_keeps_the_click_back(self):
        window = self.window
        # Two loopback addresses and no game ticked: a click scans them and launches nothing.
        third = session.quiet_third_octet()
        window.set_range("127.0.%d.1" % third, "127.0.%d.2" % third, typed=False)
        # Keys go to the window under the pointer on a bare X server: the pointer rests on the
        # "Range" label, where a click does nothing.
        window.click(window.find("Range", "label"))
        refresh = window.button("Refresh")
        refresh.queryComponent().grabFocus()
        self.assertTrue(session.wait_until(
            lambda: refresh.getState().contains(ui.pyatspi.STATE_FOCUSED), session.SETTLE))
        for between in ("comma", "exclam", "KP_Add", "Menu"):
            with self.subTest(between):
                SESSION.xdotool("keydown", "Return", "keydown", between, "keyup", "Return",
                                "keyup", between)
                time.sleep(0.5)
                self.assertEqual(window.progress_labels(), ["", ""], "Refresh was clicked")
        # The same key pressed and released does click it, so the test sees a click.
        SESSION.xdotool("key", "Return")
        self.assertTrue(window.wait_scan_end(2, timeout=session.SETTLE), window.progress_labels())


class CloseGlyph(unittest.TestCase):
    def test_lit_close_glyph_ends_the_program_at_once_with_status_0(self):
        program = SESSION.start_program()
        window = ui.MainWindow(SESSION)
        close = next(g for g in window.find_all(lambda a: a is not None and a.name == "Close")
                     if ui.extents(g)[2] > 0)
        left, top, _, _ = ui.extents(close)
        SESSION.move_pointer(left + 4, top + 4)
        SESSION.move_pointer(left + 10, top + 10)
        lit = session.wait_until(lambda: SESSION.display.shot(left + 10, top + 10, 1, 1).pixel(
            left + 10, top + 10) == GLYPH_HOVER, session.SETTLE)
        self.assertTrue(lit, "the close glyph did not light")
        started = time.monotonic()
        SESSION.xdotool("click", 1)
        status = program.wait(timeout=session.SETTLE)
        elapsed = time.monotonic() - started
        session.log("close glyph: process ended %.0f ms after the click" % (1000 * elapsed))
        self.assertEqual(status, 0)
        self.assertLess(elapsed, session.CLOSE_LIMIT)


if __name__ == "__main__":
    unittest.main(verbosity=2)
