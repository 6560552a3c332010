#!/usr/bin/env python3
"""Fails on an include that crosses the tree's layers the wrong way.

Reads cmake/layers.txt and every #include of the C++ files under engine/,
kit/, game/ and app/ (and, for the backends' libraries, tests/ and bench/):

- an include of our own file in a higher layer than the including file's;
- an include of a backend library's header (SDL, Bullet, OpenAL, epoxy, ...)
  from a file that is not one of that library's sources, directly or through
  one of our headers that brings it in.

Each finding names FILE:LINE and the two layers (or the library). Exits 1 on
any finding, 2 when cmake/layers.txt itself is wrong, 0 when all is well.

  python3 scripts/check-layers.py [--root DIR]
"""
import argparse
import fnmatch
import functools
import os
import re
import sys

LAYERED = ("engine", "kit", "game", "app")
SCANNED = LAYERED + ("tests", "bench")
SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


class LayersFileError(Exception):
    pass


def read_layers(path):
    """Returns (folder -> rank, folder order, library -> header patterns,
    library -> source patterns)."""
    ranks, order, headers, sources = {}, [], {}, {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            words = raw.split("#", 1)[0].split()
            if not words:
                continue
            kind, args = words[0], words[1:]
            where = f"{path}:{number}"
            if kind == "layer":
                if not args:
                    raise LayersFileError(f"{where}: a layer line names no folder")
                for folder in args:
                    folder = folder.rstrip("/")
                    if folder in ranks:
                        raise LayersFileError(f"{where}: {folder} is already in a layer")
                    ranks[folder] = len(order)
                order.append(" ".join(a.rstrip("/") for a in args))
            elif kind in ("headers", "sources"):
                if len(args) < 2:
                    raise LayersFileError(f"{where}: expected '{kind} LIBRARY PATTERN...'")
                table = headers if kind == "headers" else sources
                table.setdefault(args[0], []).extend(args[1:])
            else:
                raise LayersFileError(f"{where}: unknown line kind '{kind}' (layer, headers or sources)")
    for library in sources:
        if library not in headers:
            raise LayersFileError(f"{path}: sources for '{library}', which has no headers line")
    return ranks, order, headers, sources


def layer_of(path, ranks):
    """The folder of the longest layer holding PATH; None outside the layers.
    Raises LayersFileError for a file in an unnamed subfolder of a folder
    whose other subfolders are named."""
    parts = path.split("/")
    for n in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:n])
        if folder in ranks:
            named_below = any(other.startswith(folder + "/") for other in ranks)
            if named_below and n < len(parts) - 1:
                raise LayersFileError(
                    f"{'/'.join(parts[:n + 1])}/ is in no layer: name it in cmake/layers.txt")
            return folder
    return None


def scan(root):
    """Every C++ file under the scanned folders -> its includes as
    (line, quoted, name)."""
    files = {}
    for top in SCANNED:
        for directory, subdirs, names in os.walk(os.path.join(root, top)):
            subdirs[:] = sorted(d for d in subdirs if d not in ("node_modules",) and not d.startswith("."))
            for name in sorted(names):
                if not name.endswith(SUFFIXES):
                    continue
                full = os.path.join(directory, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                includes = []
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m:
                            includes.append((number, m.group(1) == '"', m.group(2)))
                files[rel] = includes
    return files


def resolve(including, name, files):
    """Our file that a quoted include names, or None for another library's."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name)).replace(os.sep, "/")
    if beside in files:
        return beside
    if name in files:
        return name
    if including.startswith("tests/") and "tests/" + name in files:
        return "tests/" + name
    return None


@functools.lru_cache(maxsize=None)
def pattern_regex(pattern):
    """A pattern as the build globs it: * and ? never cross a '/'."""
    return re.compile("".join("[^/]*" if c == "*" else "[^/]" if c == "?" else re.escape(c) for c in pattern) + r"\Z")


def matches(path, patterns):
    return any(pattern_regex(p).match(path) for p in patterns)


def check(root, layers_path):
    ranks, order, headers, sources = read_layers(layers_path)
    files = scan(root)
    findings = []
    # A stale line would let nothing through unnoticed; name it.
    for library, patterns in sources.items():
        for pattern in patterns:
            if not any(matches(path, [pattern]) for path in files):
                findings.append(f"cmake/layers.txt: '{pattern}' ({library}'s sources) matches no file")

    # Upward includes between our own files.
    for path, includes in files.items():
        if not path.startswith(tuple(t + "/" for t in LAYERED)):
            continue
        mine = layer_of(path, ranks)
        if mine is None:
            continue
        for number, quoted, name in includes:
            target = resolve(path, name, files) if quoted else None
            if target is None:
                continue
            theirs = layer_of(target, ranks)
            if theirs is not None and ranks[theirs] > ranks[mine]:
                findings.append(f"{path}:{number}: includes {target}: layer {theirs} is above "
                                f"layer {mine} (cmake/layers.txt lists {order[ranks[mine]]} "
                                f"before {order[ranks[theirs]]})")

    # The libraries each of our files brings in, directly or through ours.
    def library_of(name):
        for library, patterns in headers.items():
            if any(fnmatch.fnmatchcase(name, p) for p in patterns):
                return library
        return None

    brought = {}

    def libraries(path, visiting):
        if path in brought:
            return brought[path]
        if path in visiting:
            return set()
        visiting.add(path)
        found = set()
        for number, quoted, name in files[path]:
            target = resolve(path, name, files) if quoted else None
            if target is not None:
                found |= libraries(target, visiting)
            else:
                library = library_of(name)
                if library:
                    found.add(library)
        visiting.discard(path)
        brought[path] = found
        return found

    for path, includes in files.items():
        for number, quoted, name in includes:
            target = resolve(path, name, files) if quoted else None
            if target is not None:
                # Through one of ours: reported here only when that header is
                # the library's own backend header (otherwise it is reported).
                for library in sorted(libraries(target, set())):
                    if matches(target, sources.get(library, [])) and not matches(path, sources.get(library, [])):
                        findings.append(f"{path}:{number}: includes {target}, which brings in {library}'s "
                                        f"headers; only {library}'s backend sources may (cmake/layers.txt)")
            else:
                library = library_of(name)
                if library and not matches(path, sources.get(library, [])):
                    findings.append(f"{path}:{number}: includes <{name}>, a {library} header; only "
                                    f"{library}'s backend sources may (cmake/layers.txt)")
    return findings


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the tree to check (default: this one)")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    try:
        findings = check(root, os.path.join(root, "cmake", "layers.txt"))
    except (LayersFileError, OSError) as e:
        print(f"check-layers: {e}", file=sys.stderr)
        return 2
    for finding in findings:
        print(finding, file=sys.stderr)
    if findings:
        print(f"check-layers: {len(findings)} include(s) cross a layer the wrong way", file=sys.stderr)
        return 1
    print("check-layers: every include keeps to its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
