"""Faults during a send (see transport_faults.sh)."""
import collections
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import perl_cgi_job as pj  # noqa: E402
import transport_send as ts  # noqa: E402

ADDRESSES = 25


class Ftpd(ts.Ftpd):
    def __init__(self, root, pidfile, extra):
        self.proc = subprocess.Popen(["/usr/bin/python3", ts.FTPD, root, ts.USER, ts.PASSWORD, *extra],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        ts.write(pidfile, str(self.proc.pid))
        self.port = int(self.proc.stdout.readline().decode().split()[1])


def killing_mailer(path, outbox, marker, always):
    """Stores each message; at reader15 it kills the CGI request that started
    it: once, or (always) that request and every one after it."""
    if always:
        rule = f"if [ -e '{marker}' ] || grep -q 'reader15@' \"$d/msg.$n\"; then touch '{marker}'; kill -9 $PPID; fi"
    else:
        rule = (f"if [ ! -e '{marker}' ] && grep -q 'reader15@' \"$d/msg.$n\"; then "
                f"touch '{marker}'; kill -9 $PPID; fi")
    ts.write(path, f"""#!/bin/sh
d='{outbox}'
n=$$
set -C
while ! : 2>/dev/null > "$d/msg.$n"; do n="$n.x"; done
cat >> "$d/msg.$n"
{rule}
exit 0
""", 0o755)


def steps_of(home):
    with open(os.path.join(home, "ltrs", ts.LETTER, "send.log"), "rb") as f:
        return [int(l.split()[1]) for l in f.read().decode("latin-1").splitlines() if l.startswith("Status: ")]


def scenario(work, label, ftp_args=(), kill=None, web_gone=False, kills=0, confirmed=True):
    folder = os.path.join(work, label)
    os.makedirs(folder)
    home = ts.program_folder(folder)
    ftp_root = os.path.join(folder, "ftp")
    os.makedirs(os.path.join(ftp_root, "cgi-bin"))
    outbox = os.path.join(folder, "outbox")
    os.makedirs(outbox)
    mailer = os.path.join(folder, "mailer.sh")
    if kill:
        killing_mailer(mailer, outbox, os.path.join(folder, "killed"), kill == "always")
    else:
        ts.capture_mailer(mailer, outbox)
    ftpd = Ftpd(ftp_root, os.path.join(folder, "ftpd.pid"), list(ftp_args))
    web = pj.Server(folder, ftp_root)
    ts.write(os.path.join(folder, "web.pid"), str(web.proc.pid))
    port = pj.free_port() if web_gone else web.port
    try:
        keys = {"00": "127.0.0.1", "01": str(ftpd.port), "02": ts.USER, "03": "", "04": "/", "05": "news",
                "06": "cgi-bin", "07": "755", "08": f"http://127.0.0.1:{port}", "09": "#!/usr/bin/perl",
                "10": mailer, "11": "10", "12": "0", "13": "editor@example.com", "P": "1"}
        ts.write(os.path.join(home, "data", "kanet"), ts.kanet_text(keys))
        ts.driver(home, "makejob", ts.LETTER, str(ADDRESSES), "10")
        code, out = ts.driver(home, "send", "1", ts.PASSWORD, ts.LETTER, str(ADDRESSES))
        if confirmed:
            ts.check("STEP 9" in out, f"{label}: the send reached step 9")
            if "STEP 9" not in out:
                print(out)
        else:
            ts.check("STEP 7" in out and "MESSAGE 2230" in out,
                     f"{label}: unconfirmed: step 7 kept and the message shown")
            ts.check(os.path.exists(os.path.join(ftp_root, "cgi-bin", "news", "vexsend.ini")),
                     f"{label}: the job stays on the server")
            # The fault is gone: the resume completes the job.
            if kill:
                ts.capture_mailer(mailer, outbox)
            if web_gone:
                keys["08"] = f"http://127.0.0.1:{web.port}"
                ts.write(os.path.join(home, "data", "kanet"), ts.kanet_text(keys))
            code, out = ts.driver(home, "send", "2", ts.PASSWORD, ts.LETTER, str(ADDRESSES))
            ts.check("STEP 9" in out, f"{label}: the resume reached step 9")
        counts = collections.Counter(str(m["To"]) for m in pj.messages(outbox))
        wanted = [f"reader{i:02d}@example.com" for i in range(1, ADDRESSES + 1)]
        lost = [a for a in wanted if counts[a] == 0]
        twice = sum(max(0, c - 1) for c in counts.values())
        ts.check(not lost, f"{label}: nobody lost {lost}")
        ts.check(twice <= kills, f"{label}: at most {kills} duplicate(s) ({twice})")
        steps = steps_of(home)
        ts.check(steps[-1] == 9 and steps.count(9) == 1, f"{label}: step 9 once, at the end ({steps})")
    finally:
        web.stop()
        ftpd.stop()


def main():
    work = sys.argv[1]
    scenario(work, "ftp-drop-upload", ftp_args=["--drop", "STOR:4"])
    scenario(work, "ftp-drop-cleanup", ftp_args=["--drop", "RETR:2"])
    scenario(work, "ftp-reply-never-comes", ftp_args=["--silent", "MKD:2"])
    scenario(work, "cgi-killed-once", kill="once", kills=1)
    scenario(work, "cgi-killed-always", kill="always", kills=5, confirmed=False)
    scenario(work, "server-gone", web_gone=True, confirmed=False)
    if ts.failures:
        print(f"{len(ts.failures)} check(s) failed")
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
