#!/bin/bash
# Benchmark of the SZDD packer against Debian's mscompress on the same files, run side by
# side: sizes, ratios and speed. Builds its own optimised tree (build/bench, no sanitizers).
# Usage: tools/bench/szdd_bench.sh [REPEATS]   (each timing is the best of REPEATS, default 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
repeats=${1:-3}
tree=$root/build/bench
command -v mscompress >/dev/null || { echo "szdd_bench: mscompress is not installed" >&2; exit 1; }

cmake -S "$root" -B "$tree" -DQUELT_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tree" --target szdd -j8 >/dev/null

python3 - "$tree" "$root" "$repeats" <<'PY'
import os, random, shutil, subprocess, sys, time

tree, root, repeats = sys.argv[1], sys.argv[2], int(sys.argv[3])
szdd = os.path.join(tree, "bin", "szdd")
data = os.path.join(tree, "data")
work = os.path.join(tree, "work")
os.makedirs(data, exist_ok=True)
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

def generated():
    """A few MB of mixed data, the same on every run."""
    rng = random.Random(20240601)
    words = ("quelt setup install folder file the and of to in is for with program "
             "window dialog page copy progress shortcut registry value data error").split()
    text = []
    while sum(map(len, text)) < 1_200_000:
        line = " ".join(rng.choice(words) for _ in range(rng.randint(3, 14)))
        text.append(("    " * rng.randint(0, 3)) + line.capitalize() + ".\r\n")
    yield "text.txt", "".join(text).encode()

    # Binary with repeats: records with a few varying fields, like tables in a program.
    out = bytearray()
    records = [bytes(rng.getrandbits(8) for _ in range(rng.randint(8, 64))) for _ in range(40)]
    while len(out) < 1_000_000:
        r = bytearray(rng.choice(records))
        for _ in range(rng.randint(0, 3)):
            r[rng.randrange(len(r))] = rng.getrandbits(8)
        out += r
        if rng.random() < 0.1:
            out += bytes(rng.randint(1, 300))
    yield "records.bin", bytes(out)

    # An 8-bit image: horizontal gradients and flat areas.
    img = bytearray()
    for y in range(600):
        for x in range(800):
            img.append((x // 7 + y // 13) & 0xFF if (x // 100 + y // 100) % 3 else 0x20)
    yield "image.bin", bytes(img)

    yield "random.bin", bytes(rng.getrandbits(8) for _ in range(500_000))

files = []
for name, content in generated():
    path = os.path.join(data, name)
    if not os.path.exists(path) or os.path.getsize(path) != len(content):
        with open(path, "wb") as f:
            f.write(content)
    files.append(path)
# The payload set: the sample product's originals (the expanded rows) and its
# plain text pages, when the Windows tree has generated them.
gen = os.path.join(root, "build", "win", "gen")
for folder in ("originals", "plain"):
    for directory, _, names in sorted(os.walk(os.path.join(gen, folder))):
        for name in sorted(names):
            path = os.path.join(directory, name)
            if name != "SHA256SUMS" and not name.endswith("_") and os.path.getsize(path) >= 16:
                files.append(path)

def best_time(cmd, before=None):
    best = None
    for _ in range(repeats):
        if before:
            before()
        t = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        t = time.perf_counter() - t
        best = t if best is None or t < best else best
    return best

def same(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()

print(f"{'file':<22}{'bytes':>10}{'mscompress':>12}{'szdd':>10}{'szdd/ms':>9}"
      f"{'ms s':>9}{'szdd s':>9}{'speed x':>9}")
totals = [0, 0, 0, 0.0, 0.0]
failures = []
for src in files:
    name = os.path.basename(src)
    local = os.path.join(work, name)
    shutil.copyfile(src, local)
    theirs, ours = local + "_", local + ".szdd"
    def clear():
        if os.path.exists(theirs):
            os.remove(theirs)  # mscompress refuses to replace its output
    t_ms = best_time(["mscompress", local], clear)
    t_us = best_time([szdd, "compress", local, ours])
    # Each side's output must give the original back through the other side's expander.
    subprocess.run([szdd, "expand", theirs, local + ".a"], check=True)
    with open(ours, "rb") as i, open(local + ".b", "wb") as o:
        subprocess.run(["msexpand"], stdin=i, stdout=o, check=True, stderr=subprocess.DEVNULL)
    subprocess.run([szdd, "expand", ours, local + ".c"], check=True)
    for suffix in (".a", ".b", ".c"):
        if not same(local, local + suffix):
            failures.append(name + suffix)
    n, m, s = os.path.getsize(local), os.path.getsize(theirs), os.path.getsize(ours)
    if s > m:
        failures.append(name + " larger than mscompress")
    for k, v in enumerate((n, m, s, t_ms, t_us)):
        totals[k] += v
    print(f"{name:<22}{n:>10}{m:>12}{s:>10}{s / m:>9.4f}{t_ms:>9.3f}{t_us:>9.3f}{t_ms / t_us:>9.1f}")
n, m, s, t_ms, t_us = totals
print(f"{'total':<22}{n:>10}{m:>12}{s:>10}{s / m:>9.4f}{t_ms:>9.3f}{t_us:>9.3f}{t_ms / t_us:>9.1f}")
print(f"szdd saves {m - s} bytes ({100 * (m - s) / m:.2f}%) against mscompress; "
      f"throughput szdd {n / t_us / 1e6:.1f} MB/s, mscompress {n / t_ms / 1e6:.1f} MB/s; "
      f"best of {repeats} runs each")
if failures:
    print("FAILED: " + ", ".join(failures))
    sys.exit(1)
print("all outputs expand back to the originals with both expanders")
PY
