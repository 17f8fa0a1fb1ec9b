#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# System calls of one encryption and one decryption of N files of 1 KB in 10 directories,
# counted by strace, the most frequent first.
#   bench/count_calls.sh build/bin/brackenshade-cli 1000
set -euo pipefail
cli=$1; n=${2:-1000}
w=$(mktemp -d /var/tmp/bs-calls.XXXXXX)
trap 'rm -rf "$w"' EXIT
mkdir -p $w/drive/tree $w/config
python3 - "$w/drive/tree" "$n" <<'P'
import os,sys,random
root,n=sys.argv[1],int(sys.argv[2]); rng=random.Random(2)
for i in range(n):
    d=os.path.join(root,f"d{i%10}")
    os.makedirs(d,exist_ok=True)
    open(os.path.join(d,f"s{i}.txt"),"wb").write(rng.randbytes(1024))
P
base=("$cli" --config-dir $w/config --drive C=$w/drive --quiet --language english)
printf 'masterpw1\nmasterpw1\n' | "${base[@]}" master-password
printf 'masterpw1\nfolderpw1\nfolderpw1\n' | "${base[@]}" create Bench 'C:\tree' >/dev/null
strace -f -c -o $w/enc.txt "${base[@]}" encrypt Bench
printf 'folderpw1\n' | strace -f -c -o $w/dec.txt "${base[@]}" --replace all decrypt Bench
for run in enc dec; do
  echo "== ${run}rypt ($n files)"
  awk 'NR>2 && $NF!="total" && NF>=5 {print $NF, $4}' "$w/$run.txt" | sort -k2 -nr | head -12
  awk -v n="$n" '$NF=="total" {printf "total %d, %.1f per file\n", $4, $4 / n}' "$w/$run.txt"
done
