"""One end-to-end session: its own Xvfb, session D-Bus, AT-SPI bus and the real program, driven
by xdotool (XTest) and read back through AT-SPI and the framebuffer.

Every helper process is started here in a process group of its own and ended by that group's id,
so nothing else on the machine is touched. Import this module before pyatspi: the AT-SPI client
library reads the bus addresses from the environment when it is first loaded."""

import os
import random
import selectors
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import xdisplay

PROGRAM = os.environ.get("QUORVALINTH_PROGRAM", "")
# "openbox" runs the session under that window manager, as users have one; empty: a bare X server.
WINDOW_MANAGER = os.environ.get("QUORVALINTH_E2E_WM", "")
SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768
# The version comes from the build, through the test runner.
MAIN_CAPTION = "Quorvalinth v" + os.environ.get("QUORVALINTH_VERSION", "")
# The address the program takes as its own, so that the range it suggests stays on loopback.
LOCAL_ADDRESS = "127.0.1.1"
# How long the program may take to show what an input should bring: a tick, a text, a move, a
# menu. The suite shares the machine's cores with other work, and then a few milliseconds' answer
# can take seconds. Only a test that fails waits this long; one that passes goes on as soon as its
# condition holds.
SETTLE = 20
# The close glyph ends the program at once: without waiting for the connection attempts in flight,
# which give up after five seconds. Half of that keeps the two apart on a loaded machine too, where
# ending Qt and its connections to the buses alone can take a second.
CLOSE_LIMIT = 2.5


