#!/usr/bin/env python3
"""Failures that must not pass in silence, on the real game (the desktop host, headless) and the
real file system: each row breaks one thing (a file of the resource tree, the writable
directory, or a call the kernel fails by strace's fault injection) and checks what the player or
the caller is told and what is left on disk.

usage: silent_failures.py BUILD_DIR SOURCE_DIR
"""
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

BUILD, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
GAME = os.path.join(BUILD, "bin", "bazaarium")
INSPECTOR = os.path.join(BUILD, "tools", "saveinspector", "bz_saveinspector")
RESOURCES = os.path.join(BUILD, "res")
SAVE, BACKUP = "BazaariumSave.json", "BazaariumSave.bak"
QUIT = "wait 8\nquit\n"


def run(command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=180)


def game(work, script=QUIT, resources=RESOURCES, strace=None, frames=None):
    """Runs the game on work/writable; gives (exit status, output)."""
    directory = os.path.join(work, "writable")
    command = list(strace or [])
    command += [GAME, "--headless", "--frame-size", "480x800", "--writable-dir", directory,
                "--clock", "1767225600", "--seed", "7", "--resources", resources]
    if frames is not None:
        command += ["--frames", str(frames)]
    else:
        path = os.path.join(work, "script.txt")
        with open(path, "w") as f:
            f.write(script)
        command += ["--script", path]
    out = run(command)
    return out.returncode, out.stdout


def played_tower(work):
    """A writable directory holding a save past the tutorial (so the game saves)."""
    directory = os.path.join(work, "writable")
    os.makedirs(directory)
    state = json.load(open(os.path.join(SOURCE, "content/configures/config_default.json")))
    state.setdefault("user", {})["guideFinish"] = True
    start = os.path.join(work, "start.json")
    json.dump(state, open(start, "w"), separators=(",", ":"))
    run([INSPECTOR, "encipher", start, os.path.join(directory, SAVE)])
    return directory


def tree_with(work, replaced):
    """The resource tree with some files replaced ({relative path: bytes}), the rest linked."""
    root = os.path.join(work, "res")
    for path in [""] + sorted({os.path.dirname(p) for p in replaced}):
        here = os.path.join(root, path)
        os.makedirs(here, exist_ok=True)
        source = os.path.join(RESOURCES, path)
        for name in os.listdir(source):
            target = os.path.join(here, name)
            if not os.path.lexists(target) and os.path.join(path, name) not in replaced and \
                    not any(p.startswith(os.path.join(path, name) + "/") for p in replaced):
                os.symlink(os.path.join(source, name), target)
    for path, data in replaced.items():
        with open(os.path.join(root, path), "wb") as f:
            f.write(data)
    return root


def nested(levels):
    """The main layout with its root put `levels` nodes deep."""
    layout = json.load(open(os.path.join(RESOURCES, "layouts", "MainScene.layout.json")))
    root = layout["root"]
    for i in range(levels):
        root = {"type": "Node", "name": "wrap%d" % i, "children": [root]}
    layout["root"] = root
    return json.dumps(layout).encode()


def check(rows, name, ok, output=""):
    rows.append((name, ok))
    print("%-4s %s" % ("ok" if ok else "FAIL", name))
    if not ok and output:
        print(output[-2500:])


