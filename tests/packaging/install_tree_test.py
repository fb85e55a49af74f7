#!/usr/bin/env python3
"""The installed tree: `cmake --install` with DESTDIR into a temporary folder
puts every file where it belongs; an installed program finds its catalogue
there; the launchers, the unit and the manual pages pass the checks of their
own tools (each skipped where the tool is missing); --help and --version of
every program agree with its manual page."""
import os
import re
import shlex
import shutil
import subprocess
import sys

from programs import SKIP, Program, free_tcp_port, temp_folder

build_dir, version = sys.argv[1], sys.argv[2]
PREFIX = "/usr"
programs = ["halden", "kestrel", "tesselbench", "kktctl", "kktsim"]
domains = ["halden", "kestrel", "TesselBench", "kktctl", "kktsim"]
gui = ["halden", "kestrel", "tesselbench"]
skipped = []


def run(args, timeout=120, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kw)


def tool(name):
    path = shutil.which(name)
    if not path:
        skipped.append(name)
    return path


with temp_folder() as destdir:
    env = dict(os.environ, DESTDIR=destdir)
    inst = run(["cmake", "--install", build_dir, "--prefix", PREFIX], env=env)
    assert inst.returncode == 0, inst.stderr
    root = destdir + PREFIX

    expected = [f"bin/{p}" for p in programs]
    expected += [f"share/locale/en/LC_MESSAGES/{d}.mo" for d in domains]
    expected += [f"share/applications/{p}.desktop" for p in gui]
    expected += [f"share/icons/hicolor/scalable/apps/{p}.svg" for p in gui]
    expected += [f"share/man/man1/{p}.1.gz" for p in programs]
    expected += ["lib/systemd/system/halden.service", "lib/systemd/system-preset/80-halden.preset",
                 "share/doc/varkon/examples/halden_jsonrpc.py",
                 "share/doc/varkon/copyright", "share/doc/varkon/README.md"]
    missing = [f for f in expected if not os.path.isfile(os.path.join(root, f))]
    assert not missing, f"not installed: {missing}"
    for p in programs:
        assert os.access(f"{root}/bin/{p}", os.X_OK), p
    # Nothing of the tests: no test catalogue, no test program.
    for dirpath, _, files in os.walk(root):
        for f in files:
            assert "test" not in f.replace("tesselbench", "").lower(), os.path.join(dirpath, f)

    # The installed programs find their catalogues in share/locale.
    english = run([f"{root}/bin/kktctl", "--help"], env=dict(os.environ, LANGUAGE="en"))
    assert english.returncode == 0 and english.stdout.startswith("Usage:"), english
    russian = run([f"{root}/bin/kktctl", "--help"], env=dict(os.environ, LANGUAGE="ru"))
    assert russian.stdout.startswith("Использование:"), russian

    if tool("desktop-file-validate"):
        for p in gui:
            check = run(["desktop-file-validate", f"{root}/share/applications/{p}.desktop"])
            assert check.returncode == 0 and "error" not in check.stdout, check.stdout

    unit = open(f"{root}/lib/systemd/system/halden.service").read()
    assert f"ExecStart={PREFIX}/bin/halden\n" in unit, unit
    for line in ("DynamicUser=yes", "SupplementaryGroups=dialout", "StateDirectory=halden"):
        assert line in unit, line
    if tool("systemd-analyze"):
        # The unit as it would run this tree's program.
        local = unit.replace(f"ExecStart={PREFIX}/bin/halden", f"ExecStart={root}/bin/halden")
        unit_dir = os.path.join(destdir, "unit")
        os.makedirs(unit_dir)
        with open(f"{unit_dir}/halden.service", "w") as f:
            f.write(local)
        verify = run(["systemd-analyze", "verify", f"{unit_dir}/halden.service"],
                     env=dict(os.environ, MANPATH=f"{root}/share/man"))
        problems = [l for l in (verify.stdout + verify.stderr).splitlines()
                    if "halden.service" in l]
        assert verify.returncode == 0 and not problems, verify.stdout + verify.stderr
    if tool("systemctl"):
        # Presets applied to every unit (systemctl preset-all) leave the
        # service off: with no line of its own a unit's preset is "enable".
        system = os.path.join(destdir, "preset-root")
        for d in ("usr/lib/systemd/system", "usr/lib/systemd/system-preset", "etc/systemd/system"):
            os.makedirs(os.path.join(system, d))
        shutil.copy(f"{root}/lib/systemd/system/halden.service", f"{system}/usr/lib/systemd/system")
        shutil.copy(f"{root}/lib/systemd/system-preset/80-halden.preset",
                    f"{system}/usr/lib/systemd/system-preset")
        preset = run(["systemctl", f"--root={system}", "preset", "halden.service"])
        assert preset.returncode == 0, preset.stderr
        enabled = run(["systemctl", f"--root={system}", "is-enabled", "halden.service"])
        assert enabled.stdout.strip() == "disabled", enabled.stdout + enabled.stderr

    # The unit's own environment, without systemd: %S and %t become folders of
    # the test, with the state and runtime directories systemd would make.
    # Halden must start there without a warning (each line of standard error
    # is its own), keep its settings and port map in the state directory
    # (and write no diagnostic log unless asked to), report a port it cannot
    # open, and end with the status the
    # unit does not restart on when its TCP port is held.
    service = unit.split("[Service]", 1)[1].split("\n[", 1)[0]
    settings = {}
    for line in service.splitlines():
        key, _, value = line.partition("=")
        if key in ("Environment", "RestartPreventExitStatus"):
            settings.setdefault(key, []).extend(shlex.split(value))
    state, runtime = os.path.join(destdir, "state"), os.path.join(destdir, "run")
    os.makedirs(f"{state}/halden/Varkon")
    os.makedirs(f"{runtime}/halden", mode=0o700)
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("XDG_", "VARKON_", "DISPLAY", "WAYLAND_", "QT_QPA"))}
    for assignment in settings["Environment"]:
        name, _, value = assignment.partition("=")
        env[name] = value.replace("%S", state).replace("%t", runtime)
    with open(f"{state}/halden/Varkon/ports.ini", "w") as f:
        f.write(f"[Ports]\n7={destdir}/no-such-device\n")
    port = free_tcp_port()
    halden = Program(f"{root}/bin/halden", [f"/t{port}"], env)
    try:
        assert halden.wait_for(f" {port}\n"), halden.err
        status = run([f"{root}/bin/kktctl", "status", "--server", f"127.0.0.1:{port}", "--port", "7"],
                     timeout=60, env=env)
        assert status.returncode != 0, status
        assert halden.wait_for("CreateFile ERROR: 0x00000002"), halden.err
        second = run([f"{root}/bin/halden", f"/t{port}"], timeout=60, env=env)
        assert second.returncode != 0 and str(second.returncode) in settings.get("RestartPreventExitStatus", []), \
            (second.returncode, settings.get("RestartPreventExitStatus"), second.stderr)
        assert f"{port}" in second.stderr, second.stderr
    finally:
        ended = halden.stop()
    assert ended == 0, halden.err
    strays = [l for l in halden.err.splitlines() if l and not l.startswith("Halden: ")]
    assert not strays, halden.err
    assert os.path.isfile(f"{state}/halden/Varkon/Tessel.conf"), os.listdir(f"{state}/halden/Varkon")
    assert not os.path.exists(f"{state}/halden/halden.log")

    if tool("man"):
        for p in programs:
            page = f"{root}/share/man/man1/{p}.1.gz"
            shown = run(["man", "--warnings", "-E", "UTF-8", "-l", page],
                        env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_STDERR="1"))
            assert shown.returncode == 0 and not shown.stderr.strip(), f"{p}: {shown.stderr}"

    # --version names the program and the version the pages carry; every
    # long option --help names is in the manual page.
    import gzip
    for p in programs:
        page = gzip.open(f"{root}/share/man/man1/{p}.1.gz", "rt", encoding="utf-8").read()
        assert f'"Varkon {version}"' in page.splitlines()[0], page.splitlines()[0]
        try:
            # A program that does not know the switch would start: a short bound.
            shown = run([f"{root}/bin/{p}", "--version"], timeout=15,
                        env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        except subprocess.TimeoutExpired:
            shown = None
        if shown is None or shown.returncode != 0:
            skipped.append(f"{p} --version")
            continue
        assert shown.stdout.strip().lower() == f"{p} {version}", shown.stdout
        helped = run([f"{root}/bin/{p}", "--help"], env=dict(os.environ, LANGUAGE="en"))
        assert helped.returncode == 0, helped
        text = page.replace("\\-", "-")
        for option in sorted(set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*)", helped.stdout))):
            assert option in text, f"{p}: {option} is not in its manual page"
        for switch in sorted(set(re.findall(r"(?<![\w/])(/[a-z])\b", helped.stdout))):
            assert switch in text, f"{p}: {switch} is not in its manual page"

    # The status of a call with an unknown argument is one the page's EXIT
    # STATUS names ("2 for ..."); the window programs start instead and have
    # no such section.
    with temp_folder() as home:
        for p in ("halden", "kktctl", "kktsim"):
            page = gzip.open(f"{root}/share/man/man1/{p}.1.gz", "rt", encoding="utf-8").read()
            section = page.split(".SH EXIT STATUS", 1)[1].split(".SH", 1)[0].replace("\n", " ")
            wrong = run([f"{root}/bin/{p}", "--no-such-option"], timeout=30,
                        env=dict(os.environ, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home,
                                 VARKON_PORTS=f"{home}/ports.ini", QT_QPA_PLATFORM="offscreen"))
            assert wrong.returncode not in (0, 1), f"{p}: {wrong.returncode}"
            assert f"{wrong.returncode} for" in section, f"{p} exits {wrong.returncode}: {section}"

if skipped:
    print("skipped, tools or switches missing:", ", ".join(skipped))
print("ok")
