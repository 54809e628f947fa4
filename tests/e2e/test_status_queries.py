"""The found-server list's context menu in the real window, against fake game servers on loopback:
Source servers answering A2S_INFO on their game port, a Battlefield 1942 server answering GameSpy's
\\status\\ on its query port and nothing over TCP, and a server that accepts TCP but never answers
its query. Asking fills Name and Players, finding adds the server that answers only its query,
"Ask after every scan" brings that row back after a Quick refresh and is kept across runs, the
copies land on the clipboard, the menu opens from the keyboard, and Cancel ends a sweep. Without a
choice from the menu the window sends nothing but its TCP probes."""

import os
import subprocess
import time
import unittest

import fakeservers
import session

SESSION = session.Session()
# The default pace asks a silent server twice, a second apart; a run over a few servers is over
# well within this.
QUERY_WAIT = 15


def setUpModule():
    SESSION.start_services()
    global ui
    import ui  # noqa: E402  (needs the buses started above)


def tearDownModule():
    SESSION.stop()


def clipboard():
    """The clipboard's text, read as another program reads it."""
    done = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                          timeout=5)
    return done.stdout.decode() if done.returncode == 0 else None


def csv_cell(text):
    if any(c in text for c in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def stop_program():
    if SESSION.program.poll() is None:
        SESSION.program.kill()
    SESSION.program.wait()


class ListMenu(unittest.TestCase):
    """One window over one loopback network of fakes; each step builds on the rows of the last."""

    @classmethod
    def setUpClass(cls):
        third = session.quiet_third_octet()
        cls.net = "127.0.%d." % third
        cls.listeners = session.Listeners()
        cls.servers = fakeservers.QueryServers()
        cls.port = session.Listeners.free_port(cls.net + "3")
        # Nothing listens on Battlefield 1942's game port: its server is found by its query only.
        cls.bf_port = session.Listeners.free_port(cls.net + "5")
        cls.alpha, cls.bravo, cls.tcp_only = cls.net + "3", cls.net + "5", cls.net + "7"
        cls.listeners.listen(cls.alpha, cls.port)
        cls.servers.source(cls.alpha, cls.port, "Alpha, upstairs", 5, 16)
        cls.servers.gamespy(cls.bravo, fakeservers.GAMESPY_QUERY_PORT, "Bravo 1942", 12, 64)
        cls.listeners.listen(cls.tcp_only, cls.port)
        cls.servers.silent(cls.tcp_only, cls.port)
        cls.window = cls.start_window()
        cls.window.port_box("Counter Strike").queryEditableText().setTextContents(str(cls.port))
        cls.window.port_box("Battlefield 1942").queryEditableText().setTextContents(
            str(cls.bf_port))
        cls.window.tick("Counter Strike")
        cls.window.tick("Battlefield 1942")

    @classmethod
    def start_window(cls):
        SESSION.start_program()
        window = ui.MainWindow(SESSION)
        window.set_range(cls.net + "1", cls.net + "10", typed=False)
        return window

    @classmethod
    def tearDownClass(cls):
        stop_program()
        cls.listeners.close()
        cls.servers.close()

    def row_of(self, address, game="Counter Strike"):
        return next((r for r in self.window.rows()
                     if r[3] == address and r[1].startswith(game + "|")), None)

    def test_1_refresh_sends_only_tcp_and_ask_fills_name_and_players(self):
        window = self.window
        window.click_button("Refresh")
        self.assertTrue(window.wait_scan_end(10, timeout=20))
        self.assertTrue(session.wait_until(lambda: len(window.rows()) == 2, 5), window.rows())
        time.sleep(0.5)
        self.assertEqual(self.servers.total_received(), 0, "a plain Refresh sent a query")
        before = window.rows()
        self.assertEqual(sorted(r[3] for r in before), [self.alpha, self.tcp_only])
        labels = window.progress_labels()

        started = time.monotonic()
        window.choose(window.open_menu("click", row=0), "Ask servers for names and players")
        filled = session.wait_until(
            lambda: self.row_of(self.alpha)[::2] == ("Alpha, upstairs", "5/16"), QUERY_WAIT)
        session.log("ask: the answering row filled %.0f ms after the choice" % (
            1000 * (time.monotonic() - started)))
        self.assertTrue(filled, window.rows())
        self.assertTrue(session.wait_until(
            lambda: self.servers.received(self.tcp_only, self.port) >= 1, QUERY_WAIT))
        time.sleep(0.3)
        after = window.rows()
        # Only Name and Players of the answering row change; the silent one keeps "..".
        self.assertEqual([(r[1], r[3]) for r in after], [(r[1], r[3]) for r in before])
        self.assertEqual(self.row_of(self.tcp_only)[::2], ("..", ".."))
        self.assertEqual(self.servers.received(self.bravo, fakeservers.GAMESPY_QUERY_PORT), 0,
                         "an unlisted server was asked")
        self.assertEqual(window.progress_labels(), labels)

    def test_2_find_adds_the_server_that_answers_only_its_query(self):
        window = self.window
        before = window.rows()
        labels = window.progress_labels()
        window.choose(window.open_menu("click"), "Find servers that answer only their query")
        self.assertTrue(session.wait_until(lambda: len(window.rows()) == 3, QUERY_WAIT),
                        window.rows())
        time.sleep(0.5)
        rows = window.rows()
        self.assertEqual(rows[:2], before, "a listed row changed or moved")
        name, kind, players, address = rows[2]
        self.assertEqual((name, players, address), ("Bravo 1942", "12/64", self.bravo))
        self.assertRegex(kind, r"^Battlefield 1942\|-?\d+$")
        self.assertEqual(window.progress_labels(), labels)

    def test_3_copy_address_and_copy_list(self):
        window = self.window
        rows = window.rows()
        bravo_row = next(i for i, r in enumerate(rows) if r[3] == self.bravo)
        # Battlefield 1942 is asked on its query port, but players join on its game port, the one
        # its answer reports.
        window.choose(window.open_menu("click", row=bravo_row), "Copy address")
        expected = "%s:%d" % (self.bravo, fakeservers.GAMESPY_GAME_PORT)
        self.assertTrue(session.wait_until(lambda: clipboard() == expected, 5), clipboard())

        menu = window.open_menu("click")
        self.assertFalse(ui.is_enabled(ui.menu_item(menu, "Copy address")),
                         "Copy address offered below the rows")
        window.choose(menu, "Copy list")
        # Each row with the port a player joins on.
        port_of = {"Counter Strike": self.port, "Battlefield 1942": fakeservers.GAMESPY_GAME_PORT}
        expected = "Name,Type,Players,IP,Port\n" + "".join(
            ",".join(csv_cell(cell) for cell in row) + ",%d\n" % port_of[row[1].split("|")[0]]
            for row in window.rows())
        self.assertIn('"Alpha, upstairs"', expected)
        self.assertTrue(session.wait_until(lambda: clipboard() == expected, 5), clipboard())

    def test_4_menu_opens_from_the_keyboard_for_the_selected_row(self):
        window = self.window
        rows = window.rows()
        silent_row = next(i for i, r in enumerate(rows) if r[3] == self.tcp_only)
        table = window.list_view().queryTable()
        # A left click selects the row and gives the list the focus; the pointer then rests on
        # the bare background, away from the row, so only the selection can name the row.
        window.click(table.getAccessibleAt(silent_row, 0))
        x, y, _, _ = SESSION.window_geometry(SESSION.main_window_id())
        SESSION.move_pointer(x + 200, y + 45)
        for keys in ("Menu", "shift+F10"):
            with self.subTest(keys):
                menu = window.open_menu(keys)
                self.assertEqual(
                    [item.name for item in menu if item.getRoleName() == "menu item"],
                    ["Ask servers for names and players",
                     "Find servers that answer only their query", "Find every game's servers",
                     "Ask after every scan", "Keep the list current",
                     "Show players", "Join server", "Copy address", "Copy list"])
                self.assertTrue(ui.is_enabled(ui.menu_item(menu, "Copy address")))
                SESSION.xdotool("key", "Escape")
                time.sleep(0.2)
        # Keys all the way: the first item is lit; Up wraps round to the last, "Copy list", and
        # once more, over the separator, to "Copy address".
        window.open_menu("Menu")
        SESSION.xdotool("key", "Up", "Up", "Return")
        expected = "%s:%d" % (self.tcp_only, self.port)
        self.assertTrue(session.wait_until(lambda: clipboard() == expected, 5), clipboard())

    def test_5_ask_after_every_scan_keeps_the_query_only_row_and_is_kept(self):
        window = self.window
        menu = window.open_menu("shift+F10")
        self.assertFalse(ui.is_checked(ui.menu_item(menu, "Ask after every scan")))
        window.choose(menu, "Ask after every scan")
        settings = os.path.join(SESSION.config_home(), "quorvalinth", "quorvalinth.conf")
        self.assertTrue(session.wait_until(lambda: os.path.exists(settings), 5))
        with open(settings) as stored:
            self.assertIn("AskAfterEveryScan=true", stored.read())

        started = time.monotonic()
        window.click_button("Quick refresh")
        self.assertTrue(session.wait_until(lambda: window.progress()[0] == 3, 20))
        back = session.wait_until(
            lambda: len(window.rows()) == 3 and self.row_of(self.bravo, "Battlefield 1942")
            and self.row_of(self.alpha)[0] == "Alpha, upstairs", QUERY_WAIT)
        session.log("quick refresh with asking: every row back %.0f ms after the click" % (
            1000 * (time.monotonic() - started)))
        self.assertTrue(back, window.rows())
        self.assertEqual(self.row_of(self.bravo, "Battlefield 1942")[::2],
                         ("Bravo 1942", "12/64"))

        # A new run of the program starts with the choice as it was left.
        stop_program()
        window = type(self).window = self.start_window()
        menu = window.open_menu("click")
        self.assertTrue(ui.is_checked(ui.menu_item(menu, "Ask after every scan")))
        SESSION.xdotool("key", "Escape")


def window_over(test, start, end, port):
    """A window of its own for `test`, Counter Strike ticked on `port` over a range."""
    SESSION.start_program()
    test.addCleanup(stop_program)
    window = ui.MainWindow(SESSION)
    window.set_range(start, end, typed=False)
    window.port_box("Counter Strike").queryEditableText().setTextContents(str(port))
    window.tick("Counter Strike")
    return window


class FindOnTheLan(unittest.TestCase):
    def test_find_lists_a_server_that_hears_the_broadcast_at_once(self):
        servers = fakeservers.QueryServers()
        self.addCleanup(servers.close)
        port = servers.source_on_broadcast("Broadcast DM", 6, 16)
        # The range holds 127.0.0.1, which answers for loopback's broadcast, and is long enough
        # that a sweep takes seconds to reach its end.
        window = window_over(self, "127.0.0.1", "127.0.255.254", port)

        started = time.monotonic()
        window.choose(window.open_menu("click"), "Find servers that answer only their query")
        listed = session.wait_until(
            lambda: ("Broadcast DM", "6/16", "127.0.0.1") in [(r[0], r[2], r[3])
                                                              for r in window.rows()],
            QUERY_WAIT)
        asked_by_then = servers.unicasts(port)
        session.log("find: the broadcast's answer listed %.0f ms after the choice, %d addresses "
                    "asked one by one by then" % (1000 * (time.monotonic() - started),
                                                  asked_by_then))
        self.assertTrue(listed, window.rows())
        # Listed from the broadcast, long before the sweep could have come round to it.
        self.assertLess(asked_by_then, 65534 // 2)
        window.click_button("Cancel")


class FindEveryGame(unittest.TestCase):
    def test_every_games_servers_are_listed_under_their_own_names(self):
        """A Quake III Arena server, a Team Fortress 2 server and a Minecraft server (over TCP) on
        loopback, on their games' own ports: no check box names them, and "Find every game's
        servers" lists each under its own game, with Show players and Join as its game allows;
        the Minecraft server's players are the names of its sample."""
        net = "127.0.%d." % session.quiet_third_octet()
        servers = fakeservers.QueryServers()
        self.addCleanup(servers.close)
        servers.quake(net + "5", 27960, "Arena", 12, [("Doom", 8, 0), ("Visor", 3, 0)])
        servers.source(net + "3", 27015, "Fortress", 2, 24, roster=[("Heavy", 30, 9.0)],
                       folder="tf", app_id=440)
        servers.minecraft(net + "7", 25565, "Block party", 20, ["Alex", "Steve"])
        SESSION.start_program()
        self.addCleanup(stop_program)
        window = ui.MainWindow(SESSION)
        window.set_range(net + "1", net + "10", typed=False)

        window.choose(window.open_menu("click"), "Find every game's servers")
        expected = {(net + "5", "Quake III Arena", "Arena", "2/12"),
                    (net + "3", "Team Fortress 2", "Fortress", "2/24"),
                    (net + "7", "Minecraft", "Block party", "2/20")}

        def listed():
            return {(r[3], r[1].split("|")[0], r[0], r[2]) for r in window.rows()}
        self.assertTrue(session.wait_until(lambda: listed() == expected, QUERY_WAIT),
                        window.rows())
        rows = window.rows()
        for index, (name, kind, _, _) in enumerate(rows):
            # Steam joins any of its games; Quake III and Minecraft have no standard link.
            menu = window.open_menu("click", row=index)
            self.assertEqual(ui.is_enabled(ui.menu_item(menu, "Join server")),
                             kind.startswith("Team Fortress 2|"), name)
            self.assertTrue(ui.is_enabled(ui.menu_item(menu, "Show players")), name)
            SESSION.xdotool("key", "Escape")
            time.sleep(0.2)
        minecraft = next(i for i, r in enumerate(rows) if r[1].startswith("Minecraft|"))
        window.choose(window.open_menu("click", row=minecraft), "Show players")
        players = session.wait_until(lambda: ui.players_window(window, "Block party"), QUERY_WAIT)
        self.assertIsNotNone(players, "no players window titled with the server's name")
        self.assertTrue(session.wait_until(
            lambda: sorted(r[0] for r in ui.player_rows(players)) == ["Alex", "Steve"],
            QUERY_WAIT), ui.player_rows(players))


class CancelDuringSweep(unittest.TestCase):
    def test_cancel_ends_a_sweep_at_once(self):
        servers = fakeservers.QueryServers()
        self.addCleanup(servers.close)
        # One socket on every local address sees the whole sweep of a silent /16 of loopback.
        port = servers.silent("0.0.0.0", 0)
        window = window_over(self, "127.2.0.0", "127.2.255.255", port)

        window.choose(window.open_menu("click"), "Find servers that answer only their query")
        self.assertTrue(session.wait_until(lambda: servers.total_received() >= 5, 10),
                        "the sweep did not get going")
        window.click_button("Cancel")
        time.sleep(0.3)
        stopped = servers.total_received()
        # Longer than a query's time-out, after which a run still going would ask again.
        time.sleep(2.5)
        session.log("sweep cancelled after %d of 65536 queries" % stopped)
        self.assertEqual(servers.total_received(), stopped, "queries went on after Cancel")
        self.assertLess(stopped, 65536)
        self.assertEqual(window.rows(), [])
        self.assertEqual(window.progress_labels(), ["", ""])


if __name__ == "__main__":
    unittest.main(verbosity=2)