def main():
    for tool in (GAME, INSPECTOR, shutil.which("strace")):
        if not tool or not os.path.exists(tool):
            print("silent_failures: missing %s" % tool)
            return 1
    base = tempfile.mkdtemp(prefix="bz-silent-")
    rows = []
    try:
        # A main layout the game cannot start without: one line and status 1, scripted or not.
        for what, data, why in (
                ("nested too deeply", nested(70), "nested deeper than 64 levels"),
                ("broken", b'{"root": [', "not a layout file"),
                ("empty", b"", "cannot be read")):
            for scripted in (True, False):
                work = os.path.join(base, "layout-%s-%d" % (what.split()[0], scripted))
                os.makedirs(os.path.join(work, "writable"))
                tree = tree_with(work, {"layouts/MainScene.layout.json": data})
                status, out = game(work, resources=tree, frames=None if scripted else 600)
                check(rows, "main layout %s (%s): status 1 and why" %
                      (what, "scripted" if scripted else "playing"),
                      status == 1 and "bazaarium: the game cannot start without its main layout"
                      in out and why in out and "BuildingSceneView: on the stage" not in out, out)

        # A broken table: said on the first screen.
        work = os.path.join(base, "table")
        played_tower(work)
        tree = tree_with(work, {"configures/config_floor.json": b"\x00 not a table"})
        dump = os.path.join(work, "first.txt")
        status, out = game(work, "await 60 BuildingSceneView: on the stage\nwait 1\ndump %s\nquit\n"
                                 % dump, resources=tree)
        shown = open(dump).read() if os.path.exists(dump) else ""
        check(rows, "a broken table is said on the first screen",
              status == 0 and "The game's data is damaged (config_floor.json)" in shown, out)

        # A damaged UserDefault.json is kept aside; what writes cut short left is swept.
        work = os.path.join(base, "leftovers")
        directory = played_tower(work)
        damaged = b'{"ads_count": 4, "version'
        leftovers = [".UserDefault.json.tmp.Ab12Cd", SAVE + ".tmp", BACKUP + ".tmp"]
        with open(os.path.join(directory, "UserDefault.json"), "wb") as f:
            f.write(damaged)
        for name in leftovers:
            with open(os.path.join(directory, name), "w") as f:
                f.write("half written")
        status, out = game(work)
        kept = glob.glob(os.path.join(directory, "UserDefault.json.damaged-*"))
        check(rows, "a damaged UserDefault.json is kept aside",
              status == 0 and len(kept) == 1 and open(kept[0], "rb").read() == damaged, out)
        check(rows, "temporaries left by writes cut short are swept at the start",
              status == 0 and not [n for n in leftovers
                                   if os.path.exists(os.path.join(directory, n))], out)

        # A folder at the backup's temporary name no longer blocks every save.
        work = os.path.join(base, "folder")
        directory = played_tower(work)
        os.makedirs(os.path.join(directory, BACKUP + ".tmp", "inside"))
        status, out = game(work)
        aside = glob.glob(os.path.join(directory, BACKUP + ".tmp.damaged-*"))
        check(rows, "a folder at %s.tmp: kept aside, the saves go through" % BACKUP,
              status == 0 and "Save: not saved" not in out and "SavePath=>" in out and
              len(aside) == 1 and os.path.isdir(os.path.join(aside[0], "inside")) and
              os.path.exists(os.path.join(directory, BACKUP)), out)

        # The folder's flush after the save's rename fails (EIO from the kernel): logged as
        # such, no failed save, no backup temporary left. The aim: the first flush of the folder
        # after the main file's rename, counted among the calls strace traces on those names.
        def traced(directory):
            command = ["strace", "-f", "-qq", "-y", "-e", "trace=fsync,rename,renameat,renameat2"]
            for name in ("", SAVE, SAVE + ".tmp", BACKUP, BACKUP + ".tmp"):
                command += ["-P", os.path.join(directory, name).rstrip("/")]
            return command
        work = os.path.join(base, "flush-plain")
        directory = played_tower(work)
        trace = os.path.join(work, "trace.txt")
        status, out = game(work, strace=traced(directory) + ["-o", trace])
        calls = [re.match(r"(\d+)\s+(\w+)\((.*)", line) for line in open(trace)]
        calls = [(int(m.group(1)), m.group(2), m.group(3)) for m in calls if m]
        renamed = next((i for i, c in enumerate(calls)
                        if c[1].startswith("rename") and SAVE + ".tmp" in c[2]), None)
        folder = re.compile(r"\d+<%s/?>" % re.escape(directory.rstrip("/")))
        flush = next((i for i, c in enumerate(calls) if renamed is not None and i > renamed and
                      c[1] == "fsync" and folder.match(c[2])), None)
        if status != 0 or flush is None:
            check(rows, "the save's folder flush is found", False, out + "\n".join(map(str, calls)))
        else:
            tid = calls[flush][0]
            nth = sum(1 for c in calls[:flush + 1] if c[0] == tid and c[1] == "fsync")
            work = os.path.join(base, "flush-failing")
            directory = played_tower(work)
            status, out = game(work, strace=traced(directory) + [
                "-o", os.path.join(work, "trace.txt"), "-e", "inject=fsync:error=EIO:when=%d" % nth])
            check(rows, "a folder flush failing after the rename: logged as such, no failed save",
                  status == 0 and "is in place, but flushing" in out and
                  "Save: not saved" not in out and
                  not os.path.exists(os.path.join(directory, BACKUP + ".tmp")) and
                  not os.path.exists(os.path.join(directory, SAVE + ".tmp")), out)
        failed = [name for name, ok in rows if not ok]
        print("silent_failures: %d rows, %d failed" % (len(rows), len(failed)))
        return 1 if failed else 0
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
