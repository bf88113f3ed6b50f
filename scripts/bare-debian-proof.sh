#!/usr/bin/env bash
# The README's two commands on a fresh minimal Debian 12, as a new user meets
# them. Not part of the test command (like the benchmarks): it takes a long
# while and needs root on the host.
#
#   scripts/bare-debian-proof.sh [--user] [--keep] [tree-folder]
#
# 1. debootstrap makes a minimal bookworm tree (variant minbase) from the
#    package mirror configured in /etc/apt/sources.list(.d); a mirror that is
#    a dated snapshot whose Release files are past their Valid-Until is
#    allowed for (Acquire::Check-Valid-Until=false in the tree);
# 2. the checkout's files (git ls-files, so no build/) are copied in;
# 3. the README's first command runs in the tree (chroot) with an X server
#    (Xvfb on the host) until the program's main window shows; the program is
#    then ended with SIGTERM;
# 4. the README's second command runs every test to the end.
# Each step prints its outcome and time; the exit status is 0 only when all
# passed. With --user the commands run as an ordinary user who may use sudo
# (sudo is installed in the tree for that user first, as a default Debian
# install with no root password has it). The tree is removed at the end
# unless --keep is given. QP_PROOF_JOBS (default: the cores) sets the build
# jobs; QP_PROOF_TEST_JOBS (default the same) how many tests run at a time.
set -uo pipefail
# The whole script is one block: bash reads it completely before it runs, so
# a checkout that changes during the long run does not change the run.
{
as_user=0 keep=0 tree=""
for a in "$@"; do
  case "$a" in
    --user) as_user=1 ;;
    --keep) keep=1 ;;
    -*) echo "usage: $0 [--user] [--keep] [tree-folder]" >&2; exit 2 ;;
    *) tree="$a" ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "run $0 as root: debootstrap and chroot need it" >&2; exit 2; }

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${QP_PROOF_JOBS:-$(nproc)}"
test_jobs="${QP_PROOF_TEST_JOBS:-$jobs}"
[ -n "$tree" ] || tree="$(mktemp -d /var/tmp/quillpost-bare.XXXXXX)"
mkdir -p "$tree"
tree="$(cd "$tree" && pwd)"
# The tree's / as on every Debian (mktemp makes it 0700, which would keep
# every user but root, the servers' own accounts among them, out of it).
chmod 755 "$tree"
logs="$tree.logs"
mkdir -p "$logs"

# The two commands, read from the README as a user reads them: the first two
# indented lines of its section "Two commands (fresh Debian 12)".
mapfile -t commands < <(awk '/^## Two commands \(fresh Debian 12\)/ {f = 1; next}
  f && /^## / {exit} f && /^    [^ ]/ {sub(/^    /, ""); print; if (++n == 2) exit}' "$source_dir/README.md")
if [ "${#commands[@]}" -ne 2 ]; then
  echo "the README's section \"Two commands (fresh Debian 12)\" has no two indented commands" >&2
  exit 2
fi
run_command="${commands[0]}" test_command="${commands[1]}"

failed=0
started_at=$(date +%s)
step_start=0
begin() { step_start=$(date +%s); echo "== $1 ($(date -u +%H:%M:%S) UTC)"; }
# outcome <name> <status> [note]: prints the step's outcome and time.
outcome() {
  local took=$(( $(date +%s) - step_start ))
  if [ "$2" -eq 0 ]; then
    printf 'STEP %-28s ok      %3dm%02ds %s\n' "$1" $((took / 60)) $((took % 60)) "${3:-}"
  else
    printf 'STEP %-28s FAILED  %3dm%02ds (exit %s) %s\n' "$1" $((took / 60)) $((took % 60)) "$2" "${3:-}"
    failed=1
  fi
}

mounted=()
xvfb_pid="" program_pid="" run_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill -TERM "$program_pid" 2>/dev/null
  [ -n "$run_pid" ] && kill -TERM "$run_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  local i
  for (( i = ${#mounted[@]} - 1; i >= 0; i-- )); do
    umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}" 2>/dev/null
  done
  mounted=()
  if [ "$keep" -eq 0 ]; then
    rm -rf --one-file-system "$tree"
  else
    echo "the tree stays in $tree"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mount_in() { # mount_in <target in tree> <mount arguments...>
  mkdir -p "$tree$1"
  mount "${@:2}" "$tree$1" || return 1
  mounted+=("$tree$1")
  # Nothing mounted below it in the tree reaches the host's own tree.
  mount --make-rslave "$tree$1"
}

# The host's tools for this proof (not the tree's).
need=()
command -v debootstrap >/dev/null || need+=(debootstrap)
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v git >/dev/null || need+=(git)
if [ "${#need[@]}" -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# The configured mirror: every "URI suite" pair of the host's Debian bookworm
# entries (one-line and deb822 format); the first is the tree's mirror.
apt_entries() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
      print $i, $(i + 1) }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && awk 'function flush() { if (deb && uris != "") { n = split(uris, u, " "); m = split(suites, s, " ");
        for (a = 1; a <= n; a++) for (b = 1; b <= m; b++) print u[a], s[b] } deb = 1; uris = ""; suites = "" }
      BEGIN { deb = 1 } /^[ \t]*$/ { flush(); next } /^#/ { next }
      /^Types:/ { deb = ($0 ~ /(^|[ \t])deb([ \t]|$)/) } /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
      /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 } /^Enabled:[ \t]*no/ { deb = 0 } END { flush() }' "$f"
  done | awk '$2 ~ /^bookworm/' | sed 's|/$||' | awk '!seen[$0]++'
}
mapfile -t entries < <(apt_entries)
mirror=""
for e in "${entries[@]}"; do
  if [ "${e#* }" = bookworm ]; then mirror="${e%% *}"; break; fi
