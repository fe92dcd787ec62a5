#!/usr/bin/env python3
"""Packages the build tree with cpack (a .deb and the portable .tar.gz) into a temporary folder,
unpacks them there (nothing is installed on the machine) and runs the unpacked programs:

- the .deb: its control fields (dependencies found from the libraries, the description in Chinese
  and English), the installed layout, drellow-cli calc on the sample printing what the build
  tree's drellow-cli prints, the custom control-rate file read from the user's data folder
  (XDG_DATA_HOME) while the unpacked files stay untouched;
- the .tar.gz: one program folder with the start script, its drellow-cli giving the same results
  and the start script starting the folder's program from anywhere.
"""
import argparse
import glob
import hashlib
import os
import subprocess
import sys
import tarfile
import tempfile

APP_ID = "com.korvanta.Drellow"
CUSTOM_RATES = "自定义年径流总量控制率.txt"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, file=sys.stderr)


def run(args, env, cwd=None):
    return subprocess.run(args, env=env, cwd=cwd, capture_output=True, timeout=60)


def snapshot(folder):
    """Every path below folder with the hash of its bytes."""
    entries = []
    for base, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(base, name)
            digest = ""
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            entries.append((os.path.relpath(path, folder), digest))
    return sorted(entries)


def check_deb(deb, work, env, reference, build_cli, sample):
    fields = {}
    for name in ("Package", "Depends", "Description", "Section"):
        fields[name] = run(["dpkg-deb", "-f", deb, name], env).stdout.decode("utf-8")
    check(fields["Package"].strip() == "drellow", "package name: " + fields["Package"])
    for dependency in ("libqt6core6", "libqt6widgets6", "libsqlcipher0", "qt6-qpa-plugins", "qt6-translations-l10n"):
        check(dependency in fields["Depends"], "Depends lacks " + dependency + ": " + fields["Depends"])
    check("stormwater" in fields["Description"] and "海绵城市" in fields["Description"],
          "description not in English and Chinese: " + fields["Description"])

    root = os.path.join(work, "root")
    result = run(["dpkg-deb", "-x", deb, root], env)
    check(result.returncode == 0, "dpkg-deb -x: " + result.stderr.decode(errors="replace"))
    expected = [
        "usr/bin/drellow", "usr/bin/drellow-cli",
        "usr/share/drellow/LID设施定义.txt", "usr/share/drellow/汇水面种类和径流系数/默认.txt",
        "usr/share/drellow/软件说明书.pdf",
        f"usr/share/applications/{APP_ID}.desktop", f"usr/share/metainfo/{APP_ID}.metainfo.xml",
        f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
        "usr/share/icons/hicolor/scalable/mimetypes/application-x-drellow-project.svg",
        f"usr/share/mime/packages/{APP_ID}.xml",
    ]
    for path in expected:
        check(os.path.isfile(os.path.join(root, path)), "not in the .deb: " + path)
    check(not os.path.exists(os.path.join(root, "usr/share/drellow", CUSTOM_RATES)),
          "the .deb carries a custom control-rate file")
    if failures:
        return
    before = snapshot(root)

    cli = os.path.join(root, "usr/bin/drellow-cli")
    for args in (["calc", sample], ["calc", sample, "--json"]):
        result = run([cli] + args, env)
        check(result.returncode == 0, f"unpacked drellow-cli {args}: {result.stderr.decode(errors='replace')}")
        check(result.stdout == reference[tuple(args)],
              f"unpacked drellow-cli {args} prints other results than the build tree's")

    # The installed program reads the custom control-rate file of the user's data folder.
    user_folder = os.path.join(env["XDG_DATA_HOME"], "korvanta", "Drellow")
    os.makedirs(user_folder)
    with open(os.path.join(user_folder, CUSTOM_RATES), "wb") as f:
        f.write("测试省|测试市|60=11.5|70=22.5\r\n".encode("gbk"))
    installed = run([cli, "rates", "测试省", "测试市"], env)
    check(installed.returncode == 0 and "11.5" in installed.stdout.decode() and "22.5" in installed.stdout.decode(),
          "installed drellow-cli does not read the user's custom rates: "
          + installed.stdout.decode(errors="replace") + installed.stderr.decode(errors="replace"))
    # The build tree's program reads beside itself, not from the user's data folder.
    beside = run([build_cli, "rates", "测试省", "测试市"], env)
    check(beside.returncode == 4, "build-tree drellow-cli read the user's data folder: "
          + beside.stdout.decode(errors="replace"))
    check(snapshot(root) == before, "running the installed program changed its files")


def check_portable(archive, work, env, reference, sample):
    with tarfile.open(archive) as tar:
        names = tar.getnames()
        tar.extractall(os.path.join(work, "portable"))
    tops = {name.split("/")[0] for name in names}
    check(len(tops) == 1, f"portable archive has {len(tops)} top folders: {sorted(tops)}")
    top = sorted(tops)[0]
    folder = os.path.join(work, "portable", top)
    for name in ("drellow", "drellow-cli", "drellow.sh", "LID设施定义.txt", "汇水面种类和径流系数/默认.txt",
                 "软件说明书.pdf"):
        check(os.path.isfile(os.path.join(folder, name)), "not in the portable folder: " + name)
    for name in ("bin", "share", "usr"):
        check(not os.path.exists(os.path.join(folder, name)), "portable folder has an installed layout: " + name)
    check(os.access(os.path.join(folder, "drellow.sh"), os.X_OK), "drellow.sh is not executable")
    if failures:
        return

    result = run([os.path.join(folder, "drellow-cli"), "calc", sample], env)
    check(result.returncode == 0 and result.stdout == reference[("calc", sample)],
          "portable drellow-cli calc prints other results than the build tree's")

    # The start script, called through a link from elsewhere, starts the folder's own program.
    link = os.path.join(work, "start-drellow")
    os.symlink(os.path.join(folder, "drellow.sh"), link)
    started = run([link, "--help"], dict(env, QT_QPA_PLATFORM="offscreen"), cwd=work)
    text = started.stdout.decode(errors="replace")
    check(started.returncode == 0 and os.path.join(folder, "drellow") in text,
          "drellow.sh did not start the portable program: " + text + started.stderr.decode(errors="replace"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--sample", required=True)
    options = parser.parse_args()
    build_cli = os.path.join(options.build_dir, "program", "drellow-cli")
    sample = os.path.abspath(options.sample)

    with tempfile.TemporaryDirectory() as work:
        home = os.path.join(work, "home")
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), LC_ALL="C.UTF-8")
        os.makedirs(home)
        out = os.path.join(work, "packages")
        packed = run([options.cpack, "-G", "DEB;TGZ", "--config",
                      os.path.join(options.build_dir, "CPackConfig.cmake"), "-B", out], env)
        if packed.returncode != 0:
            print(packed.stdout.decode(errors="replace"), packed.stderr.decode(errors="replace"), file=sys.stderr)
            return 1
        debs = glob.glob(os.path.join(out, "*.deb"))
        archives = glob.glob(os.path.join(out, "*.tar.gz"))
        check(len(debs) == 1 and len(archives) == 1, f"packages made: {debs + archives}")
        if failures:
            return 1

        reference = {}
        for args in (("calc", sample), ("calc", sample, "--json")):
            result = run([build_cli] + list(args), env)
            check(result.returncode == 0 and result.stdout, f"build-tree drellow-cli {args} failed")
            reference[args] = result.stdout

        check_deb(debs[0], work, env, reference, build_cli, sample)
        check_portable(archives[0], work, env, reference, sample)
    print("packages checked" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
