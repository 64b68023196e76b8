#!/usr/bin/env python3
"""scripts/content_coverage against a copy of content/ beside a side mode's source file: a rules entry
or a language text the code names by number must stand in a read list, however it is named."""
import importlib.machinery
import importlib.util
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "content_coverage")


def load_check():
    loader = importlib.machinery.SourceFileLoader("content_coverage", SCRIPT)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(module)
    return module.check


check = load_check()


def run(tmp, source_name, source):
    """The holes the check finds in the copy of content/ with the one source file beside it."""
    path = os.path.join(tmp, source_name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(source)
    try:
        return check(os.path.join(tmp, "content"))[0]
    finally:
        os.remove(path)


def main():
    failures = []
    # (file, source, the hole the check must name, or None when the read is listed)
    cases = [
        ("race/a.cpp", "int f() { return data_rules[1203]; }\n", None),
        ("race/a.cpp", "int f() { return data_rules[1213]; }\n", "rules 1213: read by race/a.cpp:1"),
        ("factory/a.cpp", "int f() {\n  return fac_rule(1181, 5);\n}\n", "rules 1181: read by factory/a.cpp:2"),
        ("race/a.cpp", "int f() { return race_param(11); }\n", "rules 1213:"),
        ("aircombat/a.cpp", "float f() { return air_param(3); }\n", None),
        ("worldui/race_panel.cpp", "int f() { return race_lobby_param(9); }\n", "rules 1480:"),
        ("aircombat/a.cpp", "enum { L_NEW = 77390 };\n", "text 38695:"),
        ("race/a.cpp", "const char16_t* t() { return lang(77388); }\n", None),
        ("race/a.cpp", "enum { RACE_TEXT_X = 39000, RACE_TEXT_X_STRIDE = 14 };\n", "text 39000:"),
        # Only the side modes' folders are read.
        ("world/a.cpp", "int f() { return data_rules[1213]; }\n", None),
    ]
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copytree(os.path.join(ROOT, "content"), os.path.join(tmp, "content"))
        results = [(name, source, hole, run(tmp, name, source)) for name, source, hole in cases]
    for name, source, hole, found in results:
        if (len(found) != 1 or not found[0].startswith(hole)) if hole else found:
            failures.append(f"{name}: {source.strip()!r}: wanted {hole!r}, found {found}")
    for f in failures:
        print(f)
    print(f"content_coverage_test: {len(cases) - len(failures)} of {len(cases)} cases pass")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