done
[ -n "$mirror" ] || { echo "no Debian bookworm mirror in /etc/apt/sources.list(.d)" >&2; exit 2; }
echo "mirror: $mirror"
echo "tree:   $tree"
echo "README: 1) $run_command"
echo "        2) $test_command"
echo "as:     $([ $as_user -eq 1 ] && echo 'an ordinary user with sudo' || echo root)"

# ---- 1. a fresh minimal tree
begin "debootstrap"
keyring_opt=(--no-check-gpg)
[ -f /usr/share/keyrings/debian-archive-keyring.gpg ] && keyring_opt=(--keyring=/usr/share/keyrings/debian-archive-keyring.gpg)
nice -n 10 debootstrap --variant=minbase "${keyring_opt[@]}" bookworm "$tree" "$mirror" >"$logs/debootstrap.log" 2>&1
status=$?
outcome "fresh minimal Debian 12 tree" $status
[ $status -eq 0 ] || { tail -20 "$logs/debootstrap.log"; exit 1; }

# What the Debian installer leaves on every system: the package sources and
# /etc/hosts. The dated mirror's Release files may be past their Valid-Until.
: > "$tree/etc/apt/sources.list"
for e in "${entries[@]}"; do echo "deb ${e%% *} ${e#* } main" >> "$tree/etc/apt/sources.list"; done
echo 'Acquire::Check-Valid-Until "false";' > "$tree/etc/apt/apt.conf.d/99quillpost-proof-valid-until"
printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' "$(hostname)" > "$tree/etc/hosts"
cp /etc/resolv.conf "$tree/etc/resolv.conf" 2>/dev/null || true

mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
mount_in /dev --bind /dev
mount_in /dev/pts --bind /dev/pts
mount_in /dev/shm -t tmpfs tmpfs

# ---- 2. the checkout, and who runs the commands
begin "copy the checkout"
if [ $as_user -eq 1 ]; then
  home=/home/newsletter
else
  home=/root
