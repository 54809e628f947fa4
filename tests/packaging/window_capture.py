#!/usr/bin/python3
"""Captures the settled main window on an X server of its own, and compares two captures.

    window_capture.py capture OUT.ppm TITLE LOG -- XVFB_COMMAND... -- APP_COMMAND...
    window_capture.py compare REFERENCE.ppm CANDIDATE.ppm DIFF_DIR [--expect-different]

capture starts XVFB_COMMAND (followed by -displayfd and a 1024 x 768 x 24 screen), parks the
pointer in the screen's corner so that nothing is hovered, starts APP_COMMAND with "{display}"
replaced by the display's name, waits for the top-level window named TITLE, then for two equal
pictures of it in a row that are painted (of more than one colour: until the program paints it,
the X server shows a new window in one colour), and saves it as a PPM whose comment line holds its
screen position. The time limits are generous: a busy machine can take seconds to start Qt, map
the window and paint it, and only a capture that fails waits that long.
The commands may be prefixed (chroot, env), so the server and the window can come from another
root than this script and xdotool.

compare passes when both windows stand at the same place with the same pixels. Otherwise it
writes both pictures and a difference mask as PNG files into DIFF_DIR and names the differing
areas. With --expect-different the verdict is turned round: a control run that must not match.
"""
import os
import select
import signal
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import xdisplay  # noqa: E402

SCREEN = "1024x768x24"
# How long the server may take to start, the window to appear and its picture to settle.
START_LIMIT = 60
WINDOW_LIMIT = 120
SETTLE_LIMIT = 60


def wait_until(condition, timeout, step):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


def xdotool(display, *args):
    return subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True)


def start_server(command, log):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(command + ["-displayfd", str(write_end), "-screen", "0", SCREEN,
                                         "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + START_LIMIT
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], 0.5)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        server.kill()
        raise SystemExit("the X server did not start (see %s)" % log.name)
    return server, ":" + number.strip().decode()


