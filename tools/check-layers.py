#!/usr/bin/env python3
"""Fails when a file of app/common/src includes a header of a layer above its own.

The layers from the bottom: core, platform, service, presenter, view; the
application (app/vireloop) stands above them all. A file may include headers
of its own layer and of the layers below it; a header named in Q_MOC_INCLUDE
counts as included. Includes are resolved as the compiler resolves quoted
ones, beside the file first and then from the source root; what resolves to
neither (Qt, generated code) is not checked.

    tools/check-layers.py [--root app/common/src]
"""

import argparse
import pathlib
import re
import sys

LAYERS = ["core", "platform", "service", "presenter", "view"]
APPLICATION = "application"
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
# An include, or a header that moc's output includes for the file.
INCLUDE = re.compile(r'^\s*(?:#\s*include\s*|Q_MOC_INCLUDE\s*\(\s*)[<"]([^>"]+)[>"]')

# Upward includes that stand until the design changes, by file under the
# root: {"service/x/A.cpp": {"presenter/x/B.h"}}. Keep it empty; move the code.
ALLOWED = {}

REPOSITORY = pathlib.Path(__file__).resolve().parent.parent


def rank(layer):
    return len(LAYERS) if layer == APPLICATION else LAYERS.index(layer)


def layer_of(path, root, application):
    """The layer of a file, or None outside the layered folders."""
    try:
        first = path.relative_to(root).parts[0]
        return first if first in LAYERS else None
    except ValueError:
        pass
    if application:
        try:
            path.relative_to(application)
            return APPLICATION
        except ValueError:
            pass
    return None


def resolve(included, source, root, application):
    for base in (source.parent, root, application):
        if base and (base / included).is_file():
            return (base / included).resolve()
    return None


def shown(path):
    try:
        return str(path.relative_to(REPOSITORY))
    except ValueError:
        return str(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path, default=REPOSITORY / "app/common/src",
                        help="the layered source folder (default: app/common/src)")
    args = parser.parse_args()
    root = args.root.resolve()
    if not root.is_dir():
        print(f"check-layers: no folder {root}", file=sys.stderr)
        return 2
    application = root.parent.parent / "vireloop"
    application = application.resolve() if application.is_dir() else None

    problems = []
    files = sorted(p for p in root.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file())
    for source in files:
        own = layer_of(source.resolve(), root, None)
        if own is None:
            continue
        key = source.relative_to(root).as_posix()
        allowed = ALLOWED.get(key, set())
        seen = set()
        lines = source.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = resolve(match.group(1), source, root, application)
            layer = layer_of(header, root, application) if header else None
            if layer is None or rank(layer) <= rank(own):
                continue
            if match.group(1) in allowed:
                seen.add(match.group(1))
                continue
            problems.append(f"{shown(source)}:{number}: includes \"{match.group(1)}\" of the {layer} layer, "
                            f"above its own layer {own}")
        for stale in sorted(allowed - seen):
            problems.append(f"{shown(source)}: no longer includes \"{stale}\"; "
                            f"drop it from ALLOWED in tools/check-layers.py")

    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layers: {len(problems)} problem(s); the layers from the bottom are "
              f"{' < '.join(LAYERS + [APPLICATION])}, and a file includes only its own layer and those below")
        return 1
    print(f"check-layers: {len(files)} files, no include above its own layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
