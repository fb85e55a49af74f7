"""Starting and stopping the programs of a build for the tests written in
Python: each runs with settings of its own, is waited for with a bound, and
never outlives the test."""
import os
import select
import signal
import socket
import subprocess
import tempfile
import time

SKIP = 77  # CTest's SKIP_RETURN_CODE for these tests


class Program:
    """A program running in the background, its standard error collected."""

    def __init__(self, path, args, env):
        self.proc = subprocess.Popen([path, *args], env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.err = ""

    def wait_for(self, text, seconds=30):
        """Reads standard error until it holds text; False when the program
        ended or the time ran out."""
        end = time.monotonic() + seconds
        fd = self.proc.stderr.fileno()
        while text not in self.err:
            left = end - time.monotonic()
            if left <= 0:
                return False
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 65536)
                if not chunk:
                    return text in self.err
                self.err += chunk.decode("utf-8", "replace")
        return True

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stderr.close()
        return self.proc.returncode


def free_tcp_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def headless_env(folder, **extra):
    """The environment of a program without a display, its settings and port
    map in folder."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    env["XDG_CONFIG_HOME"] = folder
    env["XDG_DATA_HOME"] = folder
    env["VARKON_PORTS"] = os.path.join(folder, "ports.ini")
    env.update(extra)
    return env


def temp_folder():
    return tempfile.TemporaryDirectory(prefix="varkon-test-")
