#!/usr/bin/env python3
"""Checks the layering of the source tree; prints each breach and exits 1.

    check_layering.py SOURCE_DIR QTWIDGETS_INCLUDE_DIR

(a) Nothing outside app/ (the libraries below it and the command-line tool)
    uses widgets: no include of a Qt Widgets header (any name the Qt Widgets
    include folder holds, QtWidgets/..., ui_*.h), no form (.ui) and no link to
    Qt6::Widgets.
(b) Includes point downwards: a folder includes only its own headers and
    those of folders on a lower level (common, then catalog, then analysis,
    playback and operations, then app and cli); neighbours on one level do
    not include each other.
(c) Headers are included by file name, so no two headers of the program's
    folders share one.
"""
import os
import re
import sys
from collections import defaultdict

LEVELS = {
    "common": 0,
    "catalog": 1,
    "analysis": 2, "playback": 2, "operations": 2,
    "app": 3, "cli": 3,
}
# The libraries below app/ and the command-line tool, which use no widgets.
WITHOUT_WIDGETS = [folder for folder in LEVELS if folder != "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")


def files_of(root, folder):
    for parent, _, names in os.walk(os.path.join(root, folder)):
        for name in sorted(names):
            yield os.path.join(parent, name)


def main(root, widgets_dir):
    widget_headers = {name for name in os.listdir(widgets_dir)}
    breaches = []
    header_owner = defaultdict(list)
    includes = []  # (folder, path, included name)
    for folder in LEVELS:
        for path in files_of(root, folder):
            relative = os.path.relpath(path, root)
            if path.endswith(".h"):
                header_owner[os.path.basename(path)].append(relative)
            if folder in WITHOUT_WIDGETS and path.endswith(".ui"):
                breaches.append(f"(a) {relative}: a widget form outside app/")
            if folder in WITHOUT_WIDGETS and os.path.basename(path) == "CMakeLists.txt":
                with open(path, encoding="utf-8") as text:
                    if re.search(r"Qt6::Widgets|COMPONENTS[^)]*\bWidgets\b", text.read()):
                        breaches.append(f"(a) {relative}: links Qt Widgets outside app/")
            if not path.endswith(SOURCE_SUFFIXES):
                continue
            with open(path, encoding="utf-8", errors="replace") as text:
                for match in INCLUDE.finditer(text.read()):
                    name = match.group(2)
                    base = os.path.basename(name)
                    if folder in WITHOUT_WIDGETS and (
                        name.startswith("QtWidgets/") or base.startswith("ui_")
                        or (match.group(1) == "<" and base in widget_headers)):
                        breaches.append(f"(a) {relative}: includes the widget header {name}")
                    if match.group(1) == '"':
                        includes.append((folder, relative, base))

    for name, paths in sorted(header_owner.items()):
        if len(paths) > 1:
            breaches.append(f"(c) the header name {name} is taken twice: {', '.join(paths)}")

    for folder, relative, base in includes:
        for owner_path in header_owner.get(base, []):
            owner = owner_path.split(os.sep)[0]
            if owner != folder and LEVELS[owner] >= LEVELS[folder]:
                breaches.append(f"(b) {relative}: includes {owner_path} from {owner}/, "
                                f"which is not below {folder}/")

    for breach in breaches:
        print(breach)
    print(f"{len(breaches)} breaches of the layering")
    return 1 if breaches else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
