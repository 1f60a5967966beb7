#!/usr/bin/env python3
"""Holds the X display numbers FIRST to LAST as an X server holds its own:
the lock file naming this process, and the abstract and file system
sockets. A number someone else holds already is left to them. Prints
"held" once all are taken, and lets them go when its standard input ends
or it is stopped."""

import os
import signal
import socket
import sys

SOCKET_DIR = "/tmp/.X11-unix"


def hold(number, made):
    lock = f"/tmp/.X{number}-lock"
    try:
        descriptor = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
    except FileExistsError:
        return
    os.write(descriptor, b"%10d\n" % os.getpid())
    os.close(descriptor)
    made.append(lock)
    for address in ("\0" + f"{SOCKET_DIR}/X{number}", f"{SOCKET_DIR}/X{number}"):
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            listener.bind(address)
        except OSError:
            listener.close()
            continue
        listener.listen(1)
        if not address.startswith("\0"):
            made.append(address)
        made.append(listener)


def main():
    first, last = int(sys.argv[1]), int(sys.argv[2])
    os.makedirs(SOCKET_DIR, mode=0o1777, exist_ok=True)
    made = []
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        for number in range(first, last + 1):
            hold(number, made)
        print("held", flush=True)
        sys.stdin.read()
    finally:
        for thing in made:
            if isinstance(thing, str):
                os.unlink(thing)
            else:
                thing.close()


if __name__ == "__main__":
    main()
