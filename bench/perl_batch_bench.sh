#!/usr/bin/env bash
# One request of the send job mailing a batch of 2,000 addresses through the
# capture mailer, against the floor: starting the same capture mailer 2,000
# times straight from the shell with one message each.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
count="${QP_BENCH_ADDRESSES:-2000}"
work="$(mktemp -d /tmp/qp-perl-bench.XXXXXX)"
trap 'rm -rf "$work" "$work.capture" "$work.capture.mailer.sh"' EXIT
rmdir "$work"

job_capture="$(perl -I"$root/tests/perl/lib" -MJobFixture -e '
  my ($dir, $n) = @ARGV;
  mkdir $dir;
  my $j = JobFixture::new_job(dir => $dir, pack => $n, addresses => [JobFixture::addresses($n)]);
  print $j->{capture};' "$work" "$count")"
mailer="$job_capture.mailer.sh"
code="$(sed -n 's/^send_id=\([0-9]*\).*/\1/p' "$work/vexsend.ini")"
body="v=0100&send_ID=$code"

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

start=$(now)
reply="$(cd "$work" && printf '%s' "$body" | REQUEST_METHOD=POST CONTENT_LENGTH=${#body} ./vexsend.pl)"
end=$(now)
word="$(printf '%s' "$reply" | tr -d '\r' | tail -n 1)"
sent=$(find "$job_capture" -name 'msg.*' | wc -l)
if [ "$word" != "OK 200" ] || [ "$sent" -ne "$count" ]; then
  echo "perl batch bench: the request answered '$word' and mailed $sent of $count" >&2
  exit 1
fi
job_s=$(calc "$end - $start")

# The floor: the same mailer, started by the shell with one stored message.
message="$(find "$job_capture" -name "msg.*" -print -quit)"
floor_capture="$work/floor"
mkdir "$floor_capture"
sed "s|^d=.*|d='$floor_capture'|" "$mailer" > "$work/floor-mailer.sh"
chmod +x "$work/floor-mailer.sh"
start=$(now)
for _ in $(seq "$count"); do
  "$work/floor-mailer.sh" -t -i < "$message"
done
end=$(now)
floor_s=$(calc "$end - $start")

printf 'perl batch bench: %d messages in one request: %.2f s, %.0f messages/s\n' \
  "$count" "$job_s" "$(calc "$count / $job_s")"
printf 'perl batch bench: floor (mailer started %d times from the shell): %.2f s, %.0f messages/s\n' \
  "$count" "$floor_s" "$(calc "$count / $floor_s")"
printf 'perl batch bench: ratio request/floor: %.2f\n' "$(calc "$job_s / $floor_s")"
# The same figures as one line: the request's rate against the floor's (goal 0.8 or more).
printf 'perlbatch ratio=%.2f request=%.0f floor=%.0f\n' \
  "$(calc "$floor_s / $job_s")" "$(calc "$count / $job_s")" "$(calc "$count / $floor_s")"
