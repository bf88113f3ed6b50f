"""Servers and checks for the send report run by the real program (see send_report.sh).

send_report.py serve WORK
    As transport_program.py serve, but the capture mailer refuses the address
    REFUSED every time: it keeps no message for it and exits 67.
send_report.py mend WORK PATH
    Puts that capture mailer at PATH (the host is mended).
send_report.py check WORK HOME LETTER EXPECTED_FILE SENT
    Checks the outbox against the expected addresses (one mail each, none for
    REFUSED; EXPECTED_FILE "-": no mail at all), the letter's index (Send is 9 when SENT is 1, anything else when
    it is 0) and, when SENT is 1, that the send log's last job ends with
    "Mailed: 5 of 6" and the refused address with its reason.
send_report.py log HOME LETTER
    Prints the letter's send log.
"""
import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import perl_cgi_job as pj  # noqa: E402
import transport_program as tp  # noqa: E402

REFUSED = "refused@example.net"


def refusing_mailer(path, outbox):
    # One file per message; the refused address gets none and exit status 67.
    tp.write(path, f"""#!/bin/sh
d='{outbox}'
n=$$
set -C
while ! : 2>/dev/null > "$d/msg.$n"; do n="$n.x"; done
cat >> "$d/msg.$n"
if grep -q '^To: {REFUSED}$' "$d/msg.$n"; then rm -f "$d/msg.$n"; exit 67; fi
exit 0
""", 0o755)


def send_value(home, letter):
    with open(os.path.join(home, "ltrs", letter, "indx.i"), "rb") as f:
        m = re.search(rb"\x05Send=([^\x05\r\n]*)", f.read())
    return m.group(1).decode() if m else ""


def send_log(home, letter):
    path = os.path.join(home, "ltrs", letter, "send.log")
    return open(path, "rb").read().decode("latin-1") if os.path.exists(path) else ""


def check(work, home, letter, expected_file, sent):
    failures = []

    def ok(cond, what):
        print(("ok     " if cond else "FAILED ") + what, flush=True)
        if not cond:
            failures.append(what)

    expected = []
    if expected_file != "-":
        with open(expected_file) as f:
            expected = sorted(line.strip() for line in f if line.strip() and line.strip() != REFUSED)
    got = sorted(str(m["To"]) for m in pj.messages(os.path.join(work, "outbox")))
    ok(got == expected, f"each of the {len(expected)} addresses mailed once, {REFUSED} never ({got})")
    value = send_value(home, letter)
    if sent == "1":
        ok(value == "9", f"the letter is marked sent (Send={value})")
        log = send_log(home, letter)
        last_job = log.split("_" * 39)[-1]
        # An ended send counts its failures too.
        ok(re.search(r"Mailed: 5 of 6 E-mail addresses, (?:failed: 0, )?not mailed: 1\r?\n", last_job) is not None,
           "the send log's last job shows 5 of 6 mailed")
        ok(f"Not mailed: {REFUSED} - mailer exit status 67" in last_job,
           "the send log names the refused address with its reason")
    else:
        ok(value != "9", f"the letter is not marked sent (Send={value})")
    return 1 if failures else 0


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode == "serve" and len(sys.argv) == 3:
        tp.capture_mailer = refusing_mailer
        return tp.serve(sys.argv[2])
    if mode == "mend" and len(sys.argv) == 4:
        refusing_mailer(sys.argv[3], os.path.join(sys.argv[2], "outbox"))
        return 0
    if mode == "check" and len(sys.argv) == 7:
        return check(*sys.argv[2:7])
    if mode == "log" and len(sys.argv) == 4:
        print(send_log(sys.argv[2], sys.argv[3]))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
