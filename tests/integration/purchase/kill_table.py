#!/usr/bin/env python3
"""The purchase kill table: a diamond pack bought from the shop of the real game (the desktop
host's sandbox store approving it), with the game killed (SIGKILL) at each file call of the
store's book and of the saves from the approval on, one kill a run. Each kill lands on the call
itself, before it happens, by strace's fault injection. After each kill the game starts again on
the same directory and runs until the store holds nothing more; the pack must then be credited
exactly once: the diamonds are the old ones plus the pack, never without it, never twice. A kill
before the approval reached the store's book leaves the purchase unmade (no money taken, no
diamonds): such rows must show the old diamonds.

usage: kill_table.py BUILD_DIR SOURCE_DIR [JOBS]
"""
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

BUILD, SOURCE = sys.argv[1], sys.argv[2]
JOBS = int(sys.argv[3]) if len(sys.argv) > 3 else 4
GAME = os.path.join(BUILD, "bin", "bazaarium")
INSPECTOR = os.path.join(BUILD, "tools", "saveinspector", "bz_saveinspector")
# The saves (the game's thread) and the store's book (the host's thread), each with its folder.
SAVES = ["BazaariumSave.json", "BazaariumSave.json.tmp", "BazaariumSave.bak",
         "BazaariumSave.bak.tmp", ""]
BOOK = ["sandbox-store/SandboxStore.json", "sandbox-store/SandboxStore.json.tmp",
        "sandbox-store"]
CALLS = ["openat", "write", "fsync", "fdatasync", "rename", "renameat", "renameat2", "link",
         "linkat", "unlink", "unlinkat"]
PACK = 60  # the shop's first pack
# The shop's first pack, bought once the tower is up; then until the store forgot it.
BUY = """wait 8
tap 390 35
wait 1
tap 135 527
await 60 acknowledged
wait 2
quit
"""
# A restart: the game asks the store for what it still holds and credits it.
RESTART = """await 60 {line}
wait 2
quit
"""


def run(command, **kw):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=180, **kw)


def diamonds(directory):
    for name in ("BazaariumSave.json", "BazaariumSave.bak"):
        path = os.path.join(directory, name)
        if not os.path.exists(path):
            continue
        out = run([INSPECTOR, "decipher", path])
        if out.returncode == 0:
            return json.loads(out.stdout)["user"]["diamond"]
    return None


def store_book(directory):
    path = os.path.join(directory, "sandbox-store", "SandboxStore.json")
    if not os.path.exists(path):
        return []
    return json.load(open(path))["purchases"]


def prepare(work):
    directory = os.path.join(work, "writable")
    os.makedirs(directory)
    state = json.load(open(os.path.join(SOURCE, "content/configures/config_default.json")))
    state.setdefault("user", {})["guideFinish"] = True
    start = os.path.join(work, "start.json")
    json.dump(state, open(start, "w"), separators=(",", ":"))
    run([INSPECTOR, "encipher", start, os.path.join(directory, "BazaariumSave.json")])
    with open(os.path.join(work, "host.properties"), "w") as f:
        f.write("pay.mode=approve\npay.delaySeconds=0\n")
    for name, text in (("buy.txt", BUY),
                       ("restart.txt", RESTART.format(line="settled with the store"))):
        with open(os.path.join(work, name), "w") as f:
            f.write(text)
    return directory


def game(work, directory, script, inject=None, files=SAVES + BOOK):
    """Runs the game under strace, tracing the calls on `files`; gives (exit status, the traced
    calls, the game's output)."""
    trace = os.path.join(work, "trace-%s.txt" % os.path.basename(script))
    command = ["strace", "-f", "-qq", "-y", "-o", trace, "-e", "trace=" + ",".join(CALLS)]
    for name in files:
        command += ["-P", os.path.join(directory, name).rstrip("/")]
    if inject:
        command += ["-e", "inject=%s:signal=KILL:when=%d" % inject]
    command += [GAME, "--headless", "--frame-size", "480x800", "--writable-dir", directory,
                "--clock", "1767225600", "--seed", "7",
                "--host-settings", os.path.join(work, "host.properties"), "--script", script]
    out = run(command)
    calls = []
    if os.path.exists(trace):
        for line in open(trace):
            m = re.match(r"(\d+)\s+(\w+)\((.*)", line)
            if m and m.group(2) in CALLS:
                calls.append((int(m.group(1)), m.group(2), m.group(3)))
    return out.returncode, calls, out.stdout


