#!/usr/bin/env python3
"""The Python example of docs/ against a real Halden sharing the virtual KKT
(kktsim on a pseudo-terminal as COM4): it creates, connects, opens, locks,
asks the status, unlocks and releases, and the KKT answers without an error;
a COM port without a device and a TCP port without a Halden are reported in
one line each, without a traceback."""
import subprocess
import sys

from programs import Program, free_tcp_port, headless_env, temp_folder

bin_dir, example = sys.argv[1], sys.argv[2]

# Asking for help prints the usage and succeeds; an argument it cannot read
# gets the usage and status 2; neither ends in a traceback.
run = subprocess.run([sys.executable, example, "--help"], capture_output=True, text=True, timeout=60)
assert run.returncode == 0 and "COM_NUMBER" in run.stdout and not run.stderr, (run.stdout, run.stderr)
for args in (["x"], ["127.0.0.1:abc", "4"], ["127.0.0.1:2112", "0"], [], ["a", "b", "c"]):
    run = subprocess.run([sys.executable, example, *args], capture_output=True, text=True, timeout=60)
    assert run.returncode == 2 and "COM_NUMBER" in run.stderr, (args, run.returncode, run.stderr)
    assert "Traceback" not in run.stderr, run.stderr

with temp_folder() as folder:
    env = headless_env(folder, LANGUAGE="ru")
    sim = Program(f"{bin_dir}/kktsim", ["--serial", "COM4", "--fixed-clock"], env)
    port = free_tcp_port()
    halden = None
    try:
        assert sim.wait_for("kktsim: работает"), sim.err
        halden = Program(f"{bin_dir}/halden", [f"/t{port}"], env)
        assert halden.wait_for(f"TCP сервер слушает порт {port}"), halden.err
        run = subprocess.run([sys.executable, example, f"127.0.0.1:{port}", "4"],
                             capture_output=True, text=True, timeout=60)
        print(run.stdout, run.stderr)
        assert run.returncode == 0, run.stderr
        lines = dict(line.split(": ", 1) for line in run.stdout.splitlines())
        # The status answer: command 11h, no error, the operator's number 30.
        assert lines["answer"].startswith("11001e"), lines
        assert lines["result"] == "0", lines
        # A port number no device has: OpenPort's failure is reported, nothing hangs.
        run = subprocess.run([sys.executable, example, f"127.0.0.1:{port}", "250"],
                             capture_output=True, text=True, timeout=60)
        assert run.returncode != 0 and run.stderr.startswith("OpenPort: -"), run.stderr
        run = subprocess.run([sys.executable, example, f"127.0.0.1:{free_tcp_port()}", "4"],
                             capture_output=True, text=True, timeout=60)
        assert run.returncode == 1 and run.stderr.startswith("Halden at 127.0.0.1:"), run.stderr
        assert "Traceback" not in run.stderr, run.stderr
    finally:
        if halden:
            status = halden.stop()
            assert status == 0, halden.err
        sim.stop()
print("ok")
