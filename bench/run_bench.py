#!/usr/bin/env python3
"""Whole-run benchmark: brackenshade-cli encrypt and decrypt beside the I/O floor (cp -r + sync)
and the usual tools for the same cipher family (tar | openssl enc -bf-ecb, encryption only).

Every figure is a ratio measured side by side in one run, the four commands alternating, on
trees made from fixed seeds. Prints the median of each, the ratios ours/floor and ours/peer,
and the peak resident memory of each run.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

MB = 1024 * 1024


def make_large(root, total_mb):
    os.makedirs(root)
    rng = random.Random(1)
    for i in range(max(1, total_mb // 64)):
        with open(os.path.join(root, f"large{i}.bin"), "wb") as f:
            for _ in range(64):
                f.write(rng.randbytes(MB))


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


def run(cmd, stdin=None, shell=False):
    """Runs a command; returns (seconds, peak RSS in MB of its largest process).

    The peak comes from GNU time: a child forked straight from this Python process would
    report Python's own size as its starting high-water mark."""
    report = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"bench-rss-{os.getpid()}")
    if shell:
        cmd = ["/usr/bin/time", "-f", "%M", "-o", report, "sh", "-c", cmd]
    else:
        cmd = ["/usr/bin/time", "-f", "%M", "-o", report] + cmd
    start = time.perf_counter()
    proc = subprocess.run(cmd, input=stdin.encode() if stdin else None,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit(f"failed: {cmd}\n{proc.stderr.decode(errors='replace')}")
    with open(report) as f:
        peak_kb = int(f.read().split()[-1])
    os.remove(report)
    return seconds, peak_kb / 1024


def bench_tree(cli, work, name, maker, rounds):
    root = os.path.join(work, name)
    drive = os.path.join(root, "drive")
    tree = os.path.join(drive, "tree")
    config = os.path.join(root, "config")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(config)
    maker(tree)
    base = [cli, "--config-dir", config, "--drive", f"C={drive}", "--quiet", "--language", "english"]
    subprocess.run(base + ["master-password"], input=b"bench-master\nbench-master\n", check=True)
    subprocess.run(base + ["create", "Bench", "C:\\tree"],
                   input=b"bench-master\nbench-pass\nbench-pass\n", check=True,
                   stdout=subprocess.DEVNULL)
    size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(tree) for f in fs)
    results = {k: [] for k in ("floor", "peer", "encrypt", "decrypt")}
    memory = {k: 0.0 for k in results}
    copy = os.path.join(root, "copy")
    archive = os.path.join(root, "peer.bf")
    for _ in range(rounds):
        t, m = run(f"cp -r '{tree}' '{copy}' && sync", shell=True)
        results["floor"].append(t)
        memory["floor"] = max(memory["floor"], m)
        shutil.rmtree(copy)
        t, m = run(f"tar -C '{drive}' -cf - tree | openssl enc -bf-ecb -K 00112233445566778899aabbccddeeff "
                   f"-provider legacy -provider default -out '{archive}' && sync", shell=True)
        results["peer"].append(t)
        memory["peer"] = max(memory["peer"], m)
        os.remove(archive)
        t, m = run(base + ["encrypt", "Bench"])
        results["encrypt"].append(t)
        memory["encrypt"] = max(memory["encrypt"], m)
        t, m = run(base + ["--replace", "all", "decrypt", "Bench"], stdin="bench-pass\n")
        results["decrypt"].append(t)
        memory["decrypt"] = max(memory["decrypt"], m)
    shutil.rmtree(root)
    med = {k: statistics.median(v) for k, v in results.items()}
    print(f"\n== {name} tree: {size / MB:.0f} MB, {rounds} rounds ==")
    for k in results:
        print(f"  {k:8s} median {med[k]:7.3f} s   {size / MB / med[k]:8.1f} MB/s   "
              f"peak {memory[k]:6.1f} MB")
    for k in ("encrypt", "decrypt"):
        print(f"  {k}: ours/floor {med[k] / med['floor']:.2f}   ours/peer {med[k] / med['peer']:.2f}")
    return med, memory


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", default="/var/tmp/brackenshade-bench")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--large-mb", type=int, default=256)
    parser.add_argument("--only", choices=["large", "small"])
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    if args.only != "small":
        bench_tree(args.cli, args.work, "large", lambda r: make_large(r, args.large_mb), args.rounds)
    if args.only != "large":
        bench_tree(args.cli, args.work, "small", make_small, args.rounds)


if __name__ == "__main__":
    main()
