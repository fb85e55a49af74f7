#!/usr/bin/env python3
"""`make package`'s Debian package, made by CPack from this build: it holds
the programs, the launchers, the unit (and no enabled link to it), the
manual pages; its control data has the project's version, the maintainer, the
computed dependencies and the two-language description; its maintainer scripts
keep the service's settings on removal and take them on purge; lintian finds
no error in it. Skipped where the packaging tools are missing."""
import glob
import os
import shutil
import subprocess
import sys

from programs import SKIP, temp_folder

build_dir, version = sys.argv[1], sys.argv[2]
for needed in ("cpack", "dpkg-deb", "dpkg-shlibdeps", "lintian", "fakeroot"):
    if not shutil.which(needed):
        print(f"skipped: {needed} is missing")
        sys.exit(SKIP)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=600, **kw)


with temp_folder() as out:
    made = run(["cpack", "-G", "DEB", "-B", out, "--config", f"{build_dir}/CPackConfig.cmake"])
    assert made.returncode == 0, made.stdout + made.stderr
    debs = glob.glob(f"{out}/*.deb")
    assert len(debs) == 1, debs
    deb = debs[0]
    assert os.path.basename(deb).startswith(f"varkon_{version}"), deb

    fields = run(["dpkg-deb", "-f", deb]).stdout
    assert f"Version: {version}" in fields, fields
    assert "Maintainer: " in fields, fields
    depends = next(l for l in fields.splitlines() if l.startswith("Depends:"))
    for library in ("libqt6widgets6", "libc6"):
        assert library in depends, depends
    assert "qt6-translations-l10n" in fields, fields
    assert "Инструменты для контрольно-кассовой техники" in fields, fields

    files = run(["dpkg-deb", "-c", deb]).stdout
    for path in ("./usr/bin/halden", "./usr/bin/kestrel", "./usr/bin/tesselbench",
                 "./usr/bin/kktctl", "./usr/bin/kktsim",
                 "./usr/share/applications/kestrel.desktop",
                 "./usr/share/icons/hicolor/scalable/apps/halden.svg",
                 "./usr/share/man/man1/halden.1.gz", "./usr/lib/systemd/system/halden.service",
                 "./usr/lib/systemd/system-preset/80-halden.preset",
                 "./usr/share/locale/en/LC_MESSAGES/kestrel.mo", "./usr/share/doc/varkon/copyright"):
        assert path in files, f"{path} is not in the package"
    assert ".wants/" not in files, "the package enables the service"
    # The maintainer scripts: a removal stops the service, each is valid sh.
    with temp_folder() as control:
        run(["dpkg-deb", "-e", deb, control])
        for script in ("postinst", "prerm", "postrm"):
            path = os.path.join(control, script)
            assert os.access(path, os.X_OK), f"{script} is not in the package"
            checked = run(["sh", "-n", path])
            assert checked.returncode == 0, checked.stderr
        assert "stop halden.service" in open(os.path.join(control, "prerm")).read()

    # The maintainer scripts on a root of their own (DPKG_ROOT, as dpkg --root
    # gives it): a removal keeps what the administrator made of the service,
    # a purge takes it, and nothing else.
    control = os.path.join(out, "control")
    assert run(["dpkg-deb", "-e", deb, control]).returncode == 0
    root = os.path.join(out, "root")
    made = {
        "etc/systemd/system/multi-user.target.wants/halden.service": "link",
        "etc/systemd/system/halden.service.d/override.conf": "[Service]\n",
        "var/lib/private/halden/Varkon/Tessel.conf": "[A4]\n",
        "var/lib/halden": "link",
    }
    kept = ["etc/systemd/system/multi-user.target.wants/other.service",
            "var/lib/private/other/state"]
    for path in list(made) + kept:
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if made.get(path) == "link":
            os.symlink("/lib/systemd/system/halden.service" if path.endswith(".service")
                       else "private/halden", full)
        else:
            with open(full, "w") as f:
                f.write(made.get(path, "x"))
    scripts_env = dict(os.environ, DPKG_ROOT=root)

    def script(name, *args):
        done = run(["sh", "-e", f"{control}/{name}", *args], env=scripts_env)
        assert done.returncode == 0, f"{name} {args}: {done.stdout}{done.stderr}"

    def present():
        return [p for p in list(made) + kept if os.path.lexists(os.path.join(root, p))]

    script("postinst", "configure", "")
    script("prerm", "remove")
    script("postrm", "remove")
    assert present() == list(made) + kept, present()
    script("postrm", "purge")
    assert present() == kept, present()

    lint = run(["lintian", "--fail-on", "error", deb])
    print(lint.stdout)
    assert lint.returncode == 0, lint.stdout + lint.stderr
print("ok")
