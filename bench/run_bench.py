#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Whole-run benchmark: brackenshade-cli encrypt and decrypt beside the I/O floor (cp -r + sync)
and the tools a user would pick instead, on the same trees in the same run:

  7z      7z a -p -mhe=on -mx=0 -sdel + sync (deletes, does not wipe); 7z x + sync
  gpgtar  gpgtar --symmetric + rm -rf + sync; gpgtar --decrypt + sync
  age     tar | age -p + rm -rf + sync; age -d | tar x + sync (passphrase through a terminal)
  openssl tar | openssl enc -bf-ecb + sync (keeps the originals; encryption only)

Beside the given-format folder, the same rounds encrypt and decrypt a strong folder of the same
tree (create --strong) and an empty strong folder, whose decryption is almost only the
password-derived key (Argon2id); a second table shows strong / given, as measured and without
that fixed cost.

Every command runs once per round and the rounds alternate (each starting with the next
command), so the ratios compare runs made under the same load. Prints the medians, one table of ratios (ours / theirs: below 1 we are
faster) and the peak resident memory of each command. --large adds a 100,000-file tree and a
4 GB tree (ours, the floor and 7z only; one round unless --rounds is given).

--old-cli runs another build of the program (the one before a change) in the same rounds, on the
same trees, and prints new / old. --busy both measures every round twice, once on the quiet
machine and once while another process keeps one processor busy, and prints busy / quiet for
every ratio. --scale 100000,1000000 times our encryption and decryption alone on trees of that
many 512-byte files, 100 a directory in a tree 10 levels deep, for the time per file and the
peak memory.
"""
import argparse
import contextlib
import fcntl
import os
import random
import select
import shutil
import statistics
import subprocess
import sys
import termios
import time

MB = 1024 * 1024
PASSWORD = "bench-pass"


def make_large(root, total_mb):
    os.makedirs(root)
    rng = random.Random(1)
    block = rng.randbytes(MB)
    for i in range(max(1, total_mb // 64)):
        with open(os.path.join(root, f"large{i}.bin"), "wb") as f:
            for j in range(64):
                # Fresh bytes for the first file, then cheap variations: compression is off
                # everywhere, and making 4 GB of random bytes would take longer than the runs.
                f.write(rng.randbytes(MB) if i == 0 else bytes([i & 255, j]) + block[2:])


def make_small(root):
    rng = random.Random(2)
    for i in range(5000):
        d = os.path.join(root, f"d{i % 10}", f"e{i % 7}")
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, f"s{i}.txt"), "wb") as f:
            f.write(rng.randbytes(1024))
    for i in range(500):
        d = os.path.join(root, f"m{i % 5}")
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, f"m{i}.bin"), "wb") as f:
            f.write(rng.randbytes(64 * 1024))


def make_deep(root, count):
    """count files of 512 bytes, 100 in each directory at the bottom of a tree 10 levels deep
    (three directories below each directory above)."""
    rng = random.Random(4)
    made = set()
    for i in range(count):
        leaf, digits = i // 100, []
        for _ in range(10):
            digits.append(f"l{leaf % 3}")
            leaf //= 3
        d = os.path.join(root, *digits)
        if d not in made:
            os.makedirs(d, exist_ok=True)
            made.add(d)
        with open(os.path.join(d, f"f{i}.txt"), "wb") as f:
            f.write(rng.randbytes(512))


def make_many(root, count=100000):
    rng = random.Random(3)
    for i in range(count):
        d = os.path.join(root, f"d{i % 100}", f"e{i % 10}")
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, f"f{i}.txt"), "wb") as f:
            f.write(rng.randbytes(512))


def timed(cmd, cwd=None, stdin=None, tty_answer=None):
    """Runs a shell command under GNU time; returns (seconds, peak RSS in MB of its largest
    process). With tty_answer the command gets a terminal of its own that answers its prompts
    (age reads its passphrase from the terminal only)."""
    report = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"bench-rss-{os.getpid()}")
    argv = ["/usr/bin/time", "-f", "%M", "-o", report, "sh", "-c", cmd]
    start = time.perf_counter()
    if tty_answer is None:
        proc = subprocess.run(argv, cwd=cwd, input=stdin.encode() if stdin else None,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        code, err = proc.returncode, proc.stderr
    else:
        master, slave = os.openpty()

        def own_terminal():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        proc = subprocess.Popen(argv, cwd=cwd, preexec_fn=own_terminal, pass_fds=(slave,),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        os.close(slave)
        os.write(master, tty_answer.encode())
        while proc.poll() is None:
            if select.select([master], [], [], 0.05)[0]:
                try:
                    os.read(master, 4096)
                except OSError:
                    pass
        os.close(master)
        code, err = proc.returncode, proc.stderr.read()
    seconds = time.perf_counter() - start
    if code != 0:
        sys.exit(f"failed: {cmd}\n{err.decode(errors='replace')}")
    with open(report) as f:
        peak_kb = int(f.read().split()[-1])
    os.remove(report)
    return seconds, peak_kb / 1024


def commands(cli, root, peers, old_cli=None):
    """(name, encrypt, decrypt) steps of one round; each is (shell command, keyword args)."""
    drive = os.path.join(root, "drive")
    config = os.path.join(root, "config")
    gnupg = os.path.join(root, "gnupg")
    ours = f"'{cli}' --config-dir '{config}' --drive 'C={drive}' --quiet --language english"
    gpg_env = f"GNUPGHOME='{gnupg}'"
    arc = os.path.join(root, "peer.out")
    steps = [("floor", (f"cp -r tree '{root}/copy' && sync", {}), None)]
    if "openssl" in peers:
        steps.append(("openssl", (f"tar -cf - tree | openssl enc -bf-ecb -K 00112233445566778899aabb"
                                  f"ccddeeff -provider legacy -provider default -out '{arc}' && sync",
                                  {}), None))
    if "7z" in peers:
        steps.append(("7z", (f"7z a -p{PASSWORD} -mhe=on -mx=0 -sdel '{arc}.7z' tree && sync", {}),
                      (f"7z x -y -p{PASSWORD} '{arc}.7z' && sync", {})))
    if "gpgtar" in peers:
        steps.append(("gpgtar",
                      (f"{gpg_env} gpgtar --symmetric --output '{arc}' tree && rm -rf tree && sync",
                       {}),
                      (f"{gpg_env} gpgtar --decrypt --directory . '{arc}' && sync", {})))
    if "age" in peers:
        steps.append(("age", (f"tar -cf - tree | age -p -o '{arc}' && rm -rf tree && sync",
                              {"tty_answer": f"{PASSWORD}\n{PASSWORD}\n"}),
                      (f"age -d '{arc}' | tar -xf - && sync", {"tty_answer": f"{PASSWORD}\n"})))
    steps.append(("ours", (f"{ours} encrypt Bench", {}),
                  (f"{ours} --replace all decrypt Bench", {"stdin": f"{PASSWORD}\n"})))
    if old_cli:
        old = ours.replace(f"'{cli}'", f"'{old_cli}'", 1)
        steps.append(("old", (f"{old} encrypt Bench", {}),
                      (f"{old} --replace all decrypt Bench", {"stdin": f"{PASSWORD}\n"})))
    if "strong" in peers:
        for step, folder in (("strong", "Strong"), ("strong empty", "Empty")):
            steps.append((step, (f"{ours} encrypt {folder}", {}),
                          (f"{ours} --replace all decrypt {folder}", {"stdin": f"{PASSWORD}\n"})))
    return steps


def tidy(root, name):
    """Puts the tree back as it was and removes what a step left, outside the timing."""
    drive = os.path.join(root, "drive")
    shutil.rmtree(os.path.join(root, "copy"), ignore_errors=True)
    for leftover in ("peer.out", "peer.out.7z"):
        path = os.path.join(root, leftover)
        if os.path.exists(path):
            os.remove(path)
    assert os.path.isdir(os.path.join(drive, "tree")), f"{name} lost the tree"
    # The strong folders' trees exist only when the run has them (sempty marks it).
    if os.path.isdir(os.path.join(drive, "sempty")):
        assert os.path.isdir(os.path.join(drive, "stree")), f"{name} lost the strong tree"


class Busy:
    """Another process keeping one processor busy while it is held."""

    def __enter__(self):
        self.proc = subprocess.Popen([sys.executable, "-c", "while True: pass"])
        time.sleep(0.5)  # running, and seen as running
        return self

    def __exit__(self, *exc):
        self.proc.kill()
        self.proc.wait()


def bench_tree(cli, work, name, maker, rounds, peers, old_cli=None, loads=("quiet",)):
    root = os.path.join(work, name)
    drive = os.path.join(root, "drive")
    tree = os.path.join(drive, "tree")
    config = os.path.join(root, "config")
    gnupg = os.path.join(root, "gnupg")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(config)
    os.makedirs(gnupg, mode=0o700)
    with open(os.path.join(gnupg, "gpg.conf"), "w") as f:
        f.write(f"batch\npinentry-mode loopback\npassphrase-file {root}/pw\nno-symkey-cache\n")
    with open(os.path.join(root, "pw"), "w") as f:
        f.write(PASSWORD + "\n")
    maker(tree)
    base = [cli, "--config-dir", config, "--drive", f"C={drive}", "--quiet", "--language", "english"]
    subprocess.run(base + ["master-password"], input=b"bench-master\nbench-master\n", check=True)
    subprocess.run(base + ["create", "Bench", "C:\\tree"],
                   input=f"bench-master\n{PASSWORD}\n{PASSWORD}\n".encode(), check=True,
                   stdout=subprocess.DEVNULL)
    if "strong" in peers:
        # The same tree in the strong format, and an empty strong folder: its decryption is
        # the fixed cost of the password-derived key.
        shutil.copytree(tree, os.path.join(drive, "stree"), symlinks=True)
        os.makedirs(os.path.join(drive, "sempty"))
        for folder, directory in (("Strong", "stree"), ("Empty", "sempty")):
            subprocess.run(base + ["create", "--strong", folder, f"C:\\{directory}"],
                           input=f"bench-master\n{PASSWORD}\n{PASSWORD}\n".encode(), check=True,
                           stdout=subprocess.DEVNULL)
    files = sum(len(fs) for _, _, fs in os.walk(tree))
    size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(tree) for f in fs)
    times = {load: {} for load in loads}
    memory = {load: {} for load in loads}
    steps = commands(cli, root, peers, old_cli)
    for round_ in range(rounds):
        for turn in range(len(loads)):
            # Each round starts with another command, so that none always follows the same one
            # (a predecessor's deletions keep the disk busy for a while); every command starts
            # with the disk flushed. With both loads, they take turns starting a round.
            order = steps[round_ % len(steps):] + steps[:round_ % len(steps)]
            load = loads[(turn + round_) % len(loads)]
            with Busy() if load == "busy" else contextlib.nullcontext():
                for step, encrypt, decrypt in order:
                    for kind, command in (("encrypt", encrypt), ("decrypt", decrypt)):
                        if command is None:
                            continue
                        cmd, kwargs = command
                        subprocess.run(["sync"], check=True)
                        key = step if step in ("floor", "openssl") else f"{step} {kind}"
                        t, m = timed(cmd, cwd=drive, **kwargs)
                        times[load].setdefault(key, []).append(t)
                        memory[load][key] = max(memory[load].get(key, 0.0), m)
                    tidy(root, step)
    shutil.rmtree(root)
    results = {}
    for load in loads:
        med = {k: statistics.median(v) for k, v in times[load].items()}
        label = name if load == "quiet" else f"{name}, one processor busy"
        print(f"\n== {label} tree: {files} files, {size / MB:.0f} MB, {rounds} round(s) ==")
        for k, v in med.items():
            print(f"  {k:20s} median {v:8.3f} s  {size / MB / v:8.1f} MB/s  "
                  f"peak {memory[load][k]:7.1f} MB")
        results[label] = {"files": files, "mb": size / MB, "med": med, "mem": memory[load],
                          "tree": name, "load": load}
    return results


def bench_scale(cli, work, count):
    """Our encryption and decryption alone of a deep tree of count small files."""
    root = os.path.join(work, f"scale{count}")
    drive = os.path.join(root, "drive")
    config = os.path.join(root, "config")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(config)
    make_deep(os.path.join(drive, "tree"), count)
    base = [cli, "--config-dir", config, "--drive", f"C={drive}", "--quiet", "--language", "english"]
    subprocess.run(base + ["master-password"], input=b"bench-master\nbench-master\n", check=True)
    subprocess.run(base + ["create", "Bench", "C:\\tree"],
                   input=f"bench-master\n{PASSWORD}\n{PASSWORD}\n".encode(), check=True,
                   stdout=subprocess.DEVNULL)
    ours = " ".join(f"'{a}'" for a in base)
    subprocess.run(["sync"], check=True)
    enc, enc_mem = timed(f"{ours} encrypt Bench", cwd=drive)
    subprocess.run(["sync"], check=True)
    dec, dec_mem = timed(f"{ours} --replace all decrypt Bench", cwd=drive,
                         stdin=f"{PASSWORD}\n")
    files = sum(len(fs) for _, _, fs in os.walk(os.path.join(drive, "tree")))
    shutil.rmtree(root)
    assert files == count, f"{files} of {count} files came back"
    print(f"\n== scale: {count} files ==\n  encrypt {enc:8.2f} s  {enc / count * 1e6:7.1f} µs per file"
          f"  peak {enc_mem:7.1f} MB\n  decrypt {dec:8.2f} s  {dec / count * 1e6:7.1f} µs per file"
          f"  peak {dec_mem:7.1f} MB")
    return count, enc, dec, enc_mem, dec_mem


def old_table(results):
    """New against old from the same rounds."""
    rows = {k: r for k, r in results.items() if "old encrypt" in r["med"]}
    if not rows:
        return
    print("\n== new / old build (below 1: the new one is faster) ==")
    print("| tree | new encrypt | old encrypt | ÷ old | new decrypt | old decrypt | ÷ old |")
    print("|---|---|---|---|---|---|---|")
    for name, r in rows.items():
        med = r["med"]
        print(f"| {name} | {med['ours encrypt']:.2f} s | {med['old encrypt']:.2f} s | "
              f"{med['ours encrypt'] / med['old encrypt']:.2f} | {med['ours decrypt']:.2f} s | "
              f"{med['old decrypt']:.2f} s | {med['ours decrypt'] / med['old decrypt']:.2f} |")


def busy_table(results):
    """Each ratio with one processor busy against the same ratio on the quiet machine."""
    pairs = [(r, b) for r in results.values() if r["load"] == "quiet"
             for b in results.values() if b["load"] == "busy" and b["tree"] == r["tree"]]
    if not pairs:
        return
    print("\n== busy / quiet, for each ratio (the goal: at most 1.2) ==")
    print("| tree | build | enc ÷ floor | enc ÷ 7z | dec ÷ floor | dec ÷ 7z x |")
    print("|---|---|---|---|---|---|")
    for quiet, busy in pairs:
        for build in ("ours", "old"):
            if f"{build} encrypt" not in quiet["med"]:
                continue
            cells = []
            for kind, peer in (("encrypt", "floor"), ("encrypt", "7z encrypt"),
                               ("decrypt", "floor"), ("decrypt", "7z decrypt")):
                if peer not in quiet["med"] or peer not in busy["med"]:
                    cells.append("–")
                    continue
                q = quiet["med"][f"{build} {kind}"] / quiet["med"][peer]
                b = busy["med"][f"{build} {kind}"] / busy["med"][peer]
                cells.append(f"{b:.2f} / {q:.2f} = {b / q:.2f}")
            print(f"| {quiet['tree']} | {'new' if build == 'ours' else 'old'} | "
                  + " | ".join(cells) + " |")


def ratio_table(results):
    print("\n== ratios: ours / theirs (below 1: we are faster) ==")
    print("| tree | ours encrypt | ÷ floor | ÷ 7z | ÷ gpgtar | ÷ age | ÷ openssl | ours decrypt "
          "| ÷ floor | ÷ 7z x | ÷ gpgtar -d | ÷ age -d | peak memory (enc / dec) |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for name, r in results.items():
        med = r["med"]

        def ratio(ours, theirs):
            return f"{med[ours] / med[theirs]:.2f}" if theirs in med else "–"

        print(f"| {name} ({r['files']} files, {r['mb']:.0f} MB) | {med['ours encrypt']:.2f} s | "
              f"{ratio('ours encrypt', 'floor')} | {ratio('ours encrypt', '7z encrypt')} | "
              f"{ratio('ours encrypt', 'gpgtar encrypt')} | {ratio('ours encrypt', 'age encrypt')} | "
              f"{ratio('ours encrypt', 'openssl')} | {med['ours decrypt']:.2f} s | "
              f"{ratio('ours decrypt', 'floor')} | {ratio('ours decrypt', '7z decrypt')} | "
              f"{ratio('ours decrypt', 'gpgtar decrypt')} | {ratio('ours decrypt', 'age decrypt')} | "
              f"{r['mem']['ours encrypt']:.1f} / {r['mem']['ours decrypt']:.1f} MB |")
    strong_table({k: r for k, r in results.items() if "strong decrypt" in r["med"]})
    old_table(results)
    busy_table(results)


def strong_table(results):
    """Strong format against the given one, from the same rounds. The empty strong folder's
    decryption (mostly the password-derived key, plus the start of the program) is subtracted
    from the strong decryption for the second decryption ratio."""
    if not results:
        return
    print("\n== strong / given format (below 1: strong is faster) ==")
    print("| tree | given encrypt | strong encrypt | ÷ given | given decrypt | strong decrypt "
          "| ÷ given | empty strong decrypt | ÷ given without it | peak memory strong "
          "(enc / dec) |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for name, r in results.items():
        med, mem = r["med"], r["mem"]
        key = med["strong empty decrypt"]
        print(f"| {name} ({r['files']} files, {r['mb']:.0f} MB) | {med['ours encrypt']:.2f} s | "
              f"{med['strong encrypt']:.2f} s | {med['strong encrypt'] / med['ours encrypt']:.2f} | "
              f"{med['ours decrypt']:.2f} s | {med['strong decrypt']:.2f} s | "
              f"{med['strong decrypt'] / med['ours decrypt']:.2f} | {key:.2f} s | "
              f"{(med['strong decrypt'] - key) / med['ours decrypt']:.2f} | "
              f"{mem['strong encrypt']:.1f} / {mem['strong decrypt']:.1f} MB |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", default="/var/tmp/brackenshade-bench")
    parser.add_argument("--rounds", type=int)
    parser.add_argument("--large-mb", type=int, default=256)
    parser.add_argument("--only", choices=["large", "small", "none"])
    parser.add_argument("--peers", help="comma-separated subset of openssl,7z,gpgtar,age,strong")
    parser.add_argument("--large", action="store_true",
                        help="also the 100,000-file and the 4 GB trees (needs about 20 GB free)")
    parser.add_argument("--old-cli", help="another build, run in the same rounds (new / old)")
    parser.add_argument("--busy", choices=["no", "yes", "both"], default="no",
                        help="another process keeps one processor busy: never, always, or in "
                             "every round a second time")
    parser.add_argument("--scale", help="comma-separated file counts for our runs alone on deep "
                                        "trees of small files")
    args = parser.parse_args()
    args.cli = os.path.abspath(args.cli)
    old_cli = os.path.abspath(args.old_cli) if args.old_cli else None
    loads = {"no": ("quiet",), "yes": ("busy",), "both": ("quiet", "busy")}[args.busy]
    os.makedirs(args.work, exist_ok=True)
    rounds = args.rounds or 3
    everyone = ["openssl", "7z", "gpgtar", "age", "strong"]
    if args.peers:
        everyone = [p for p in everyone if p in args.peers.split(",")]
    results = {}
    if args.only not in ("small", "none"):
        results.update(bench_tree(args.cli, args.work, "large",
                                  lambda r: make_large(r, args.large_mb), rounds, everyone,
                                  old_cli, loads))
    if args.only not in ("large", "none"):
        results.update(bench_tree(args.cli, args.work, "small", make_small, rounds, everyone,
                                  old_cli, loads))
    if args.large:
        big_rounds = args.rounds or 1
        results.update(bench_tree(args.cli, args.work, "100k files", make_many, big_rounds,
                                  ["7z"], old_cli, loads))
        results.update(bench_tree(args.cli, args.work, "4 GB", lambda r: make_large(r, 4096),
                                  big_rounds, ["7z"], old_cli, loads))
    ratio_table(results)
    scale = [bench_scale(args.cli, args.work, int(n)) for n in args.scale.split(",")] \
        if args.scale else []
    if scale:
        print("\n| files (10 levels, 100 a directory) | encrypt | per file | decrypt | per file "
              "| peak memory (enc / dec) |")
        print("|---|---|---|---|---|---|")
        for count, enc, dec, enc_mem, dec_mem in scale:
            print(f"| {count:,} | {enc:.1f} s | {enc / count * 1e6:.0f} µs | {dec:.1f} s | "
                  f"{dec / count * 1e6:.0f} µs | {enc_mem:.1f} / {dec_mem:.1f} MB |")


if __name__ == "__main__":
    main()
