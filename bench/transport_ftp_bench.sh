#!/usr/bin/env bash
# 50 MB uploaded to a real FTP server on 127.0.0.1 (pyftpdlib) by the
# program's FTP client and by curl, best of five each (passive mode, binary),
# each timed from its transfer commands to the server's final reply.
# Prints: ftpupload ratio=<program/curl> program=<MB/s> curl=<MB/s>. Goal: ratio >= 0.9.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${1:-$root/build}"
driver="$build/tests/transport/qp_transport_driver"
work="$(mktemp -d /tmp/qp-ftpbench.XXXXXX)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/ftp" "$work/local"
head -c $((50 * 1024 * 1024)) /dev/urandom > "$work/local/payload.bin"
/usr/bin/python3 "$root/tests/transport/ftpd.py" "$work/ftp" bench "bench pw" > "$work/ftpd.out" 2>/dev/null &
pid=$!
for _ in $(seq 1 100); do grep -q '^PORT ' "$work/ftpd.out" 2>/dev/null && break; sleep 0.1; done
port="$(awk '/^PORT /{print $2}' "$work/ftpd.out")"
size=$((50 * 1024 * 1024))
best_program=""
best_curl=""
for _ in 1 2 3 4 5; do
  s="$(QT_QPA_PLATFORM=offscreen "$driver" ftpput 127.0.0.1 "$port" bench "bench pw" "$work/local/payload.bin" 1 2>/dev/null | awk '/^seconds /{print $2}')"
  cmp -s "$work/local/payload.bin" "$work/ftp/payload.bin" || { echo "program upload differs" >&2; exit 1; }
  rm -f "$work/ftp/payload.bin"
  best_program="$(python3 -c "import sys; a='$best_program'; b=float('$s'); print(b if not a or b < float(a) else a)")"
  # curl's time from the start of the transfer (after its login), like the program's.
  c="$(curl -s -o /dev/null -w '%{time_total} %{time_pretransfer}' -T "$work/local/payload.bin" --user "bench:bench pw" "ftp://127.0.0.1:$port/payload.bin")"
  c="$(echo "$c" | awk '{print $1 - $2}')"
  cmp -s "$work/local/payload.bin" "$work/ftp/payload.bin" || { echo "curl upload differs" >&2; exit 1; }
  rm -f "$work/ftp/payload.bin"
  best_curl="$(python3 -c "import sys; a='$best_curl'; b=float('$c'); print(b if not a or b < float(a) else a)")"
done
python3 -c "
size = $size / 1e6
p = size / float('$best_program'); c = size / float('$best_curl')
print(f'ftpupload ratio={p / c:.2f} program={p:.1f} curl={c:.1f}')
"
