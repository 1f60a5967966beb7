#!/usr/bin/env python3
"""Runs a command on a new pseudo-terminal, its controlling terminal, as a
shell would start it in the foreground, and tells afterwards whether the
terminal's modes are as they were before it started.

  pty_run.py STATE_DIR [--stdout terminal|closed|FILE] [--no-controlling] -- COMMAND...

With --no-controlling the command runs in a session of its own without a
controlling terminal, as under setsid(1) or a supervisor: the terminal is only
its standard input and output.

Standard input and standard error are the terminal; standard output is the
terminal (default), closed, or FILE. In STATE_DIR:
  pid         the command's process id, once it runs;
  input       a FIFO: bytes written to it are typed on the terminal;
  transcript  everything the terminal showed;
  rc          the exit code when it has ended (128 + N after signal N);
  modes       "restored", or which modes differ from before the start.
Ends when the command has ended.
"""

import fcntl
import os
import select
import sys
import termios

MODE_NAMES = ["iflag", "oflag", "cflag", "lflag", "ispeed", "ospeed", "cc"]


def differences(before, after):
    changed = []
    for name, old, new in zip(MODE_NAMES, before, after):
        if old != new:
            changed.append(f"{name} {old!r} -> {new!r}" if name != "cc" else "control characters")
    return "; ".join(changed) if changed else "restored"


def main(arguments):
    if len(arguments) < 3 or "--" not in arguments:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    state = arguments[0]
    split = arguments.index("--")
    options, command = arguments[1:split], arguments[split + 1:]
    stdout = "terminal"
    controlling = "--no-controlling" not in options
    options = [option for option in options if option != "--no-controlling"]
    if len(options) == 2 and options[0] == "--stdout":
        stdout = options[1]

    master, slave = os.openpty()
    before = termios.tcgetattr(slave)
    input_path = os.path.join(state, "input")
    if not os.path.exists(input_path):
        os.mkfifo(input_path)
    # Read and write: no end of input when a writer closes it.
    typed = os.open(input_path, os.O_RDWR | os.O_NONBLOCK)

    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.close(typed)
        os.setsid()
        if controlling:
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        os.dup2(slave, 0)
        os.dup2(slave, 2)
        if stdout == "terminal":
            os.dup2(slave, 1)
        elif stdout == "closed":
            os.close(1)
        else:
            file = os.open(stdout, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            os.dup2(file, 1)
            os.close(file)
        if slave > 2:
            os.close(slave)
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)

    with open(os.path.join(state, "pid.part"), "w") as file:
        file.write(f"{pid}\n")
    os.rename(os.path.join(state, "pid.part"), os.path.join(state, "pid"))
    # The terminal stays open on our side too, so that its modes can be read
    # after the command has ended.
    transcript = open(os.path.join(state, "transcript"), "wb")
    status = None
    while status is None:
        ready, _, _ = select.select([master, typed], [], [], 0.05)
        if master in ready:
            transcript.write(os.read(master, 4096))
            transcript.flush()
        if typed in ready:
            try:
                os.write(master, os.read(typed, 4096))
            except BlockingIOError:
                pass
        done, wait_status = os.waitpid(pid, os.WNOHANG)
        if done:
            status = wait_status
    while select.select([master], [], [], 0.1)[0]:
        data = os.read(master, 4096)
        if not data:
            break
        transcript.write(data)
    transcript.close()
    after = termios.tcgetattr(slave)
    code = os.waitstatus_to_exitcode(status)
    with open(os.path.join(state, "modes"), "w") as file:
        file.write(differences(before, after) + "\n")
    with open(os.path.join(state, "rc.part"), "w") as file:
        file.write(f"{128 - code if code < 0 else code}\n")
    os.rename(os.path.join(state, "rc.part"), os.path.join(state, "rc"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
