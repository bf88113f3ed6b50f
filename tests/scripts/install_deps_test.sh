#!/usr/bin/env bash
# The install script against stand-ins for dpkg-query, apt-get, systemctl and
# update-rc.d: what it asks apt for with and without --test, that no service
# it brings may start or stay enabled, and that it leaves alone what the
# machine had before.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
script="$root/scripts/install-deps.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bin="$work/bin"
mkdir -p "$bin"
failures=0
passes=0

cat > "$bin/dpkg-query" <<'SH'
#!/bin/sh
pkg="$3"
if grep -qx "$pkg" "$FAKE_STATE/installed" 2>/dev/null; then printf 'install ok installed'; exit 0; fi
exit 1
SH
cat > "$bin/apt-get" <<'SH'
#!/bin/sh
echo "apt-get $*" >> "$FAKE_STATE/log"
if [ "$1" = download ]; then
  for p in "$@"; do case "$p" in -*|download) ;; *) echo "$p package" > "${p}_1.0_amd64.deb" ;; esac; done
fi
if [ "$1" = install ]; then
  # A service package's maintainer script asks invoke-rc.d, which asks policy-rc.d.
  if [ -x "$QP_POLICY_RC_D" ]; then "$QP_POLICY_RC_D" vsftpd start; echo "policy $?" >> "$FAKE_STATE/log"; else echo "policy none" >> "$FAKE_STATE/log"; fi
  if [ -n "${FAKE_APT_FAIL:-}" ]; then echo "E: Unable to fetch some archives" >&2; exit 100; fi
fi
exit 0
SH
cat > "$bin/dpkg-deb" <<'SH'
#!/bin/sh
# -x PACKAGE FOLDER: the package's server program.
mkdir -p "$3/usr/sbin"
printf '#!/bin/sh\n' > "$3/usr/sbin/pure-ftpd"
echo "dpkg-deb $*" >> "$FAKE_STATE/log"
SH
for c in systemctl update-rc.d; do
  printf '#!/bin/sh\necho "%s $*" >> "$FAKE_STATE/log"\nexit 0\n' "$c" > "$bin/$c"