fi
dest="$home/quillpost"
mkdir -p "$tree$dest"
(cd "$source_dir" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$tree$dest"
status=$?
if [ $as_user -eq 1 ] && [ $status -eq 0 ]; then
  {
    chroot "$tree" /usr/bin/env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    chroot "$tree" /usr/bin/env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sudo &&
    chroot "$tree" useradd -m -s /bin/bash -G sudo newsletter &&
    echo 'newsletter ALL=(ALL) NOPASSWD: ALL' > "$tree/etc/sudoers.d/newsletter" &&
    chmod 440 "$tree/etc/sudoers.d/newsletter" &&
    chroot "$tree" chown -R newsletter: "$dest"
  } >"$logs/user.log" 2>&1
  status=$?
fi
outcome "copy the checkout" $status "($(cd "$source_dir" && git ls-files | wc -l) files to $dest)"
[ $status -eq 0 ] || exit 1

# in_tree <command>: runs a command line of the README in the checkout in the
# tree, as root or as the user, with a plain environment.
in_tree() {
  local env=(HOME="$home" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
             LANG=C.UTF-8 TERM=dumb JOBS="$jobs" CTEST_JOBS="$test_jobs" ${DISPLAY:+DISPLAY=$DISPLAY})
  if [ $as_user -eq 1 ]; then
    env[1]=PATH=/usr/local/bin:/usr/bin:/bin
    chroot "$tree" /usr/bin/env -i "${env[@]}" USER=newsletter LOGNAME=newsletter \
      setpriv --reuid=newsletter --regid=newsletter --init-groups \
      /bin/sh -c "cd '$dest' && $1"
  else
    chroot "$tree" /usr/bin/env -i "${env[@]}" USER=root LOGNAME=root /bin/sh -c "cd '$dest' && $1"
  fi
}

# ---- 3. the first command: build and start; the window shows
begin "run: $run_command"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$logs/xvfb.display" >"$logs/xvfb.log" 2>&1 &
xvfb_pid=$!
number=""
for _ in $(seq 1 100); do
  [ "$(wc -l <"$logs/xvfb.display")" -ge 1 ] && { number=$(tr -dc '0-9' <"$logs/xvfb.display"); break; }
  sleep 0.1
done
[ -n "$number" ] || { echo "Xvfb did not start"; cat "$logs/xvfb.log"; exit 1; }
export DISPLAY=":$number"
mount_in /tmp/.X11-unix --bind /tmp/.X11-unix
( renice -n 10 -p "$BASHPID" >/dev/null; in_tree "$run_command" ) >"$logs/run.log" 2>&1 &
run_pid=$!
window=""
while kill -0 "$run_pid" 2>/dev/null; do
  window="$(xdotool search --onlyvisible --name 'Tarnvik' 2>/dev/null | head -1)"
  [ -n "$window" ] && break
  sleep 2
done
if [ -n "$window" ]; then
  outcome "build and start: window shows" 0 "($(xdotool getwindowname "$window"))"
  sleep 3
  xwd_ok=""
  command -v import >/dev/null && import -window root "$logs/window.png" 2>/dev/null && xwd_ok=" picture: $logs/window.png"
  begin "close the program"
  program_pid="$(xdotool getwindowpid "$window" 2>/dev/null)"
  status=1
  if [ -n "$program_pid" ]; then
    kill -TERM "$program_pid"
    for _ in $(seq 1 300); do kill -0 "$run_pid" 2>/dev/null || break; sleep 0.1; done
    program_pid=""
    wait "$run_pid"; status=$?
    run_pid=""
  fi
  outcome "program ended, make returned" $status "$xwd_ok"
else
  wait "$run_pid"; status=$?
  run_pid=""
  outcome "build and start: window shows" "${status/#0/1}" "(ended without a window)"
  tail -40 "$logs/run.log"
fi
umount "$tree/tmp/.X11-unix" && unset 'mounted[${#mounted[@]}-1]'
kill "$xvfb_pid" 2>/dev/null; xvfb_pid=""
unset DISPLAY
grep -m1 -i "^Installing:" "$logs/run.log" | cut -c1-300

# ---- 4. the second command: every test to the end
begin "test: $test_command"
( renice -n 10 -p "$BASHPID" >/dev/null; in_tree "$test_command" ) >"$logs/test.log" 2>&1
status=$?
summary="$(grep -E '^[0-9]+% tests passed' "$logs/test.log" | tail -1)"
outcome "build and run every test" $status "($summary)"
# The tests that did not run or failed, as CTest lists them at the end.
sed -n '/^The following tests /,$p' "$logs/test.log" | grep -E '^The following|^[[:space:]]+[0-9]+ - ' | head -60
[ $status -eq 0 ] || tail -30 "$logs/test.log"

total=$(( $(date +%s) - started_at ))
echo "== all steps: $([ $failed -eq 0 ] && echo passed || echo FAILED) in $((total / 60))m$((total % 60))s (logs in $logs)"
exit $failed
}
