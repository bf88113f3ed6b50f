# Sourced by the scripts that hand a whole case to a Python driver of this
# folder. QP_SOURCE_DIR and QP_BINARY_DIR default to this checkout and its
# build folder.
#
# run_python_case <name> <driver.py> [arguments...]: runs the driver with a
# work folder of its own (/tmp/qp-<name>.XXXXXX) and the arguments. When the
# script ends, however it ends, every server whose PID file lies one folder
# below the work folder is stopped and the work folder removed.
e2e_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export QP_SOURCE_DIR="${QP_SOURCE_DIR:-$(cd "$e2e_dir/../.." && pwd)}"
export QP_BINARY_DIR="${QP_BINARY_DIR:-$QP_SOURCE_DIR/build}"

stop_python_case() {
  local f
  for f in "$python_case_work"/*/*.pid; do
    [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null || true
  done
  rm -rf "$python_case_work"
}

run_python_case() {
  local name=$1 driver=$2
  shift 2
  python_case_work="$(mktemp -d "/tmp/qp-$name.XXXXXX")"
  trap stop_python_case EXIT
  /usr/bin/python3 "$e2e_dir/$driver" "$python_case_work" "$@"
}
