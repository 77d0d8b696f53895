#!/usr/bin/env python3
"""The conformance ratchet: every case in passing.txt must still pass.

ratchet.py SWFRUN SUITE_DIR [--update]

Runs the suite's run.py with swfrun on every case and compares the result
with passing.txt (one case name a line, sorted). A listed case that fails
fails the check; a case that newly passes is printed so it can be added.
--update rewrites passing.txt with the cases that pass now. Exits 77 (the
test's skip code) when the suite is not there.
"""

import json
import pathlib
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
PASSING = HERE / "passing.txt"
SKIP = 77


def main() -> int:
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    swfrun, suite = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    update = "--update" in sys.argv[3:]
    runner = suite / "run.py"
    if not runner.exists():
        print(f"conformance suite not found at {suite}; skipped")
        return SKIP
    with tempfile.TemporaryDirectory() as work:
        results = pathlib.Path(work) / "results.json"
        template = f"{swfrun.resolve()} {{swf}} --frames {{frames}} --png={{out_png}}"
        subprocess.run([sys.executable, str(runner), "--player", template, "--jobs", "8",
                        "--json", str(results)], stdout=subprocess.DEVNULL, check=False)
        cases = json.loads(results.read_text())["cases"]
    passing_now = sorted(case["name"] for case in cases if case["status"] == "PASS")
    detail = {case["name"]: f'{case["status"]} {case.get("detail", "")}' for case in cases}
    if update:
        PASSING.write_text("".join(name + "\n" for name in passing_now))
        print(f"{len(passing_now)} passing cases written to {PASSING}")
        return 0
    expected = [line.strip() for line in PASSING.read_text().splitlines() if line.strip()]
    broken = [name for name in expected if name not in passing_now]
    for name in broken:
        print(f"no longer passes: {name}: {detail.get(name, 'not run')}")
    for name in sorted(set(passing_now) - set(expected)):
        print(f"now passes (add it with --update): {name}")
    print(f"{len(passing_now)} cases pass; {len(expected)} listed, {len(broken)} of them broken")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