def wait_until(predicate, timeout, interval=0.01):
    """Polls `predicate` until it returns something true; returns that, or None on time-out."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


class Session:
    def __init__(self):
        self._groups = []
        self.program = None
        self.display = None
        self.window_manager = ""
        self._output = None
        self._temporary = []
        self._config_home = None

    # --- services -------------------------------------------------------------------------

    def start_services(self):
        """Xvfb, a session bus and the accessibility bus; sets DISPLAY and the bus address in
        this process's environment for the AT-SPI client and every child."""
        read_fd, write_fd = os.pipe()
        xvfb = self._spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                            "%dx%dx24" % (SCREEN_WIDTH, SCREEN_HEIGHT), "-nolisten", "tcp"],
                           pass_fds=(write_fd,))
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start (status %s)" % xvfb.poll())
                number += chunk
        os.environ["DISPLAY"] = ":" + number.decode().strip()
        os.environ.pop("QT_QPA_PLATFORM", None)

        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE)
        address = bus.stdout.readline().decode().strip()
        bus.stdout.close()
        if not address:
            raise RuntimeError("the session bus did not start")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        # The launcher starts the accessibility bus and publishes it on the session bus and on
        # the root window; the registry is then activated on that bus by the first client.
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"])
        self.display = xdisplay.Display(os.environ["DISPLAY"])
        if WINDOW_MANAGER:
            self.start_window_manager(WINDOW_MANAGER)

    def start_window_manager(self, name):
        """Starts the window manager with its packaged defaults (a home and configuration folder
        of its own, so no user's settings count) and waits until it manages the screen."""
        home = tempfile.mkdtemp(prefix="quorvalinth-wm-")
        self._temporary.append(home)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"),
                   XDG_DATA_HOME=os.path.join(home, "data"))
        manager = self._spawn([name, "--sm-disable"], env=env)
        if not wait_until(self.display.window_manager_running, 10, 0.05):
            raise RuntimeError("%s did not take the screen (status %s)" % (name, manager.poll()))
        self.window_manager = name

    def config_home(self):
        """The program's configuration folder (XDG_CONFIG_HOME) for this session: a temporary one,
        so that a test neither reads nor leaves a user's settings. Kept across restarts of the
        program within the session, as a user's is."""
        if self._config_home is None:
            self._config_home = tempfile.mkdtemp(prefix="quorvalinth-config-")
            self._temporary.append(self._config_home)
        return self._config_home

    def start_program(self, extra_env=None):
        env = dict(os.environ)
        env["XDG_CONFIG_HOME"] = self.config_home()
        env["QUORVALINTH_LOCAL_ADDRESS"] = LOCAL_ADDRESS
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env.pop("QT_QPA_PLATFORM", None)
        # Under AddressSanitizer, strict string checks trip over libxkbcommon-x11 at start-up:
        # it strndup()s a name that is not NUL-terminated, which is correct for strndup but not
        # for the strict check. Relaxed for the program only; everything else stays checked.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("strict_string_checks=1",
                                                              "strict_string_checks=0")
        env.update(extra_env or {})
        self._output = tempfile.TemporaryFile()
        self.program = self._spawn([PROGRAM], env=env, group=False, stdout=self._output,
                                   stderr=subprocess.STDOUT)
        return self.program

    def start_helper(self, argv, **kwargs):
        """A helper process of the test (a fake service), in a group of its own that stop()
        ends."""
        return self._spawn(argv, **kwargs)

    def program_output(self, limit=4000):
        """The tail of what the program printed, for failure messages."""
        if self._output is None:
            return ""
        self._output.seek(0)
        return self._output.read().decode(errors="replace")[-limit:]

    def main_window_id(self, timeout=SETTLE):
        def search():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                    "^%s$" % MAIN_CAPTION.replace(".", r"\.")],
                                   capture_output=True, text=True)
            return found.stdout.split()[0] if found.stdout.split() else None
        return wait_until(search, timeout, 0.05)

    def stop(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        if self.display:
            self.display.close()
            self.display = None
        for process in reversed(self._groups):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    process.wait(timeout=3)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        self._groups = []
        for folder in self._temporary:
            shutil.rmtree(folder, ignore_errors=True)
        self._temporary = []
        self._config_home = None

    def _spawn(self, argv, group=True, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        process = subprocess.Popen(argv, start_new_session=True, **kwargs)
        if group:
            self._groups.append(process)
        return process

    # --- real input -----------------------------------------------------------------------

    @staticmethod
    def xdotool(*args):
        subprocess.run(["xdotool"] + [str(a) for a in args], check=True)

    @staticmethod
    def type_text(text):
        # Through stdin: a text such as "-1" would be taken for an option.
        subprocess.run(["xdotool", "type", "--delay", "4", "--file", "-"], input=text.encode(),
                       check=True)

    def move_pointer(self, x, y):
        self.xdotool("mousemove", x, y)

    def click_at(self, x, y, button=1):
        self.xdotool("mousemove", x, y, "click", button)

    def press_for_drag(self, button, system_move):
        """Presses `button` where the pointer is, to drag the window. With `system_move` the press
        hands the drag to the window manager: it takes the pointer, with a cursor of its own, once
        the program has handled the press, and counts the travel from where the pointer is then.
        Travel sent before that would be lost on a busy machine, so this waits for that cursor.
        Otherwise the program follows the pointer itself, event by event, and nothing needs waiting.
        Returns what release_drag needs."""
        cursor = self.display.cursor_serial()
        self.xdotool("mousedown", button)
        if system_move and not wait_until(lambda: self.display.cursor_serial() != cursor, SETTLE):
            raise AssertionError("the window manager did not take the pointer for a move")
        return button, system_move, cursor

    def release_drag(self, pressed):
        """Releases the drag's button; after a window manager's move, waits until the manager has
        seen the release and given the pointer back, so that later pointer travel is the program's
        again."""
        button, system_move, cursor = pressed
        self.xdotool("mouseup", button)
        if system_move and not wait_until(lambda: self.display.cursor_serial() == cursor, SETTLE):
            raise AssertionError("the window manager's move went on after the release")

    def window_geometry(self, window):
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                             capture_output=True, text=True, check=True).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


class LoopbackSockets:
    """Sockets on loopback served by one thread of their own: each ready socket is handed to
    _ready with the data it was registered with, until close()."""

    def __init__(self):
        self._sockets = []
        self._selector = selectors.DefaultSelector()
        self._stop = threading.Event()
        self._thread = None

    def _register(self, sock, data):
        sock.setblocking(False)
        self._sockets.append(sock)
        self._selector.register(sock, selectors.EVENT_READ, data)
        if self._thread is None:
            self._thread = threading.Thread(target=self._serve, daemon=True)
            self._thread.start()

    def _serve(self):
        while not self._stop.is_set():
            for key, _ in self._selector.select(timeout=0.05):
                self._ready(key.fileobj, key.data)

    def _ready(self, sock, data):
        raise NotImplementedError

    def close(self):
        self._stop.set()
        if self._thread:
            self._thread.join()
        for sock in self._sockets:
            self._selector.unregister(sock)
            sock.close()
        self._sockets = []


class Listeners(LoopbackSockets):
    """TCP listeners on loopback addresses standing for game servers. Each accepted connection is
    taken off the queue and closed, so a long test never fills a backlog."""

    def __init__(self):
        super().__init__()
        self.accepted = {}

    @staticmethod
    def free_port(address="127.0.0.1"):
        probe = socket.socket()
        probe.bind((address, 0))
        port = probe.getsockname()[1]
        probe.close()
        return port

    def listen(self, address, port):
        assert address.startswith("127."), "listeners stay on loopback"
        server = socket.socket()
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        server.bind((address, port))
        server.listen(128)
        self._register(server, address)

    def _ready(self, server, address):
        try:
            connection, _ = server.accept()
            connection.close()
            self.accepted[address] = self.accepted.get(address, 0) + 1
        except (BlockingIOError, OSError):
            pass


def listening_sockets():
    """(address, port) of every listening IPv4 TCP socket on the machine, "0.0.0.0" for the
    wildcard, read from /proc so that no tool is needed."""
    found = []
    try:
        with open("/proc/net/tcp") as table:
            next(table)
            for line in table:
                fields = line.split()
                if fields[3] != "0A":
                    continue
                address_hex, port_hex = fields[1].split(":")
                address = socket.inet_ntoa(bytes.fromhex(address_hex)[::-1])
                found.append((address, int(port_hex, 16)))
    except OSError:
        pass
    return found


def wildcard_ports():
    """Ports that something on the machine accepts on every local address."""
    return sorted({port for address, port in listening_sockets() if address == "0.0.0.0"})


def quiet_third_octet():
    """A third octet x such that nothing listens on 127.0.x.0/24 yet. Other tests on the machine
    bind listeners on loopback too; a network and ports of our own keep theirs out of our rows."""
    busy = {address.split(".")[2] for address, _ in listening_sockets()
            if address.startswith("127.0.")}
    choices = [x for x in range(100, 251) if str(x) not in busy]
    return random.choice(choices or list(range(100, 251)))


def log(*args):
    print(*args, file=sys.stderr, flush=True)
