#!/usr/bin/python3
"""Runs the whole test suite several times in a row while a second job of the same weight keeps
the machine's cores busy, and reports each run: tests passed and failed, which failed, the wall
time and the load average. A test that passes on a quiet machine and fails here waits on a fixed
time somewhere instead of on a condition.

    tools/busy-suite.py [--build-dir build] [--runs 3] [--jobs 2]
                        [--load build|spin|none] [--load-dir build-load]
                        [--ctest-args "-L e2e"] [--log-dir DIR]

--load build (the default) rebuilds a second tree of this source, from clean and without ccache,
with --jobs compilers, and starts again whenever it finishes: the same weight as the suite's
--jobs tests, and the kind of load CI's neighbours put on the machine. The tree is configured on
first use. --load spin runs --jobs busy loops instead (no compiler needed); --load none measures
the quiet machine.

This is a benchmark, not a test: it is in neither ctest nor setup.sh. It runs every test, the
package test included (PackageFreshRoot builds its Debian root the first time, for minutes). Each
run's ctest output goes to run-N.log in --log-dir (default BUILD_DIR/Testing/busy-suite) as it
comes, and every test's own output, the passed ones' figures included, to run-N.all-output.log.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def read_load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


class LoadSampler:
    """The one-minute load average, read every few seconds while a run lasts."""

    def __init__(self, interval=5.0):
        self.samples = []
        self._interval = interval
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        while True:
            self.samples.append(read_load())
            if self._stop.wait(self._interval):
                return

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()

    def mean(self):
        return sum(self.samples) / len(self.samples) if self.samples else 0.0

    def peak(self):
        return max(self.samples, default=0.0)


class Background:
    """The second job: a process group of its own, started once and ended by that group's id, so
    nothing else on the machine is touched."""

    def __init__(self, kind, jobs, load_dir, log_path):
        self.kind, self.jobs, self.load_dir = kind, jobs, load_dir
        self.log_path = log_path
        self.process = None

    def command(self):
        if self.kind == "spin":
            # One busy loop per job, each a process of its own so that it can take a core.
            loop = "while :; do :; done"
            return ["bash", "-c", " & ".join([loop] * self.jobs) + " & wait"]
        # A rebuild from clean, over and over. The log counts the finished builds.
        script = ("while :; do cmake --build \"$1\" --target clean >/dev/null && "
                  "cmake --build \"$1\" -j\"$2\" >/dev/null 2>&1; echo \"build finished $?\"; "
                  "done")
        return ["bash", "-c", script, "load", self.load_dir, str(self.jobs)]

    def prepare(self):
        if self.kind != "build" or os.path.exists(os.path.join(self.load_dir, "CMakeCache.txt")):
            return
        print("configuring the load tree %s (without ccache)" % self.load_dir, flush=True)
        subprocess.run(["cmake", "-S", SOURCE, "-B", self.load_dir,
                        "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DCMAKE_CXX_COMPILER_LAUNCHER="],
                       check=True, stdout=subprocess.DEVNULL)

    def start(self):
        if self.kind == "none":
            return
        env = dict(os.environ, CCACHE_DISABLE="1")
        self._log = open(self.log_path, "w")
        self.process = subprocess.Popen(self.command(), env=env, stdout=self._log,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                        start_new_session=True)

    def builds_finished(self):
        if self.kind != "build":
            return None
        with open(self.log_path) as f:
            return sum(1 for line in f if line.startswith("build finished"))

    def stop(self):
        if self.process is None or self.process.poll() is not None:
            return
        os.killpg(self.process.pid, signal.SIGTERM)
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self._log.close()


def parse_ctest(output):
    """(passed, failed, total, [failed test names]) from ctest's closing lines."""
    summary = re.search(r"(\d+)% tests passed, (\d+) tests failed out of (\d+)", output)
    if not summary:
        return None, None, None, []
    failed, total = int(summary.group(2)), int(summary.group(3))
    names = []
    tail = output[output.find("The following tests FAILED:"):] if failed else ""
    for line in tail.splitlines()[1:]:
        # "	352 - Suite/Test.Case/Param  # GetParam() = 8 (Failed)": the name, less the comment.
        match = re.match(r"\s+\d+ - (.+) \(([^()]+)\)\s*$", line)
        if match:
            name, why = match.groups()
            names.append(name.split("  #")[0] + ("" if why == "Failed" else " (%s)" % why))
    return total - failed, failed, total, names


