"""Faults during a send (see transport_faults.sh)."""
import collections
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import perl_cgi_job as pj  # noqa: E402
import transport_proxy as tp  # noqa: E402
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


def requests_of(out):
    return sum(int(l.split()[1]) for l in out.splitlines() if l.startswith("REQUESTS "))


def status_word_of(answer):
    """The status word of a raw HTTP answer of the web server."""
    head, _, body = answer.decode("latin-1").partition("\r\n\r\n")
    return pj.status_word(body) if head.startswith("HTTP/1.") else None


def proxy_checks(label, log, plan):
    """What the proxy saw of the first send: the planned faults, the rest forwarded."""
    modes = [r.mode for r in log]
    if plan == "500 always":
        ts.check(modes == ["500"] * 5 and not any(r.forwarded for r in log),
                 f"{label}: five requests in a row answered 500, none forwarded ({modes})")
        return
    fault = {"500 once": "500", "hold": "hold", "stall": "stall"}[plan]
    ts.check(modes[:1] == [fault] and all(m == "pass" for m in modes[1:]) and len(modes) >= 2,
             f"{label}: the first request met the fault, the program posted again ({modes})")
    first = log[0]
    if fault == "hold":
        # The server did the batch and answered; the program only saw a time-out.
        word = status_word_of(first.answer) or ""
        ts.check(first.forwarded and word.startswith("NOK 400"),
                 f"{label}: the held request reached the server, which mailed a batch ({word!r})")
    if fault in ("hold", "stall"):
        ts.check(first.given_up, f"{label}: the program gave up waiting and closed the connection")
    if fault == "stall":
        ts.check(not first.forwarded, f"{label}: the stalled request never reached the server")
    ts.check(all(r.forwarded and status_word_of(r.answer) for r in log[1:]),
             f"{label}: every later request reached the server and got a status word")


def scenario(work, label, ftp_args=(), kill=None, web_gone=False, proxy=None, scale=None, duplicates=0,
             confirmed=True):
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
    plans = {None: ((), "pass"), "500 once": (["500"], "pass"), "500 always": ((), "500"),
             "hold": (["hold"], "pass"), "stall": (["stall"], "pass")}
    gate = tp.Proxy(web.port, *plans[proxy]) if proxy else None
    if gate:
        port = gate.port
    env = {"QP_E2E_TIME_SCALE": str(scale)} if scale else None
    try:
        keys = {"00": "127.0.0.1", "01": str(ftpd.port), "02": ts.USER, "03": "", "04": "/", "05": "news",
                "06": "cgi-bin", "07": "755", "08": f"http://127.0.0.1:{port}", "09": "#!/usr/bin/perl",
                "10": mailer, "11": "10", "12": "0", "13": "editor@example.com", "P": "1"}
        ts.write(os.path.join(home, "data", "kanet"), ts.kanet_text(keys))
        ts.driver(home, "makejob", ts.LETTER, str(ADDRESSES), "10")
        code, out = ts.driver(home, "send", "1", ts.PASSWORD, ts.LETTER, str(ADDRESSES), extra_env=env)
        requests = requests_of(out)
        if gate:
            proxy_checks(label, list(gate.log), proxy)
            if proxy == "500 always":
                ts.check("Internal Server Error" in out.split("MESSAGE 2230", 1)[-1],
                         f"{label}: the message holds the last answer")
                ts.check(not pj.messages(outbox), f"{label}: nothing mailed before the resume")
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
            if gate:
                gate.set_plan((), "pass")
            code, out = ts.driver(home, "send", "2", ts.PASSWORD, ts.LETTER, str(ADDRESSES), extra_env=env)
            requests += requests_of(out)
            ts.check("STEP 9" in out, f"{label}: the resume reached step 9")
        if gate:
            ts.check(len(gate.log) == requests,
                     f"{label}: each request of the program went through the proxy ({len(gate.log)}/{requests})")
        counts = collections.Counter(str(m["To"]) for m in pj.messages(outbox))
        wanted = [f"reader{i:02d}@example.com" for i in range(1, ADDRESSES + 1)]
        lost = [a for a in wanted if counts[a] == 0]
        twice = sum(max(0, c - 1) for c in counts.values())
        ts.check(not lost, f"{label}: nobody lost {lost}")
        ts.check(twice <= duplicates, f"{label}: at most {duplicates} duplicate(s) ({twice})")
        steps = steps_of(home)
        ts.check(steps[-1] == 9 and steps.count(9) == 1, f"{label}: step 9 once, at the end ({steps})")
    finally:
        if gate:
            gate.stop()
        web.stop()
        ftpd.stop()


CASES = {
    "ftp-drop-upload": dict(ftp_args=["--drop", "STOR:4"]),
    "ftp-drop-cleanup": dict(ftp_args=["--drop", "RETR:2"]),
    "ftp-reply-never-comes": dict(ftp_args=["--silent", "MKD:2"]),
    "cgi-killed-once": dict(kill="once", duplicates=1),
    "cgi-killed-always": dict(kill="always", duplicates=5, confirmed=False),
    "server-gone": dict(web_gone=True, confirmed=False),
    "http-500-once": dict(proxy="500 once"),
    "http-500-always": dict(proxy="500 always", confirmed=False),
    # The HTTP time-out is a minute of program time: here the program's
    # timers run four times faster.
    "http-timeout-after-work": dict(proxy="hold", scale=0.25, duplicates=1),
    "http-timeout-no-answer": dict(proxy="stall", scale=0.25),
}


def main():
    """transport_faults.py WORK [CASE ...]: the named cases, or all."""
    work = sys.argv[1]
    for label in sys.argv[2:] or CASES:
        scenario(work, label, **CASES[label])
    if ts.failures:
        print(f"{len(ts.failures)} check(s) failed")
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
