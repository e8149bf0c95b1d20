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
import subprocess
import sys
import tempfile

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build/release"
ASM = os.path.join(BUILD, "tools/scdb-asm/scdb-asm")
RUN = os.path.join(BUILD, "tools/vuma-run/vuma-run")


def settings():
    info = {
        "System": {"GameTitle": "Limits", "UniqueGameID": "limits-bench", "SaveFolder": "%game%save"},
        "Screen": {"Size": {"width": 64, "height": 48}, "Window": {"width": 64, "height": 48}},
        "Audio": {"master": {"channel": 2, "sample": 44100, "bits": 16}},
        "GameFile": {
            "data": {"Archive": "data.arc", "Encode": False, "Enable": False},
            "script": {"Archive": "script.arc", "Encode": False, "Enable": False, "StartUp": "start.scd"},
        },
    }
    return json.dumps(info, indent=4)


def write_settings(path, padding):
    # Written in pieces: a forked child's peak counts the parent's memory
    # until it runs the program, so the script itself stays small.
    text = settings()
    with open(path, "w") as f:
        if not padding:
            f.write(text)
            return
        f.write(text[: text.rindex("}")] + ',    "Padding": [\n')
        piece = '        "' + "x" * 1000 + '",\n'
        for _ in range(padding // len(piece)):
            f.write(piece)
        f.write('        ""\n    ]\n}\n')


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
        write_settings(os.path.join(game, "SystemInfo.json"), padding)
        out_path = os.path.join(game, "out.txt")
        with open(out_path, "w") as out:
            proc = subprocess.Popen([RUN, game, "--frames", "20000000"], stdout=out,
                                    stderr=subprocess.DEVNULL)
            # The run's own peak resident size (wait4 reports this child alone).
            _, _, usage = os.wait4(proc.pid, 0)
        with open(out_path) as out:
            lines = out.read().strip().splitlines()
        end = lines[-1] if lines else "(no output)"
        boxes = sum(1 for line in lines if line.startswith("messagebox"))
        print(f"{name:48s} peak {usage.ru_maxrss / 1024:8.1f} MiB  {boxes} box(es)  {end}")


def main():
    for tool in (ASM, RUN):
        if not os.path.exists(tool):
            sys.exit(f"missing {tool}: build the release preset first (see the top of this file)")
    for case in CASES:
        run_case(*case)


if __name__ == "__main__":
    main()
