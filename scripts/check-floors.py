#!/usr/bin/env python3
"""Keeps the floors of the house: every include goes to the file's own floor
or one below it, and only platform/ talks to the operating system.

  check-floors.py [ROOT]     check the tree at ROOT (default: this checkout)
  check-floors.py --self-test

Exit status 0 when the tree keeps the rules, 1 with one line per breach.
"""
import os
import re
import sys
import tempfile

# The floors from the bottom up. A folder may include its own files and those
# of the folders its row lists; the subsystems reach each other only
# downward, in the order given, and upward only through hook records.
LOW = ["base", "format", "platform", "runtime"]
SUBSYSTEMS = ["storage", "devtools", "script", "graphics", "sound", "movie", "persistence", "window"]
ALLOWED = {
    "base": [],
    "format": ["base"],
    "platform": ["base"],
    "runtime": ["base", "format", "platform"],
}
for i, name in enumerate(SUBSYSTEMS):
    ALLOWED[name] = LOW + SUBSYSTEMS[:i]
ALLOWED["engine"] = LOW + SUBSYSTEMS
ALLOWED["programs"] = LOW + SUBSYSTEMS + ["engine"]
# The title tools build and read titles: the shared formats, the storage
# codecs and the picture decoders, never the running engine.
ALLOWED["tools"] = LOW + ["storage", "graphics"]
# Tests, benchmarks and fuzz targets may reach anything; build folders
# (build, build-tsan, ... as .gitignore has them) are not sources.
UNCHECKED = {"tests", "bench", "fuzz", "demo", "build", "scripts"}

# Floors whose code must reach the operating system through platform/.
ENGINE_FLOORS = ["base", "format", "runtime"] + SUBSYSTEMS + ["engine"]
FORBIDDEN_HEADERS = re.compile(
    r'#\s*include\s*<(unistd\.h|fcntl\.h|sys/[a-z_/]+\.h|dirent\.h|dlfcn\.h|pthread\.h|signal\.h|csignal|'
    r'SDL[^>]*|fstream|filesystem|ctime|time\.h)>')
FORBIDDEN_CALLS = re.compile(
    r'(?<![\w.>])(?:std::|::)?\b(fopen|freopen|fclose|fread|fwrite|fflush|fprintf|printf|puts|fputs|fgets|'
    r'getenv|setenv|system|popen|exit|_exit|abort|realpath|getcwd|chdir|mkstemp|mkdtemp|unlink|rename|'
    r'remove|opendir|readdir|srand|rand|time|sleep|usleep|nanosleep|fork|execv|execvp|dlopen|mmap|'
    r'isatty|raise)\s*\(')
FORBIDDEN_NAMES = re.compile(r'std::(filesystem|ifstream|ofstream|fstream|random_device|chrono::system_clock|'
                             r'chrono::steady_clock|chrono::high_resolution_clock|getenv|this_thread::sleep_for)\b')
# Known departures: file and what it may call, with the reason.
EXCEPTIONS = {
    # libpng writes through the caller's stdio stream (the bindings keep the
    # libraries' call shapes); the binding only flushes what it wrote.
    ("storage/codec_bindings.cpp", "fflush("),
}
INCLUDE = re.compile(r'#\s*include\s*"([^"]+)"')


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    text = re.sub(r'//[^\n]*', '', text)
    # String literals may name anything.
    return re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)


def check(root):
    breaches = []
    for top in sorted(os.listdir(root)):
        folder = os.path.join(root, top)
        if not os.path.isdir(folder) or top.startswith((".", "build")) or top in UNCHECKED:
            continue
        if top not in ALLOWED:
            breaches.append(f"{top}/: a folder the floor map does not know")
            continue
        for dirpath, _, names in os.walk(folder):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    raw = f.read()
                for number, line in enumerate(raw.splitlines(), 1):
                    m = INCLUDE.search(line)
                    if not m or line.lstrip().startswith("//"):
                        continue
                    target = m.group(1).split("/")[0]
                    if "/" not in m.group(1) or target == top:
                        continue
                    if target not in ALLOWED[top]:
                        breaches.append(f"{rel}:{number}: {top}/ may not include {m.group(1)}")
                if top not in ENGINE_FLOORS:
                    continue
                code = strip_comments(raw)
                for number, line in enumerate(code.splitlines(), 1):
                    for pattern, what in ((FORBIDDEN_HEADERS, "header"), (FORBIDDEN_CALLS, "call"),
                                          (FORBIDDEN_NAMES, "name")):
                        hit = pattern.search(line)
                        if hit and (rel, hit.group(0).strip()) not in EXCEPTIONS:
                            breaches.append(f"{rel}:{number}: {what} {hit.group(0).strip()} belongs in platform/")
    return breaches


def self_test():
    """The checker catches an upward include and an OS call, and passes a clean tree."""
    cases = [
        ({"base/a.h": '#include "base/b.h"\n', "engine/e.cpp": '#include "window/w.h"\n'}, 0),
        ({"base/a.h": '#include "engine/engine_state.h"\n'}, 1),
        ({"storage/s.cpp": '#include "graphics/layers.h"\n'}, 1),
        ({"tools/t.cpp": '#include "engine/entry.h"\n'}, 1),
        ({"graphics/g.cpp": 'void F() { FILE* f = fopen("x", "r"); }\n'}, 1),
        ({"graphics/g.cpp": '// fopen( in a comment\nvoid F() { Log("fopen(x)"); file.close(); }\n'}, 0),
        ({"runtime/r.cpp": '#include <unistd.h>\n'}, 1),
        ({"platform/p.cpp": '#include <unistd.h>\nvoid F() { unlink("x"); }\n'}, 0),
        ({"build-tsan/b.cpp": '#include "engine/engine_state.h"\n'}, 0),
    ]
    failed = 0
    for files, want in cases:
        with tempfile.TemporaryDirectory() as root:
            for rel, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w") as f:
                    f.write(text)
            got = len(check(root))
            if (got > 0) != (want > 0):
                print(f"self-test: {files} gave {got} breaches, wanted {want}")
                failed += 1
    print("self-test: " + ("failed" if failed else "passed"))
    return 1 if failed else 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    breaches = check(root)
    for b in breaches:
        print(b)
    if breaches:
        print(f"{len(breaches)} breaches of the floor rules (see the README's map of the floors)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
