#!/usr/bin/env python3
"""scripts/compiles_alone --left-out against small build folders of its own: a listing that leaves out
files the build does not compile, and a fault of the check itself, are both "cannot run" (exit code 2),
never a pass nor a file's warning (exit code 1)."""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "compiles_alone")
# One test file the fake build compiles; every other test file and fuzz target it leaves out.
BUILT = os.path.join(ROOT, "tests", "core", "text_test.cpp")


def run(build, commands, listing):
    with open(os.path.join(build, "compile_commands.json"), "w") as f:
        json.dump(commands, f)
    os.makedirs(os.path.join(build, "tests"), exist_ok=True)
    with open(os.path.join(build, "tests", "left_out_sources.txt"), "w") as f:
        f.write(listing)
    r = subprocess.run([sys.executable, SCRIPT, build, "--left-out"], capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def left_out():
    """Every test file and fuzz target but the one the fake build compiles, relative to the root."""
    files = subprocess.run(["git", "-C", ROOT, "ls-files", "tests/*_test.cpp", "fuzz/*.cpp"],
                           capture_output=True, text=True, check=True).stdout.split()
    return [r for r in files if os.path.join(ROOT, r) != BUILT]


def main():
    entry = {"directory": ROOT, "file": BUILT, "output": "tests/CMakeFiles/dv_tests.dir/core/text_test.cpp.o",
             "command": "c++ -c %s -o tests/CMakeFiles/dv_tests.dir/core/text_test.cpp.o" % BUILT}
    broken = {k: v for k, v in entry.items() if k != "file"}
    # (what, compile commands, listing, exit code, words the output must hold)
    cases = [
        ("an empty listing", [entry], "\n", 2, "does not name"),
        ("a listing short of one fuzz target", [entry], "".join(
            os.path.join(ROOT, r) + "\n" for r in left_out() if r != "fuzz/chat_fuzz.cpp"), 2,
         "compiles_alone:   fuzz/chat_fuzz.cpp\n"),
        ("a compile command without its file", [broken], "\n", 2, "KeyError"),
    ]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for what, commands, listing, code, words in cases:
            rc, out = run(tmp, commands, listing)
            if rc != code or words not in out:
                failures.append("%s: wanted exit code %d and %r, got %d:\n%s" % (what, code, words, rc, out[-2000:]))
    for f in failures:
        print(f)
    print("compiles_alone_test: %d of %d cases pass" % (len(cases) - len(failures), len(cases)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
