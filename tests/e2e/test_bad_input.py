"""Bad input typed with real keys into the real window: octet texts that are empty, not numbers,
too long, negative or above 255, a from above its to, the whole IPv4 space, and port texts that
are no port. The window must keep answering, scan what is valid and list nothing for the rest.
Every range that is scanned stays on 127.0.x.0/24."""

import time
import unittest

import session

SESSION = session.Session()
# The window must show a hover change within this time after any of the inputs below. A window
# that keeps answering does so within a frame or two (a few milliseconds on a quiet machine, some
# hundred on one whose cores are busy with other work); one that walks a typed range instead
# stays silent for seconds.
RESPONSE_LIMIT = 1.0


def setUpModule():
    SESSION.start_services()
    global ui
    import ui  # noqa: E402  (needs the buses started above)


def tearDownModule():
    SESSION.stop()


class BadInput(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        SESSION.start_program()
        cls.window = ui.MainWindow(SESSION)
        cls.third = session.quiet_third_octet()
        cls.net = "127.0.%d." % cls.third
        cls.port = session.Listeners.free_port(cls.net + "3")
        cls.listeners = session.Listeners()
        for host in (3, 252, 253):
            cls.listeners.listen(cls.net + str(host), cls.port)
        cls.window.set_range(cls.net + "1", cls.net + "5")
        cls.window.type_into(cls.window.port_box("Counter Strike"), str(cls.port))
        cls.window.tick("Counter Strike")
        cls.answers = []

    @classmethod
    def tearDownClass(cls):
        cls.listeners.close()
        session.log("answer times after bad input: worst %.0f ms of %d" % (
            1000 * max(cls.answers, default=0), len(cls.answers)))
        if SESSION.program.poll() is None:
            SESSION.program.kill()
        SESSION.program.wait()

    def assert_answers(self, after):
        self.assertIsNone(SESSION.program.poll(), "the program stopped after %s" % after)
        took = self.window.answer_time()
        self.answers.append(took)
        self.assertLess(took, RESPONSE_LIMIT, "no answer in time after %s" % after)

    def refresh_and_read(self, expected_positions, hosts):
        """Clicks Refresh and returns the rows once the run is over and the listeners of `hosts`
        are listed, or once a generous time has passed."""
        window = self.window
        before = window.rows()
        window.click_button("Refresh")
        if expected_positions:
            # The last run may have shown the same count and rows: this run's rows carry new tags.
            addresses = sorted(self.net + str(h) for h in hosts)

            def listed():
                rows = window.rows()
                return (window.progress()[0] == expected_positions and rows != before
                        and sorted(r[3] for r in rows) == addresses)
            session.wait_until(listed, 60, 0.1)
            self.assertEqual(window.progress()[0], expected_positions,
                             "the run did not reach %d addresses (%r)" % (
                                 expected_positions, window.progress()))
        else:
            # An empty target list: the run only clears the list.
            self.assertTrue(session.wait_until(lambda: window.rows() == [], session.SETTLE),
                            "Refresh did not clear the list")
        # A moment more for a row that should not come.
        time.sleep(0.4)
        return window.rows()

    def assert_rows(self, rows, hosts, game="Counter Strike"):
        for name, kind, players, _ in rows:
            self.assertEqual((name, players), ("..", ".."))
            self.assertRegex(kind, r"^%s\|-?\d+$" % game)
        self.assertEqual(sorted(r[3] for r in rows), sorted(self.net + str(h) for h in hosts))

    def test_1_octet_texts(self):
        window = self.window
        low, high = window.find("From octet 4", "text"), window.find("To octet 4", "text")
        cases = [
            # (what, typed from, typed to, text the to box then holds, positions, hosts listed)
            ("valid", "1", "5", "5", 5, [3]),
            ("empty to box", "1", "", "", 0, []),
            ("256 past the end", "250", "256", "256", 7, [252, 253]),
            ("letters", "1", "abc", "abc", 0, []),
            ("999 past the end", "250", "999", "999", 750, [252, 253]),
            ("from above to", "5", "3", "3", 0, []),
            ("fourth character refused", "1", "1234", "123", 123, [3]),
            # Signs make numbers: "-1" lists -1 and 0 as well, and -1 is no address.
            ("negative from", "-1", "5", "5", 7, [3]),
            ("plus sign", "+3", "5", "5", 3, [3]),
        ]
        for what, typed_from, typed_to, held, positions, hosts in cases:
            with self.subTest(what):
                window.type_into(low, typed_from)
                window.type_into(high, typed_to)
                self.assertTrue(session.wait_until(lambda: ui.text_of(high) == held,
                                                   session.SETTLE),
                                "to box holds %r" % ui.text_of(high))
                self.assertEqual(ui.text_of(low), typed_from[:3])
                self.assert_answers("typing %r / %r" % (typed_from, typed_to))
                rows = self.refresh_and_read(positions, hosts)
                self.assert_answers("a scan of %r / %r" % (typed_from, typed_to))
                self.assert_rows(rows, hosts)

    def test_2_port_texts(self):
        window = self.window
        window.set_range(self.net + "1", self.net + "5")
        # Counter Strike keeps the listeners' port and shows that the run happened; the second
        # game gets the bad texts. Above 65535 by exactly 65536 finds the listeners if the number
        # wraps to 16 bits.
        window.tick("Battlefield 1942")
        for text in ["0", "65536", str(self.port + 65536), "abc", ""]:
            with self.subTest(port=text):
                window.type_into(window.port_box("Battlefield 1942"), text)
                self.assertTrue(session.wait_until(
                    lambda: ui.text_of(window.port_box("Battlefield 1942")) == text,
                    session.SETTLE))
                self.assert_answers("port text %r" % text)
                rows = self.refresh_and_read(5, [3])
                self.assert_rows(rows, [3])
        window.tick("Battlefield 1942", False)

    def test_3_whole_address_space_typed_without_a_pause(self):
        window = self.window
        started = time.monotonic()
        window.set_range("0.0.0.0", "255.255.255.255")
        typing = time.monotonic() - started
        self.assert_answers("typing the whole IPv4 space")
        session.log("whole IPv4 space typed in %.1f s" % typing)
        # Eight boxes at a few characters each; a rebuild that walked the range would take
        # minutes here.
        self.assertLess(typing, 20)
        # Back to loopback before anything else can press Refresh.
        window.set_range(self.net + "1", self.net + "5")


if __name__ == "__main__":
    unittest.main(verbosity=2)