done
printf '#!/bin/sh\necho 0\n' > "$bin/id"
chmod +x "$bin"/*
mkdir -p "$work/init.d"

check() {
  local what="$1"; shift
  if "$@"; then passes=$((passes + 1)); else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

run_case() {
  export FAKE_STATE="$work/$1"; shift
  mkdir -p "$FAKE_STATE"
  : > "$FAKE_STATE/log"
  export QP_POLICY_RC_D="$FAKE_STATE/policy-rc.d"
  export QP_TEST_TOOLS="$FAKE_STATE/tools"
  PATH="$bin:$PATH" bash "$script" "$@" > "$FAKE_STATE/out" 2>&1
  echo $? > "$FAKE_STATE/status"
}

asked() { grep '^apt-get install' "$FAKE_STATE/log" | grep -qw -- "$1"; }
not_asked() { ! asked "$1"; }

# The program alone: no test package, no server.
run_case run
check "run: exit 0" grep -qx 0 "$FAKE_STATE/status"
check "run: qt asked" asked qt6-base-dev
for p in lighttpd vsftpd pure-ftpd-common python3-pyftpdlib libgtest-dev; do check "run: $p not asked" not_asked "$p"; done
check "run: no pure-ftpd fetched" test ! -e "$FAKE_STATE/tools/pure-ftpd"
check "run: no policy needed" bash -c '! grep -qx "policy 101" "$FAKE_STATE/log"'
check "run: no service touched" bash -c '! grep -q "^systemctl" "$FAKE_STATE/log"'

# The tests: the servers come, may not start while installing, end disabled,
# and the temporary policy is gone afterwards.
run_case test --test
check "test: exit 0" grep -qx 0 "$FAKE_STATE/status"
for p in lighttpd vsftpd pure-ftpd-common python3-pyftpdlib libgtest-dev qt6-base-dev; do check "test: $p asked" asked "$p"; done
# pure-ftpd's package conflicts with vsftpd's: only its program is taken.
check "test: pure-ftpd not installed" bash -c '! grep "^apt-get install" "$FAKE_STATE/log" | grep -qE "( |^)pure-ftpd( |$)"'
check "test: pure-ftpd downloaded" grep -q "^apt-get download.* pure-ftpd" "$FAKE_STATE/log"
check "test: pure-ftpd program in the tests' folder" test -x "$FAKE_STATE/tools/pure-ftpd"
check "test: starts refused during install" grep -qx "policy 101" "$FAKE_STATE/log"
check "test: lighttpd disabled" grep -q "^systemctl disable.* lighttpd" "$FAKE_STATE/log"
check "test: vsftpd disabled" grep -q "^systemctl disable.* vsftpd" "$FAKE_STATE/log"
check "test: apache2 disabled" grep -q "^systemctl disable.* apache2" "$FAKE_STATE/log"
for p in python3-openssl fonts-dejavu-core make; do check "test: $p asked" asked "$p"; done
check "test: policy removed" test ! -e "$QP_POLICY_RC_D"

# A server the machine had is left as it was; the machine's own policy is put back.
mkdir -p "$work/had"
printf 'vsftpd\n' > "$work/had/installed"
printf '#!/bin/sh\nexit 0\n' > "$work/had/policy-rc.d"
chmod 755 "$work/had/policy-rc.d"
run_case had --test
check "had: exit 0" grep -qx 0 "$FAKE_STATE/status"
check "had: vsftpd not asked" not_asked vsftpd
check "had: vsftpd not disabled" bash -c '! grep -q "^systemctl.* vsftpd" "$FAKE_STATE/log"'
check "had: lighttpd disabled" grep -q "^systemctl disable.* lighttpd" "$FAKE_STATE/log"
check "had: own policy back" grep -qx 'exit 0' "$QP_POLICY_RC_D"

# Everything there: apt is not asked at all.
mkdir -p "$work/all"
bash -c "source <(sed -n '/^PROGRAM_PACKAGES=(/,/^)/p;/^TEST_PACKAGES=(/,/^)/p' '$script'); printf '%s\n' \"\${PROGRAM_PACKAGES[@]}\" \"\${TEST_PACKAGES[@]}\"" > "$work/all/installed"
run_case all --test
check "all: exit 0" grep -qx 0 "$FAKE_STATE/status"
check "all: only pure-ftpd fetched" bash -c '[ "$(grep "^apt-get" "$FAKE_STATE/log")" = "apt-get download -qq pure-ftpd" ]'
run_case all --test
check "all, again: apt not asked" bash -c '! grep -q "^apt-get" "$FAKE_STATE/log"'

# An ordinary user without sudo: one sentence saying what to run as root,
# and nothing asked of apt. Only the few tools the script uses before that
# point are on PATH (no sudo among them).
nosudo="$work/nosudo-bin"
mkdir -p "$nosudo"
cp "$bin/dpkg-query" "$bin/apt-get" "$nosudo/"
printf '#!/bin/sh\necho 1000\n' > "$nosudo/id"
chmod +x "$nosudo"/*
for t in grep dirname basename; do ln -s "$(command -v "$t")" "$nosudo/$t"; done
export FAKE_STATE="$work/nosudo"
mkdir -p "$FAKE_STATE"; : > "$FAKE_STATE/log"
PATH="$nosudo" "$(command -v bash)" "$script" --test > "$FAKE_STATE/out" 2>&1
echo $? > "$FAKE_STATE/status"
check "nosudo: fails" grep -qx 1 "$FAKE_STATE/status"
check "nosudo: one line" test "$(wc -l < "$FAKE_STATE/out")" -eq 1
check "nosudo: says what to run as root" grep -q "run \"bash $script --test\" as root" "$FAKE_STATE/out"
check "nosudo: apt not asked" bash -c '! grep -q "^apt-get" "$FAKE_STATE/log"'

# A user with sudo. The fake sudo answers as the real one does: "ok" runs
# the command (after the password prompt for -v), "wrong" refuses the
# password three times, "notsudoers" refuses the user; every call is logged.
sudobin="$work/sudo-bin"
mkdir -p "$sudobin"
cat > "$sudobin/sudo" <<'SH'
#!/bin/sh
echo "sudo $*" >> "$FAKE_STATE/log"
case "$FAKE_SUDO" in
  ok)
    if [ "$1" = -v ]; then echo "[sudo] password for bo: " >&2; exit 0; fi
    exec "$@" ;;
  wrong)
    printf '[sudo] password for bo: \nSorry, try again.\n%.0s' 1 2 >&2
    printf '[sudo] password for bo: \nsudo: 3 incorrect password attempts\n' >&2
    exit 1 ;;
  notsudoers)
    printf '[sudo] password for bo: \nbo is not in the sudoers file.  This incident will be reported.\n' >&2
    exit 1 ;;
esac
exit 1
SH
cat > "$sudobin/id" <<'SH'
#!/bin/sh
case "$1" in -un) echo bo ;; *) echo 1000 ;; esac
SH
chmod +x "$sudobin"/*

sudo_case() {
  export FAKE_SUDO="$2"
  export FAKE_STATE="$work/$1"; shift 2
  mkdir -p "$FAKE_STATE"
  : > "$FAKE_STATE/log"
  export QP_POLICY_RC_D="$FAKE_STATE/policy-rc.d"
  PATH="$sudobin:$bin:$PATH" "$@" > "$FAKE_STATE/out" 2>&1
  echo $? > "$FAKE_STATE/status"
}
line_of() { grep -n -m1 -- "$1" "$FAKE_STATE/out" | cut -d: -f1; }

# Sudo allowed: what and why come before the password prompt, and the first
# thing done through sudo is that prompt.
sudo_case sudo-ok ok bash "$script" --test
check "sudo: exit 0" grep -qx 0 "$FAKE_STATE/status"
check "sudo: says what it installs" grep -q "^Installing: .*vsftpd" "$FAKE_STATE/out"
check "sudo: says why a password" grep -q "sudo runs it and may ask for the password of bo" "$FAKE_STATE/out"
check "sudo: both before the prompt" test "$(line_of "sudo runs it")" -lt "$(line_of "password for bo")"
check "sudo: the prompt is sudo's first use" bash -c 'head -n1 "$FAKE_STATE/log" | grep -qx "sudo -v"'
check "sudo: apt through sudo" grep -q "^sudo apt-get install" "$FAKE_STATE/log"
check "sudo: starts refused during install" grep -qx "policy 101" "$FAKE_STATE/log"
check "sudo: policy removed" test ! -e "$QP_POLICY_RC_D"

# Sudo refused, from the script and from both README commands (quillpost.sh
# and make): the one sentence last, nothing installed, no policy left.
for how in wrong notsudoers; do
  for cmd in "script" "script --test" "quillpost.sh run" "quillpost.sh test" "make deps" "make test-deps"; do
    name="$how-${cmd// /-}"
    case "$cmd" in
      script*) sudo_case "$name" "$how" bash "$script" ${cmd#script} ;;
      quillpost.sh*) sudo_case "$name" "$how" sh "$root/quillpost.sh" "${cmd#quillpost.sh }" ;;
      make*) sudo_case "$name" "$how" make -s -C "$root" "${cmd#make }" ;;
    esac
    case "$cmd" in *test*) arg=" --test" ;; *) arg="" ;; esac
    check "$name: fails" bash -c '! grep -qx 0 "$FAKE_STATE/status"'
    check "$name: says what to run as root" grep -q "run \"bash $script$arg\" as root" "$FAKE_STATE/out"
    check "$name: only -v asked of sudo" bash -c '[ "$(cat "$FAKE_STATE/log")" = "sudo -v" ]'
    check "$name: no policy left" test ! -e "$QP_POLICY_RC_D"
    case "$cmd" in
      make*) ;; # make adds its own line about the failed target
      *) check "$name: the sentence is the last word" bash -c 'tail -n1 "$FAKE_STATE/out" | grep -q "as root (for example"' ;;
    esac
  done
done

# apt-get failing half way: the temporary policy is removed all the same.
sudo_case apt-fails ok env FAKE_APT_FAIL=1 bash "$script" --test
check "apt-fails: fails" bash -c '! grep -qx 0 "$FAKE_STATE/status"'
check "apt-fails: install was tried" grep -q "^apt-get install" "$FAKE_STATE/log"
check "apt-fails: policy removed" test ! -e "$QP_POLICY_RC_D"

echo "install-deps: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
