"""A thousand random clicks and key presses on the real window while it scans: the three buttons,
the game check boxes, and digits, dots and deletions typed into the fourth-octet boxes and the
port boxes. The first three octets are never touched, so every target stays in 127.0.x.0/24.
Afterwards the program must still run, be idle after a Cancel, show well-formed texts, list only
listeners, and scan correctly again."""

import os
import random
import time
import unittest

import session

SESSION = session.Session()
ACTIONS = 1000
KEYS = [["BackSpace"], ["BackSpace", "BackSpace"], ["period"]] + [[str(d)] for d in range(10)]
# A window that keeps answering shows a hover change within a frame or two, some hundred
# milliseconds at worst on a machine whose cores are busy with other work; one whose event loop a
# scan starves stays silent for seconds.
RESPONSE_LIMIT = 1.0
HOSTS = (10, 77, 200)


def setUpModule():
    SESSION.start_services()
    global ui
    import ui  # noqa: E402  (needs the buses started above)


def tearDownModule():
    SESSION.stop()


class InputStorm(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        SESSION.start_program()
        cls.window = ui.MainWindow(SESSION)
        cls.net = "127.0.%d." % session.quiet_third_octet()
        cls.port = session.Listeners.free_port(cls.net + "1")
        cls.listeners = session.Listeners()
        for host in HOSTS:
            cls.listeners.listen(cls.net + str(host), cls.port)

    @classmethod
    def tearDownClass(cls):
        cls.listeners.close()
        if SESSION.program.poll() is None:
            SESSION.program.kill()
        SESSION.program.wait()

    def set_ports(self):
        for game in ui.GAMES:
            self.window.port_box(game).queryEditableText().setTextContents(str(self.port))

    def storm_targets(self):
        window = self.window
        clicks = [ui.centre(window.button(c)) for c in ("Refresh", "Quick refresh", "Cancel")]
        clicks += [(ui.extents(window.check_box(g))[0] + 8, ui.centre(window.check_box(g))[1])
                   for g in ui.GAMES]
        boxes = [ui.centre(window.find(n, "text")) for n in ("From octet 4", "To octet 4")]
        boxes += [ui.centre(window.port_box(g)) for g in ui.GAMES]
        return clicks, boxes

    def assert_rows_are_listeners(self, rows, allowed_games):
        listeners = {self.net + str(h) for h in HOSTS}
        wildcard = session.wildcard_ports()
        for row in rows:
            name, kind, players, address = row
            self.assertEqual((name, players), ("..", ".."), row)
            caption, _, tick = kind.partition("|")
            self.assertIn(caption, allowed_games, row)
            self.assertRegex(tick, r"^-?\d+$", row)
            if wildcard:
                # Something on the machine accepts on every address: only the network is known.
                self.assertTrue(address.startswith(self.net), row)
            else:
                self.assertIn(address, listeners, row)

    def test_storm_then_cancel_leaves_a_consistent_idle_window(self):
        window = self.window
        seed = int(os.environ.get("QV_STORM_SEED", random.randrange(1 << 30)))
        rng = random.Random(seed)
        session.log("storm seed %d (QV_STORM_SEED repeats it)" % seed)
        window.set_range(self.net + "0", self.net + "255", typed=False)
        self.set_ports()
        window.tick("Counter Strike")
        clicks, boxes = self.storm_targets()

        answers = []
        rows_seen = 0
        display = SESSION.display
        started = time.monotonic()
        for done in range(1, ACTIONS + 1):
            if rng.random() < 0.5:
                display.move_pointer(*rng.choice(clicks))
                display.click()
            else:
                display.move_pointer(*rng.choice(boxes))
                display.click()
                for key in rng.choice(KEYS):
                    display.key(key)
            # A pause of a few milliseconds: fast for a person, and the clicks stay clicks
            # instead of merging into double clicks at one place.
            time.sleep(rng.uniform(0.002, 0.02))
            if done % 100 == 0:
                self.assertIsNone(SESSION.program.poll(), "the program ended during the storm")
                # Typing soon spoils every port and bound; put them back now and then, so that
                # the storm keeps running scans that find servers.
                window.set_range(self.net + "0", self.net + "255", typed=False)
                self.set_ports()
            if done % 200 == 0:
                answers.append(window.answer_time())
            if done % 20 == 10:
                rows = window.rows()
                self.assert_rows_are_listeners(rows, ui.GAMES)
                rows_seen += len(rows)
        storm_time = time.monotonic() - started
        session.log("storm: %d actions in %.1f s; answer times %s ms; %d rows at checkpoints" % (
            ACTIONS, storm_time, [round(1000 * a) for a in answers], rows_seen))
        self.assertLess(max(answers), RESPONSE_LIMIT)

        # A final Cancel, then an idle spell: no run may still be going. On a busy machine the
        # click is handled later: wait until the texts hold still, as they do once it is.
        window.click_button("Cancel")
        settled = window.wait_still()
        rows = window.rows()
        session.log("after the storm: progress %r, %d rows" % (settled, len(rows)))
        time.sleep(1.0)
        self.assertEqual(window.progress(), settled, "a run went on after the final Cancel")
        labels = window.progress_labels()
        self.assertEqual(len(labels), 2, labels)
        for text in labels:
            self.assertTrue(text == "" or ui.SCANNED.match(text) or ui.CONNECTIONS.match(text),
                            "malformed progress text %r" % text)
        self.assert_rows_are_listeners(rows, ui.GAMES)

        # And the window still scans: one game, the listeners' port, the whole /24.
        window.set_range(self.net + "0", self.net + "255", typed=False)
        self.set_ports()
        for game in ui.GAMES:
            window.tick(game, game == "Counter Strike")
        before = window.rows()
        window.click_button("Refresh")
        # The storm's last run may show the same count: this run's rows carry new tags.
        session.wait_until(lambda: window.progress() == (256, 256) and (
            len(window.rows()) >= len(HOSTS) and window.rows() != before), 60, 0.1)
        self.assertEqual(window.progress(), (256, 256), "no full run after the storm")
        # A moment more for a row that should not come.
        time.sleep(0.4)
        rows = window.rows()
        self.assert_rows_are_listeners(rows, ["Counter Strike"])
        self.assertEqual(sorted(r[3] for r in rows), sorted(self.net + str(h) for h in HOSTS))


if __name__ == "__main__":
    unittest.main(verbosity=2)