def describe(call):
    _, name, args = call
    args = args.rsplit(") = ", 1)[0]  # the arguments, without the result
    # Paths, and the files behind descriptors (strace -y writes them as 16</dir/file>).
    paths = [a or b for a, b in re.findall(r'"([^"]*)"|<([^>]*)>', args)]
    shown = ", ".join(os.path.basename(p) or p for p in paths if p != "unfinished ...")
    return "%s(%s)" % (name, shown)


def main():
    for tool in (GAME, INSPECTOR, shutil.which("strace")):
        if not tool or not os.path.exists(tool):
            print("kill_table: missing %s" % tool)
            return 1
    base = tempfile.mkdtemp(prefix="bz-kill-table-")
    try:
        # The run without a kill: which calls come after the approval began.
        work = os.path.join(base, "plain")
        os.makedirs(work)
        directory = prepare(work)
        before = diamonds(directory)
        status, calls, output = game(work, directory, os.path.join(work, "buy.txt"))
        after = diamonds(directory)
        if status != 0 or after != before + PACK or store_book(directory):
            print("kill_table: the purchase without a kill failed (status %d, diamonds %s -> %s)"
                  % (status, before, after))
            print(output[-3000:])
            return 1
        first = next((i for i, c in enumerate(calls)
                      if c[1] == "openat" and "SandboxStore.json.tmp" in c[2]), None)
        if first is None:
            print("kill_table: the store never wrote its book")
            return 1
        # A kill is aimed at the n-th call of its kind among the calls on its own files: strace
        # counts per thread and only the calls it traces, and each set of files has one thread.
        def files_of(call):
            return BOOK if "sandbox-store" in call[2] else SAVES
        rows = []
        for index in range(first, len(calls)):
            tid, name, _ = calls[index]
            own = files_of(calls[index])
            nth = sum(1 for c in calls[:index + 1]
                      if c[0] == tid and c[1] == name and files_of(c) == own)
            rows.append((index, name, nth, own))
        approved_at = next(i for i, c in enumerate(calls) if i > first and
                           c[1] in ("rename", "renameat", "renameat2") and
                           "SandboxStore.json.tmp" in c[2])

        def one(row):
            index, name, nth, own = row
            work = os.path.join(base, "kill-%03d" % index)
            os.makedirs(work)
            directory = prepare(work)
            status, killed_calls, _ = game(work, directory, os.path.join(work, "buy.txt"),
                                           (name, nth), own)
            hit = describe(killed_calls[-1]) if killed_calls else "nothing"
            restart_status, _, restart_output = game(work, directory,
                                                     os.path.join(work, "restart.txt"))
            got = diamonds(directory)
            # Killed at the book's rename or before it: the store never approved the purchase.
            expected = before if index <= approved_at else before + PACK
            # A run whose timing differs (a save more or less while waiting for the store) may
            # land its kill on a neighbouring call: the credit must hold all the same, and the
            # table as a whole must still hit every call it aims at.
            if hit != describe(calls[index]):
                expected = None
            ok = (status == -9 and restart_status == 0 and not store_book(directory) and
                  (got == expected if expected is not None else got in (before, before + PACK)))
            return (index, describe(calls[index]), hit, status, got, expected, ok,
                    restart_output if not ok else "")

        failures = 0
        aimed_at, hits = set(), set()
        with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
            for index, aimed, hit, status, got, expected, ok, log in pool.map(one, rows):
                aimed_at.add(aimed)
                hits.add(hit)
                print("%-4s kill at %-52s hit %-52s diamonds %s (want %s)" %
                      ("ok" if ok else "FAIL", aimed[:52], hit[:52], got,
                       expected if expected is not None else "either"))
                if not ok:
                    failures += 1
                    print("  status %s; restart output:\n%s" % (status, log[-2000:]))
        missed = sorted(aimed_at - hits)
        for call in missed:
            print("MISSED: no kill landed on %s" % call)
        print("kill_table: %d kills, %d failed, %d calls never hit" %
              (len(rows), failures, len(missed)))
        return 1 if failures or missed else 0
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
