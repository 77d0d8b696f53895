#!/usr/bin/env python3
"""Script speed before and after, in one run.

compare_speed.py BEFORE AFTER [--runs N]

BEFORE and AFTER are build/bin folders, each with avm1_interpreter, swfrun
and make_script_movies. Prints each interpreter benchmark of both builds,
then the two loop movies timed as whole swfrun processes, the builds
alternated run by run; a time is the best of N runs (wall clock, and the
process's CPU time), as other work on the machine only ever adds to it.
"""
import argparse
import json
import os
import subprocess
import tempfile
import time


def benchmarks(folder):
    out = subprocess.run([os.path.join(folder, "avm1_interpreter"), "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    return {b["name"]: b for b in json.loads(out)["benchmarks"]}


def timed_run(command):
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        raise SystemExit(f"{command} failed")
    return time.monotonic() - start, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    builds = {"before": args.before, "after": args.after}

    results = {label: benchmarks(folder) for label, folder in builds.items()}
    print(f"{'benchmark':34} {'before':>22} {'after':>22}")
    for name in results["after"]:
        def figure(label):
            b = results[label].get(name)
            if not b:
                return "-"
            for counter in ("calls/s", "definitions/s"):
                if counter in b:
                    return f"{b[counter] / 1e6:.2f} M {counter}"
            if "items_per_second" in b:
                return f"{b['items_per_second'] / 1e6:.1f} M actions/s"
            extra = [f"{k} {b[k]:.1f}" for k in ("longest pause ms", "mean pause ms/frame") if k in b]
            return ", ".join(extra) or f"{b['real_time']:.1f} {b['time_unit']}"
        print(f"{name:34} {figure('before'):>22} {figure('after'):>22}")

    with tempfile.TemporaryDirectory() as movies:
        subprocess.run([os.path.join(args.after, "make_script_movies"), movies], check=True)
        for movie in ("timeline_variables", "function_calls"):
            best = {label: (float("inf"), float("inf")) for label in builds}
            for _ in range(args.runs):
                for label, folder in builds.items():
                    wall, cpu = timed_run([os.path.join(folder, "swfrun"), os.path.join(movies, movie + ".swf")])
                    best[label] = (min(best[label][0], wall), min(best[label][1], cpu))
            print(f"swfrun {movie + '.swf':27} " + " ".join(
                f"{best[label][0]:7.3f} s ({best[label][1]:.3f} s CPU)" for label in builds))


if __name__ == "__main__":
    main()
