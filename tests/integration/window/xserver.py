#!/usr/bin/env python3
"""Runs a command on an X server of its own (Xvfb), started here and stopped when the command
ends: its exit status is the command's.

The server picks a free display itself and writes its number once it accepts clients
(-displayfd), so servers started side by side never race for one number (as xvfb-run -a, which
picks a number from the lock files before its server takes it, does) and the command never
starts before its server is ready. The server dies with this process (parent-death signal),
even when a time-out kills it.

usage: xserver.py COMMAND [ARGS...]
"""
import ctypes
import os
import signal
import subprocess
import sys
import tempfile

PR_SET_PDEATHSIG = 1
# A server that could not take the display it chose (another server took it in the meantime)
# ends at once; the next try chooses again.
TRIES = 3


def die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def start_server(log):
    """The server and its display number, or (None, None) when it ended without one."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
        preexec_fn=die_with_parent)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as lines:
        number = lines.readline().strip()  # empty at the end of the pipe: the server ended
    if not number.isdigit():
        server.kill()
        server.wait()
        return None, None
    return server, number.decode()


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with tempfile.TemporaryFile() as log:
        for _ in range(TRIES):
            server, number = start_server(log)
            if server is not None:
                break
        else:
            log.seek(0)
            print("xserver: Xvfb did not start:\n" + log.read().decode(errors="replace"),
                  file=sys.stderr)
            return 1
        try:
            env = dict(os.environ, DISPLAY=":" + number)
            env.pop("XAUTHORITY", None)
            status = subprocess.run(sys.argv[1:], env=env).returncode
            return status if status >= 0 else 128 - status  # ended by a signal, as a shell says
        finally:
            server.terminate()
            server.wait()


if __name__ == "__main__":
    sys.exit(main())
