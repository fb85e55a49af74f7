#!/usr/bin/env python3
"""`make demo` starts Halden with both /a and /r: /r (cancel an open receipt at
the lock time-out) acts only together with /a, as the README promises the
demo does. The script must parse, and the one line that starts Halden must
carry both switches."""
import shlex
import subprocess
import sys

script = sys.argv[1]
with open(script, encoding="utf-8") as f:
    text = f.read()
subprocess.run(["bash", "-n", script], check=True)

starts = []
for line in text.splitlines():
    if "/halden\"" not in line:
        continue
    try:
        words = shlex.split(line, comments=True)
    except ValueError:  # a line of a multi-line text
        continue
    # The program is the command, perhaps after nohup, exec or variable
    # assignments (not an argument of another command).
    for i, word in enumerate(words):
        before = words[:i]
        if word.endswith("/halden") and all(
                w in ("nohup", "exec") or ("=" in w and not w.startswith("/")) for w in before):
            starts.append(words[i + 1:])
            break
assert len(starts) == 1, f"expected one line that starts halden, found {starts}"
switches = [w for w in starts[0] if w.startswith("/")]
for wanted in ("/a", "/r"):
    assert wanted in switches, f"halden is started without {wanted}: {starts[0]}"
print("halden starts with", " ".join(starts[0]))
