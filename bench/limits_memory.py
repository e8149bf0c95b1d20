#!/usr/bin/env python3
"""Peak memory of vuma-run on scripts and files that push the engine's limits.

Each case is a small game folder whose start-up script (or settings file) goes
for one limit: the value stack, the script stack, locals on the stack, the text
buffer, a large SystemInfo.json. The script reports the peak resident size of
the run (the child's maximum RSS), the way it ended and its frame count.

    cmake --preset release && cmake --build --preset release -j3 --target vuma-run scdb-asm
    bench/limits_memory.py [BUILD_DIR]          (default: build/release)

Run by hand; not a test.
"""
import json
import os
import resource
import subprocess
import sys
import tempfile

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build/release"
ASM = os.path.join(BUILD, "tools/scdb-asm/scdb-asm")
RUN = os.path.join(BUILD, "tools/vuma-run/vuma-run")


def settings(extra_bytes=0):
    info = {
        "System": {"GameTitle": "Limits", "UniqueGameID": "limits-bench", "SaveFolder": "%game%save"},
        "Screen": {"Size": {"width": 64, "height": 48}, "Window": {"width": 64, "height": 48}},
        "Audio": {"master": {"channel": 2, "sample": 44100, "bits": 16}},
        "GameFile": {
            "data": {"Archive": "data.arc", "Encode": False, "Enable": False},
            "script": {"Archive": "script.arc", "Encode": False, "Enable": False, "StartUp": "start.scd"},
        },
    }
    if extra_bytes:
        info["Padding"] = ["x" * 1000] * (extra_bytes // 1004)
    return json.dumps(info, indent=4)


CASES = [
    ("value stack: push forever", {"start.scd": "top:\npush 1\njmp top\n"}, 0),
    ("script stack: self-recursion", {"start.scd": "call 10 1 \"start.scd\"\nend\n"}, 0),
    ("locals: recursion with .locals 65536",
     {"start.scd": ".locals 65536\ncall 10 1 \"start.scd\"\nend\n"}, 0),
    ("locals: .locals 1048576 (refused at load)",
     {"start.scd": ".locals 1048576\ncall 10 1 \"start.scd\"\nend\n"}, 0),
    ("script bytes: a 4 MiB script calling itself",
     {"start.scd": "call 10 1 \"start.scd\"\nend\n" + ("text \"" + "p" * 60000 + "\"\n") * 70}, 0),
    ("text buffer: a 60 KB literal repeated",
     {"start.scd": "top:\ntext \"" + "x" * 60000 + "\"\njmp top\n"}, 0),
    ("SystemInfo.json of 50 MB (refused by size)", {"start.scd": "end\n"}, 50 << 20),
    ("SystemInfo.json of 3.9 MB (accepted)", {"start.scd": "end\n"}, (4 << 20) - 200000),
]


def run_case(name, scripts, padding):
    with tempfile.TemporaryDirectory(prefix="vuma-limits-") as game:
        for file, source in scripts.items():
            src = os.path.join(game, file + ".asm")
            with open(src, "w") as f:
                f.write(source)
            subprocess.run([ASM, src, "-o", os.path.join(game, file)], check=True)
            os.remove(src)
        with open(os.path.join(game, "SystemInfo.json"), "w") as f:
            f.write(settings(padding))
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        proc = subprocess.run([RUN, game, "--frames", "20000000"], capture_output=True, text=True)
        peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        lines = proc.stdout.strip().splitlines()
        end = lines[-1] if lines else "(no output)"
        boxes = sum(1 for line in lines if line.startswith("messagebox"))
        # ru_maxrss of children is the largest of any child so far: run the
        # cases from the smallest expected peak or read it per case as here.
        note = "" if peak_kib > before else " (not above an earlier case)"
        print(f"{name:48s} peak {peak_kib / 1024:8.1f} MiB{note}  {boxes} box(es)  {end}")


def main():
    for tool in (ASM, RUN):
        if not os.path.exists(tool):
            sys.exit(f"missing {tool}: build the release preset first (see the top of this file)")
    for case in CASES:
        # One process per case, so each peak is its own.
        subprocess.run([sys.executable, __file__, BUILD, "--one", str(CASES.index(case))], check=False)


if __name__ == "__main__":
    if len(sys.argv) > 3 and sys.argv[2] == "--one":
        run_case(*CASES[int(sys.argv[3])])
    else:
        main()
