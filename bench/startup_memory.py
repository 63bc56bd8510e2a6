#!/usr/bin/env python3
"""Start-up time and peak resident memory of the game, run headless, with and without the Java host.

  bench/startup_memory.py [--build build] [--runs 7] [--frames 600] [--skip-chain] [--skip-memory] [--breakdown]

First frame: `glider --headless --frames 1`, from just before the fork to the moment the game's line
"glider: first frame done" (or, from builds that do not print it, the run's closing line
"glider: 1 frames, ...", printed right after its first frame) arrives on the pipe of its output.
With the Java host, the host's readiness of the same run beside it: to the line "Java VM started"
(the VM is up and the host has installed its activity, so the game's first request is answered).
The time to the process's exit is printed too: the exit waits for a Java VM that is still coming
up. CPU time (user and system, all threads) of the same run varies less on a busy machine.

Start-up chain: a launch with the privacy consent stored (a first, scripted run accepts it in the
data folder; each timed run gets a copy), from the fork to the line "glider: menu scene active"
(or, from builds that do not print it, the first line the menu scene logs): the advisory, the host's
SDK chain (with the host) and the menu's load. The process is stopped once the line came.

Memory: the peak resident set (ru_maxrss) of `glider --headless --frames 600` (ten seconds of
real-time play: the start page), and of a play session, `glider --headless --autoplay 3` (the
start-up pages, the menu and three flights with their upgrades and restarts). With --breakdown, one
more play session per host mode is watched through /proc/PID/smaps and its largest resident set is
printed by where it lies: the game's heap and anonymous memory (the Java VM's heap, metaspace and
stacks among them), the game executable, the Java VM (libjvm, the class-data archive, the modules
image, its libraries), the HTTP library with the libraries it brings, and the other libraries.

Each figure is taken over several runs and printed as minimum and median, in milliseconds and
megabytes (MiB). Every run gets a fresh data folder and a settings file choosing the host mode; the
game's own defaults do the rest (the local services need not run: requests that find no server fail
quietly).
"""
import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

FIRST_FRAME_LINES = ("glider: first frame done", "glider: 1 frames, scene")
HOST_READY_LINES = ("Java VM started",)
# The menu's first own line in builds without "glider: menu scene active": the ad manager's start.
MENU_LINES = ("glider: menu scene active", "[GameBehavior]")


