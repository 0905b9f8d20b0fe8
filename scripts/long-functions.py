#!/usr/bin/env python3
"""Lists the functions longer than a limit in the given folders.

A function is a body that opens with "{" alone at the start of a line and
closes with "}" at the start of a line (the layout clang-format gives every
function of this code); its length counts from the first line of its
signature to the closing brace. Functions named in the allow file (one
qualified name a line, "#" comments) are tables and not reported.

Exit status 1 when a function not allowed is over the limit, so the script
serves as a check:  scripts/long-functions.py canvas elements/text document
"""

import argparse
import pathlib
import re
import sys

NAME = re.compile(r"([A-Za-z_~][A-Za-z0-9_:~]*(?:operator\S*)?)\s*\(")


def signature_start(lines, brace):
    # The signature ends right above the brace; it starts after the last
    # blank line, comment or statement end above it.
    i = brace - 1
    while i > 0:
        above = lines[i - 1].strip()
        if (not above or above.endswith((";", "}", "{")) or above.startswith(("//", "#", "*", "/*"))
                or above.endswith("*/")):
            break
        i -= 1
    return i


def functions(path):
    lines = path.read_text(encoding="utf-8", errors="replace").split("\n")
    i = 0
    while i < len(lines):
        if lines[i] == "{":
            end = i + 1
            while end < len(lines) and not lines[end].startswith("}"):
                end += 1
            start = signature_start(lines, i)
            signature = " ".join(l.strip() for l in lines[start:i])
            match = NAME.search(signature)
            if match:
                yield match.group(1), start + 1, end - start + 1
            i = end
        i += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folders", nargs="+")
    parser.add_argument("--limit", type=int, default=100)
    parser.add_argument("--allow", default=str(pathlib.Path(__file__).with_name("long-functions-allowed.txt")))
    parser.add_argument("--root", default=str(pathlib.Path(__file__).resolve().parent.parent))
    args = parser.parse_args()

    root = pathlib.Path(args.root)
    allowed = set()
    allow = pathlib.Path(args.allow)
    if allow.exists():
        for line in allow.read_text(encoding="utf-8").split("\n"):
            line = line.split("#", 1)[0].strip()
            if line:
                allowed.add(line)

    failed = False
    for folder in args.folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or not path.is_file():
                continue
            for name, line, length in functions(path):
                if length <= args.limit:
                    continue
                table = name in allowed
                failed |= not table
                mark = "  (table)" if table else ""
                print(f"{path.relative_to(root)}:{line}: {name} {length} lines{mark}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
