"""Servers and checks for the sends against a mailer that refuses (see send_mailer_rule.sh).

send_mailer_rule.py serve WORK
    As transport_program.py serve, with a mailer stand-in that keeps one file
    per message it takes and logs every call in WORK/calls.log. It refuses
    for good (exit status 67) every address listed in WORK/refuse, and when
    WORK/outage.at names an address, from the first call for that address on
    it refuses everybody with exit status 75 for the number of calls in
    WORK/outage.calls.
send_mailer_rule.py check WORK HOME LETTER EXPECTED_FILE REFUSED...
    Checks that every expected address but the REFUSED ones got exactly one
    mail and the REFUSED ones none, and that the letter is marked sent.
send_mailer_rule.py log HOME LETTER
    Prints the letter's send log.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import perl_cgi_job as pj  # noqa: E402
import send_report as sr  # noqa: E402
import transport_program as tp  # noqa: E402


def scripted_mailer(path, outbox):
    work = os.path.dirname(outbox)
    tp.write(path, f"""#!/bin/sh
d='{outbox}'
w='{work}'
n=$$
set -C
while ! : 2>/dev/null > "$d/msg.$n"; do n="$n.x"; done
set +C
cat >> "$d/msg.$n"
to=$(sed -n 's/^To: //p' "$d/msg.$n" | head -n 1)
if [ -f "$w/refuse" ] && grep -qxF "$to" "$w/refuse"; then
  rm -f "$d/msg.$n"; echo "$to 67" >> "$w/calls.log"; exit 67
fi
if [ -f "$w/outage.at" ] && [ ! -f "$w/outage.left" ] && [ "$to" = "$(cat "$w/outage.at")" ]; then
  cat "$w/outage.calls" > "$w/outage.left"
fi
if [ -f "$w/outage.left" ]; then
  left=$(cat "$w/outage.left")
  if [ "$left" -gt 0 ]; then
    echo $((left - 1)) > "$w/outage.left"
    rm -f "$d/msg.$n"; echo "$to 75" >> "$w/calls.log"; exit 75
  fi
fi
echo "$to 0" >> "$w/calls.log"
exit 0
""", 0o755)


def check(work, home, letter, expected_file, refused):
    failures = []

    def ok(cond, what):
        print(("ok     " if cond else "FAILED ") + what, flush=True)
        if not cond:
            failures.append(what)

    with open(expected_file) as f:
        expected = sorted(line.strip() for line in f if line.strip() and line.strip() not in refused)
    got = sorted(str(m["To"]) for m in pj.messages(os.path.join(work, "outbox")))
    ok(got == expected, f"each of the {len(expected)} addresses mailed once, {refused} never ({got})")
    value = sr.send_value(home, letter)
    ok(value == "9", f"the letter is marked sent (Send={value})")
    return 1 if failures else 0


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode == "serve" and len(sys.argv) == 3:
        tp.capture_mailer = scripted_mailer
        return tp.serve(sys.argv[2])
    if mode == "check" and len(sys.argv) >= 6:
        return check(*sys.argv[2:6], sys.argv[6:])
    if mode == "log" and len(sys.argv) == 4:
        print(sr.send_log(sys.argv[2], sys.argv[3]))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