def run_suite(number, args, log_dir):
    log_path = os.path.join(log_dir, "run-%d.log" % number)
    command = ["ctest", "-j%d" % args.jobs, "--output-on-failure"] + args.ctest_args.split()
    started = time.monotonic()
    # Straight into the log, so that a long run can be followed with tail -f.
    with LoadSampler() as load, open(log_path, "w") as log:
        result = subprocess.run(command, cwd=args.build_dir, stdout=log, stderr=subprocess.STDOUT)
    wall = time.monotonic() - started
    # ctest's own log holds the output of the tests that passed too: their figures.
    full = os.path.join(args.build_dir, "Testing", "Temporary", "LastTest.log")
    if os.path.exists(full):
        shutil.copyfile(full, os.path.join(log_dir, "run-%d.all-output.log" % number))
    with open(log_path, errors="replace") as log:
        passed, failed, total, names = parse_ctest(log.read())
    return {"run": number, "wall": wall, "load_mean": load.mean(), "load_peak": load.peak(),
            "passed": passed, "failed": failed, "total": total, "names": names,
            "status": result.returncode, "log": log_path}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--jobs", type=int, default=2, help="ctest -j, and the load's width")
    parser.add_argument("--load", choices=("build", "spin", "none"), default="build")
    parser.add_argument("--load-dir", default=os.path.join(SOURCE, "build-load"))
    parser.add_argument("--ctest-args", default="", help="more ctest options, e.g. \"-L e2e\"")
    parser.add_argument("--log-dir")
    args = parser.parse_args()
    args.build_dir = os.path.abspath(args.build_dir)
    args.load_dir = os.path.abspath(args.load_dir)
    log_dir = args.log_dir or os.path.join(args.build_dir, "Testing", "busy-suite")
    os.makedirs(log_dir, exist_ok=True)
    if not os.path.exists(os.path.join(args.build_dir, "CTestTestfile.cmake")):
        sys.exit("%s is no configured build tree" % args.build_dir)

    background = Background(args.load, args.jobs, args.load_dir,
                            os.path.join(log_dir, "load.log"))
    background.prepare()
    print("load before: %.2f; second job: %s" % (read_load(), args.load), flush=True)
    background.start()
    results = []
    try:
        # Let the second job reach its full weight before the first run starts.
        time.sleep(10 if args.load != "none" else 0)
        for number in range(1, args.runs + 1):
            result = run_suite(number, args, log_dir)
            results.append(result)
            print("run %d: %s passed, %s failed of %s in %.0f s, load %.1f mean, %.1f peak%s" % (
                number, result["passed"], result["failed"], result["total"], result["wall"],
                result["load_mean"], result["load_peak"],
                "" if not result["names"] else "; failed: " + ", ".join(result["names"])),
                flush=True)
            if result["total"] is None:
                print("  ctest gave no summary (status %d); see %s" % (result["status"],
                                                                      result["log"]))
    finally:
        builds = background.builds_finished()
        background.stop()

    print()
    print("| run | passed | failed | wall s | load mean | load peak | failing tests |")
    print("|---|---|---|---|---|---|---|")
    for r in results:
        print("| %d | %s | %s | %.0f | %.1f | %.1f | %s |" % (
            r["run"], r["passed"], r["failed"], r["wall"], r["load_mean"], r["load_peak"],
            ", ".join(r["names"]) or "-"))
    if builds is not None:
        print("second job: %d full builds of %s finished meanwhile" % (builds, args.load_dir))
    clean = sum(1 for r in results if r["failed"] == 0 and r["status"] == 0)
    print("runs: %d clean, %d with failures; logs in %s" % (clean, len(results) - clean, log_dir))
    return 0 if clean == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