class Run:
    """One game process: its output lines with their arrival times (seconds after the fork)."""

    def __init__(self, exe, mode, data_dir, extra, host_jar, watch=None):
        config = os.path.join(data_dir, "settings.json")
        with open(config, "w") as f:
            json.dump({"hostMode": mode}, f)
        env = dict(os.environ)
        if host_jar:
            env["GLIDER_HOST_JAR"] = host_jar
        self.args = [exe, "--headless", *extra, "--data-dir", data_dir, "--config", config]
        self.lines = []  # (seconds, text)
        self.seen = {}  # watched prefix -> seconds of its first line
        self.watch = watch or ()
        self.event = threading.Event()
        self.start = time.perf_counter()
        # One pipe for both: the log is on standard error, the scripted player's lines on standard output.
        self.proc = subprocess.Popen(self.args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.proc.stdout:
            t = time.perf_counter() - self.start
            text = raw.decode("utf-8", "replace").rstrip("\n")
            self.lines.append((t, text))
            for w in self.watch:
                if w in text and w not in self.seen:
                    self.seen[w] = t
                    self.event.set()
        self.event.set()

    def first(self, prefixes):
        """Seconds to the first line holding any of `prefixes`, or None."""
        for t, text in self.lines:
            if any(p in text for p in prefixes):
                return t
        return None

    def wait(self, stop=False):
        if stop:
            self.proc.send_signal(signal.SIGTERM)
        _, status, usage = os.wait4(self.proc.pid, 0)
        self.elapsed = time.perf_counter() - self.start
        self.reader.join()
        self.proc.stdout.close()
        self.proc.returncode = os.waitstatus_to_exitcode(status)
        self.cpu = usage.ru_utime + usage.ru_stime
        self.maxrss = usage.ru_maxrss / 1024.0
        return self

    def output(self):
        return "\n".join(text for _, text in self.lines)

    def check(self, mode, allow_stop=False):
        code = self.proc.returncode
        if code != 0 and not (allow_stop and code == -signal.SIGTERM):
            sys.exit(f"{' '.join(self.args)} exited with {code}:\n{self.output()[-2000:]}")
        if mode == "embedded" and "Java VM started" not in self.output():
            sys.exit(f"the Java host did not start:\n{self.output()[-2000:]}")


def first_frame(exe, mode, host_jar):
    with tempfile.TemporaryDirectory(prefix="glider-bench-") as d:
        r = Run(exe, mode, d, ["--frames", "1"], host_jar).wait()
        r.check(mode)
        t = r.first(FIRST_FRAME_LINES)
        if t is None:
            sys.exit(f"no first-frame line in:\n{r.output()[-2000:]}")
        ready = r.first(HOST_READY_LINES)
        return t * 1000.0, r.elapsed * 1000.0, r.cpu * 1000.0, r.maxrss, None if ready is None else ready * 1000.0


def consented_folder(exe, mode, host_jar, parent):
    """A data folder whose store holds the privacy consent: the scripted player accepts it once."""
    d = os.path.join(parent, mode)
    os.makedirs(d)
    r = Run(exe, mode, d, ["--autoplay"], host_jar).wait()
    r.check(mode)
    if "autoplay: accept the privacy page" not in r.output():
        sys.exit(f"the scripted player did not accept the privacy page:\n{r.output()[-2000:]}")
    return d


def chain(exe, mode, host_jar, consented):
    with tempfile.TemporaryDirectory(prefix="glider-bench-") as d:
        for name in os.listdir(consented):
            if name.startswith("settings.db"):
                shutil.copy(os.path.join(consented, name), d)
        # 20 s of play at most; stopped as soon as the menu is there.
        r = Run(exe, mode, d, ["--frames", "1200"], host_jar, watch=MENU_LINES)
        deadline = time.perf_counter() + 30.0
        while not r.seen and r.proc.poll() is None and time.perf_counter() < deadline:
            r.event.wait(0.05)
        r.wait(stop=r.proc.poll() is None)
        r.check(mode, allow_stop=True)
        t = r.first(MENU_LINES)
        if t is None:
            sys.exit(f"the menu scene was not reached:\n{r.output()[-2000:]}")
        return t * 1000.0


def peak_memory(exe, mode, frames, host_jar):
    with tempfile.TemporaryDirectory(prefix="glider-bench-") as d:
        r = Run(exe, mode, d, ["--frames", str(frames)], host_jar).wait()
        r.check(mode)
        return r.maxrss


def play_memory(exe, mode, flights, host_jar):
    with tempfile.TemporaryDirectory(prefix="glider-bench-") as d:
        r = Run(exe, mode, d, ["--autoplay", str(flights)], host_jar).wait()
        r.check(mode)
        return r.maxrss


def shared_libraries(path):
    """The libraries `path` loads, as ldd resolves them."""
    try:
        out = subprocess.run(["ldd", path], capture_output=True, text=True, timeout=30).stdout
    except (OSError, subprocess.SubprocessError):
        return set()
    return {os.path.realpath(m.group(1)) for m in re.finditer(r"=> (/\S+)", out)}


def resident_by_mapping(pid):
    """Resident kB of each mapped file (or [heap], [anon], [stack]...) of a running process."""
    groups = {}
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                fields = line.split(None, 5)
                name = fields[5].strip() if len(fields) > 5 else "[anon]"
            elif line.startswith("Rss:"):
                groups[name] = groups.get(name, 0) + int(line.split()[1])
    return groups


def play_breakdown(exe, mode, flights, host_jar):
    """The play session's largest sampled resident set, by mapping."""
    with tempfile.TemporaryDirectory(prefix="glider-bench-") as d:
        r = Run(exe, mode, d, ["--autoplay", str(flights)], host_jar)
        best = {}
        while True:  # not poll(): it would reap the process before wait() reads its figures
            try:
                groups = resident_by_mapping(r.proc.pid)
            except OSError:
                break
            if not groups:  # exited: a zombie maps nothing
                break
            if sum(groups.values()) > sum(best.values()):
                best = groups
            time.sleep(0.02)
        r.wait()
        r.check(mode)
        return best, r.maxrss


def print_breakdown(label, exe, groups, maxrss):
    mb = lambda kb: kb / 1024.0
    exe_real = os.path.realpath(exe)
    linked = shared_libraries(exe_real)
    curl = next((n for n in groups if os.path.basename(n).startswith("libcurl")), None)
    http = ({os.path.realpath(curl)} | shared_libraries(curl)) - linked if curl else set()
    parts = {"heap and anonymous memory": 0, "the game executable": 0, "the Java VM": 0, "the HTTP library chain": 0,
             "other libraries and files": 0}
    http_count = 0
    for name, kb in groups.items():
        real = os.path.realpath(name) if name.startswith("/") else name
        if not name.startswith("/"):
            parts["heap and anonymous memory"] += kb
        elif real == exe_real:
            parts["the game executable"] += kb
        elif "/jvm/" in real or real.endswith(".jsa"):
            parts["the Java VM"] += kb
        elif real in http:
            parts["the HTTP library chain"] += kb
            http_count += 1
        else:
            parts["other libraries and files"] += kb
    print(f"{label:20} where the play session's peak lies (sampled {mb(sum(groups.values())):.1f} MB; its ru_maxrss {maxrss:.1f} MB):")
    for what, kb in parts.items():
        extra = f" ({http_count} libraries)" if what == "the HTTP library chain" and http_count else ""
        print(f"{'':22}{mb(kb):6.1f} MB  {what}{extra}")
    print(f"{'':22}largest mappings:")
    for name, kb in sorted(groups.items(), key=lambda g: -g[1])[:12]:
        print(f"{'':24}{mb(kb):6.1f} MB  {name}")


def summary(values, unit):
    return f"min {min(values):7.1f} {unit}  median {statistics.median(values):7.1f} {unit}"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(here, "..", "build"), help="the build folder")
    p.add_argument("--runs", type=int, default=7)
    p.add_argument("--frames", type=int, default=600, help="frames of the memory run")
    p.add_argument("--modes", default="embedded,none", help="host modes to measure, comma-separated")
    p.add_argument("--skip-chain", action="store_true", help="no start-up chain runs")
    p.add_argument("--skip-memory", action="store_true", help="no memory runs")
    p.add_argument("--flights", type=int, default=3, help="flights of the play session's memory run (0: none)")
    p.add_argument("--breakdown", action="store_true", help="where the play session's peak lies, by mapping")
    a = p.parse_args()
    exe = os.path.join(a.build, "apps", "glider")
    if os.path.isdir(exe):
        exe = os.path.join(exe, "glider")
    if not os.access(exe, os.X_OK):
        sys.exit(f"no game executable at {exe}: build first")
    jar = os.path.join(a.build, "host", "glider-host.jar")
    labels = {"embedded": "with the Java host", "none": "without a Java host"}
    with tempfile.TemporaryDirectory(prefix="glider-bench-consent-") as parent:
        for mode in a.modes.split(","):
            label = labels.get(mode, mode)
            first_frame(exe, mode, jar)  # warm the file cache
            runs = [first_frame(exe, mode, jar) for _ in range(a.runs)]
            print(f"{label:20} first frame (process start to the first frame's end):  {summary([r[0] for r in runs], 'ms')}")
            if mode == "embedded":
                ready = [r[4] for r in runs if r[4] is not None]
                if len(ready) != len(runs):
                    sys.exit("a run with the Java host did not report \"Java VM started\"")
                print(f"{label:20} host ready (process start to \"Java VM started\"):   {summary(ready, 'ms')}")
            print(f"{label:20} process start to exit of that run (--frames 1):       {summary([r[1] for r in runs], 'ms')}")
            print(f"{label:20} CPU time of that run (all threads):                    {summary([r[2] for r in runs], 'ms')}")
            print(f"{label:20} peak RSS of that run:                                  {summary([r[3] for r in runs], 'MB')}")
            sys.stdout.flush()
            if not a.skip_chain:
                consented = consented_folder(exe, mode, jar, parent)
                menu = [chain(exe, mode, jar, consented) for _ in range(max(3, a.runs // 2))]
                print(f"{label:20} start-up chain, consent stored (start to menu scene):  {summary(menu, 'ms')}")
                sys.stdout.flush()
            if not a.skip_memory:
                mem = [peak_memory(exe, mode, a.frames, jar) for _ in range(max(3, a.runs // 2))]
                print(f"{label:20} peak RSS over {a.frames} frames:                             {summary(mem, 'MB')}")
                sys.stdout.flush()
                if a.flights > 0:
                    play = [play_memory(exe, mode, a.flights, jar) for _ in range(3)]
                    print(f"{label:20} peak RSS of a {a.flights}-flight session (--autoplay {a.flights}):       {summary(play, 'MB')}")
                    sys.stdout.flush()
                    if a.breakdown:
                        print_breakdown(label, exe, *play_breakdown(exe, mode, a.flights, jar))
                        sys.stdout.flush()


if __name__ == "__main__":
    main()
