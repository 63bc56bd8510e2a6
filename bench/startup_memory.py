#!/usr/bin/env python3
"""Start-up time and peak resident memory of the game, run headless, with and without the Java host.

  bench/startup_memory.py [--build build] [--runs 7] [--frames 600] [--skip-memory]

Start-up: `glider --headless --frames 1`, from fork to exit (the first frame is the last thing the
process does, so this bounds the time to the first frame from above). Memory: the peak resident set
(ru_maxrss) of `glider --headless --frames 600` (ten seconds of real-time play). Each figure is
taken over several runs and printed as minimum and median, in milliseconds and megabytes (MiB);
the CPU time (user and system, all threads) is printed too, as it varies less on a busy machine.

Every run gets a fresh data folder and a settings file choosing the host mode; the game's own
defaults do the rest (the local services need not run: requests that find no server fail quietly).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(exe, mode, frames, host_jar):
    with tempfile.TemporaryDirectory(prefix="glider-bench-") as d:
        config = os.path.join(d, "settings.json")
        with open(config, "w") as f:
            json.dump({"hostMode": mode}, f)
        env = dict(os.environ)
        if host_jar:
            env["GLIDER_HOST_JAR"] = host_jar
        args = [exe, "--headless", "--frames", str(frames), "--data-dir", d, "--config", config]
        start = time.perf_counter()
        proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        _, status, usage = os.wait4(proc.pid, 0)
        elapsed = time.perf_counter() - start
        err = proc.stderr.read().decode("utf-8", "replace")
        proc.stderr.close()
        code = os.waitstatus_to_exitcode(status)
        if code != 0:
            sys.exit(f"{' '.join(args)} exited with {code}:\n{err[-2000:]}")
        if mode == "embedded" and "Java VM started" not in err:
            sys.exit(f"the Java host did not start:\n{err[-2000:]}")
        cpu = usage.ru_utime + usage.ru_stime
        return elapsed * 1000.0, usage.ru_maxrss / 1024.0, cpu * 1000.0


def summary(values, unit):
    return f"min {min(values):7.1f} {unit}  median {statistics.median(values):7.1f} {unit}"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(here, "..", "build"), help="the build folder")
    p.add_argument("--runs", type=int, default=7)
    p.add_argument("--frames", type=int, default=600, help="frames of the memory run")
    p.add_argument("--skip-memory", action="store_true", help="start-up only")
    a = p.parse_args()
    exe = os.path.join(a.build, "apps", "glider")
    if os.path.isdir(exe):
        exe = os.path.join(exe, "glider")
    if not os.access(exe, os.X_OK):
        sys.exit(f"no game executable at {exe}: build first")
    jar = os.path.join(a.build, "host", "glider-host.jar")
    for mode, label in (("embedded", "with the Java host"), ("none", "without a Java host")):
        run_once(exe, mode, 1, jar)  # warm the file cache
        startup = [run_once(exe, mode, 1, jar) for _ in range(a.runs)]
        print(f"{label:22} first frame (process start to exit, --frames 1): {summary([s[0] for s in startup], 'ms')}")
        print(f"{label:22} CPU time of that run (all threads):              {summary([s[2] for s in startup], 'ms')}")
        print(f"{label:22} peak RSS at the first frame:                     {summary([s[1] for s in startup], 'MB')}")
        if not a.skip_memory:
            runs = max(3, a.runs // 2)
            mem = [run_once(exe, mode, a.frames, jar)[1] for _ in range(runs)]
            print(f"{label:22} peak RSS over {a.frames} frames:                         {summary(mem, 'MB')}")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