def painted(rows):
    """False for a picture of one colour: the X server's fill of a window that the program has
    mapped but not painted yet, which on a busy machine can stand for longer than a moment."""
    first = rows[0][:3]
    return any(row != first * (len(row) // 3) for row in rows)


def settled_picture(screen, left, top, width, height, timeout=SETTLE_LIMIT):
    """Two equal painted pictures a quarter of a second apart: painting and the splash are over."""
    previous = None
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        shot = screen.shot(left, top, width, height)
        rows = [bytes(c for x in range(left, left + width) for c in shot.pixel(x, y))
                for y in range(top, top + height)]
        if rows == previous and painted(rows):
            return rows
        previous = rows
        time.sleep(0.25)
    if previous and not painted(previous):
        raise SystemExit("the window was not painted within %d s" % timeout)
    raise SystemExit("the window kept changing for %d s" % timeout)


class ProgramEnded(Exception):
    """The program under test ended before its window appeared."""


def capture(out, title, log_path, server_command, app_command):
    """Captures the window; once more on a new X server when the program ended before its window
    appeared, as it once did in CI ("could not connect to display") with no cause on record: both
    runs are told in the log and the output, and a second such end fails."""
    try:
        return capture_once(out, title, log_path, server_command, app_command, "w")
    except ProgramEnded as first:
        print("%s; trying once more with a new X server" % first)
        try:
            return capture_once(out, title, log_path, server_command, app_command, "a")
        except ProgramEnded as second:
            raise SystemExit(str(second))


def capture_once(out, title, log_path, server_command, app_command, mode):
    with open(log_path, mode) as log:
        log.write("--- the X server: %s\n" % " ".join(server_command))
        log.flush()
        server, display = start_server(server_command, log)
        app = None
        try:
            xdotool(display, "mousemove", "0", "0")
            log.write("--- the program on %s: %s\n" % (display, " ".join(app_command)))
            log.flush()
            app = subprocess.Popen([part.replace("{display}", display) for part in app_command],
                                   stdout=log, stderr=log)

            def mapped():
                found = xdotool(display, "search", "--onlyvisible", "--name", "^%s$" % title)
                return found.stdout.split()[0] if found.stdout.split() else None

            window = wait_until(lambda: mapped() or app.poll() is not None, WINDOW_LIMIT, 0.1)
            if app.poll() is not None:
                raise ProgramEnded("the program ended with status %d before its window appeared;"
                                   " the X server %s (see %s)" % (
                                       app.returncode,
                                       "was still running" if server.poll() is None else
                                       "had ended with status %d" % server.returncode, log_path))
            if not window:
                raise SystemExit("no window named %r appeared (see %s)" % (title, log_path))
            geometry = dict(line.split("=", 1) for line in xdotool(
                display, "getwindowgeometry", "--shell", window).stdout.split())
            left, top = int(geometry["X"]), int(geometry["Y"])
            width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
            screen = xdisplay.Display(display)
            try:
                rows = settled_picture(screen, left, top, width, height)
            finally:
                screen.close()
        finally:
            for process in (app, server):
                if process is not None and process.poll() is None:
                    process.send_signal(signal.SIGTERM)
                    try:
                        process.wait(5)
                    except subprocess.TimeoutExpired:
                        process.kill()
                        process.wait()
    with open(out, "wb") as f:
        f.write(b"P6\n# %d %d\n%d %d\n255\n" % (left, top, width, height) + b"".join(rows))
    print("captured %dx%d window at (%d,%d) into %s" % (width, height, left, top, out))


def read_ppm(path):
    data = open(path, "rb").read()
    magic, comment, size, depth, pixels = data.split(b"\n", 4)
    assert magic == b"P6" and depth == b"255", path
    left, top = (int(v) for v in comment[1:].split())
    width, height = (int(v) for v in size.split())
    return (left, top, width, height), [pixels[y * width * 3:(y + 1) * width * 3]
                                        for y in range(height)]


def write_png(path, rows):
    height, width = len(rows), len(rows[0]) // 3
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def differing_areas(mask, width, height):
    """Bounding boxes of the 8-connected groups of differing pixels, joined when 3 px apart."""
    seen, areas = set(), []
    for y0 in range(height):
        for x0 in range(width):
            if not mask[y0][x0] or (x0, y0) in seen:
                continue
            box = [x0, y0, x0, y0]
            todo = [(x0, y0)]
            seen.add((x0, y0))
            while todo:
                x, y = todo.pop()
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
                for dy in range(-3, 4):
                    for dx in range(-3, 4):
                        nx, ny = x + dx, y + dy
                        if (0 <= nx < width and 0 <= ny < height and mask[ny][nx] and
                                (nx, ny) not in seen):
                            seen.add((nx, ny))
                            todo.append((nx, ny))
            areas.append(box)
    return areas


def compare(reference_path, candidate_path, diff_dir, expect_different):
    (reference_place, reference), (candidate_place, candidate) = (
        read_ppm(reference_path), read_ppm(candidate_path))
    if reference_place != candidate_place:
        verdict = "the window stands at %s (x, y, width, height), not at %s" % (
            candidate_place, reference_place)
        differs = True
    else:
        width, height = reference_place[2], reference_place[3]
        mask = [[reference[y][3 * x:3 * x + 3] != candidate[y][3 * x:3 * x + 3]
                 for x in range(width)] for y in range(height)]
        count = sum(map(sum, mask))
        differs = count > 0
        verdict = "%d of %d pixels differ" % (count, width * height)
        if differs:
            areas = differing_areas(mask, width, height)
            verdict += ", in %d areas (x0, y0, x1, y1 in the window): %s" % (
                len(areas), " ".join("(%d,%d,%d,%d)" % tuple(a) for a in areas[:12]))
            os.makedirs(diff_dir, exist_ok=True)
            write_png(os.path.join(diff_dir, "reference.png"), reference)
            write_png(os.path.join(diff_dir, "candidate.png"), candidate)
            write_png(os.path.join(diff_dir, "difference.png"),
                      [b"".join(b"\xff\x00\x00" if m else b"\xff\xff\xff" for m in row)
                       for row in mask])
            verdict += "; pictures in " + diff_dir
    print(verdict)
    return 0 if differs == expect_different else 1


def main(argv):
    if len(argv) >= 5 and argv[0] == "capture" and argv[4] == "--" and argv[5:].count("--") == 1:
        split = argv.index("--", 5)
        return capture(argv[1], argv[2], argv[3], argv[5:split], argv[split + 1:]) or 0
    if len(argv) in (4, 5) and argv[0] == "compare":
        return compare(argv[1], argv[2], argv[3], argv[4:] == ["--expect-different"])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
