"""Faults during a send (see transport_faults.sh)."""
import collections
import concurrent.futures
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
    def __init__(self, root, pidfile, extra, log):
        self.log = log
        self.proc = subprocess.Popen(["/usr/bin/python3", ts.FTPD, root, ts.USER, ts.PASSWORD, "--log", log,
                                      *extra], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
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


def ftp_fault_checks(label, log_path, ftp_args, phase):
    """The faults asked of the FTP server happened, in the phase meant: an
    upload fault before the last upload of the run, a clean-up fault after it."""
    with open(log_path) as f:
        log = f.read().splitlines()
    last_upload = max((i for i, line in enumerate(log) if line.startswith("STOR ")), default=-1)
    for option, rule in zip(ftp_args[::2], ftp_args[1::2]):
        command, count = rule.rsplit(":", 1)
        mark = {"--drop": "DROPPED", "--silent": "SILENT"}[option]
        line = f"{mark} {command.upper()} {count}"
        ts.check(line in log, f"{label}: the server made its fault ({line})")
        if line in log and phase:
            before = log.index(line) < last_upload
            ts.check(before == (phase == "upload"), f"{label}: the fault came during the {phase}")


def cleanup_checks(label, home, ftp_root, wanted):
    """The clean-up ended its job: the copies in sav are whole, nothing of
    the job is left in the script folder."""
    sav = os.path.join(home, "sav")
    ini = os.path.join(sav, "vexsend.ini")
    ts.check(os.path.exists(ini) and pj.entries(ini).get("completed") == "1",
             f"{label}: sav holds vexsend.ini with completed=1")
    marked = []
    for name in sorted(f for f in os.listdir(sav) if f.endswith(".pack")):
        marked += [k for k, v in pj.entries(os.path.join(sav, name)).items() if "@" in k and v == "1"]
    ts.check(sorted(marked) == wanted, f"{label}: the batch copies in sav mark each address once ({len(marked)})")
    script = os.path.join(ftp_root, "cgi-bin", "news")
    left = sorted(os.listdir(script)) if os.path.isdir(script) else []
    bad = [f for f in left if f.endswith((".pm", ".pl", ".ini", ".pack", ".html"))]
    ts.check(not bad, f"{label}: no job file or module left in the script folder {bad}")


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


# How a send ends that does not reach step 9 by itself: the step the letter
# keeps and the message shown.
UNCONFIRMED = (7, "MESSAGE 2230")
# The start script cannot be asked once what it runs on is up: nothing of the
# job's own goes up; a resume uploads it.
UNASKED = (1, "MESSAGE 2670")
LOGIN_FAILED = "MESSAGE Unable to log in."


def scenario(work, label, ftp_args=(), phase=None, kill=None, web_gone=False, proxy=None, scale=None,
             duplicates=0, stop=None):
    """`stop`: None when the send reaches step 9 by itself, else (step, message)
    of the send that stopped; a resume then completes the job."""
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
    ftp_log = os.path.join(folder, "ftp.log")
    ftpd = Ftpd(ftp_root, os.path.join(folder, "ftpd.pid"), list(ftp_args), ftp_log)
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
        if stop is None:
            ts.check("STEP 9" in out, f"{label}: the send reached step 9")
            if "STEP 9" not in out:
                print(out)
        else:
            step, message = stop
            ts.check(f"STEP {step}" in out and message in out,
                     f"{label}: stopped: step {step} kept and the message shown")
            if f"STEP {step}" not in out or message not in out:
                print(out)
            if step >= 7:
                script = os.path.join(ftp_root, "cgi-bin", "news")
                # The job's settings file bears the job's own name.
                ts.check(os.path.isdir(script) and any(f.endswith(".ini") for f in os.listdir(script)),
                         f"{label}: the job stays on the server")
            else:
                ts.check(requests == 0 and not pj.messages(outbox),
                         f"{label}: stopped before the mailing: no request, nothing mailed")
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
        cleanup_checks(label, home, ftp_root, wanted)
        if ftp_args:
            ftp_fault_checks(label, ftp_log, list(ftp_args), phase)
    finally:
        if gate:
            gate.stop()
        web.stop()
        ftpd.stop()


def two_jobs(work, label, end_first):
    """Two program folders send to one script folder on lighttpd: the first
    job's requests are killed until it gives up (it stays on the host), the
    second is sent and finished meanwhile, then the first is resumed or
    ended (`end_first`, a declined resume). Neither reads or ends the other:
    the second mails everyone once, the first everyone at most one repeat
    per kill (or, ended, says who was mailed), and nothing is left after both."""
    folder = os.path.join(work, label)
    os.makedirs(folder)
    ftp_root = os.path.join(folder, "ftp")
    os.makedirs(os.path.join(ftp_root, "cgi-bin"))
    ftpd = Ftpd(ftp_root, os.path.join(folder, "ftpd.pid"), [], os.path.join(folder, "ftp.log"))
    web = pj.Server(folder, ftp_root)
    ts.write(os.path.join(folder, "web.pid"), str(web.proc.pid))
    jobs = []
    try:
        for name in ("first", "second"):
            sub = os.path.join(folder, name)
            os.makedirs(sub)
            home = ts.program_folder(sub)
            outbox = os.path.join(sub, "outbox")
            os.makedirs(outbox)
            mailer = os.path.join(sub, "mailer.sh")
            if name == "first":
                killing_mailer(mailer, outbox, os.path.join(sub, "killed"), True)
            else:
                ts.capture_mailer(mailer, outbox)
            keys = {"00": "127.0.0.1", "01": str(ftpd.port), "02": ts.USER, "03": "", "04": "/", "05": "news",
                    "06": "cgi-bin", "07": "755", "08": f"http://127.0.0.1:{web.port}", "09": "#!/usr/bin/perl",
                    "10": mailer, "11": "10", "12": "0", "13": "editor@example.com", "P": "1"}
            ts.write(os.path.join(home, "data", "kanet"), ts.kanet_text(keys))
            ts.driver(home, "makejob", ts.LETTER, str(ADDRESSES), "10")
            jobs.append((home, outbox, mailer))
        (home_a, outbox_a, mailer_a), (home_b, outbox_b, _) = jobs
        wanted = [f"reader{i:02d}@example.com" for i in range(1, ADDRESSES + 1)]
        _, out = ts.driver(home_a, "send", "1", ts.PASSWORD, ts.LETTER, str(ADDRESSES))
        ts.check("STEP 7" in out and "MESSAGE 2230" in out, f"{label}: the first job stopped, kept on the host")
        _, out = ts.driver(home_b, "send", "1", ts.PASSWORD, ts.LETTER, str(ADDRESSES))
        ts.check("STEP 9" in out, f"{label}: the second job reached step 9")
        counts_b = collections.Counter(str(m["To"]) for m in pj.messages(outbox_b))
        ts.check(sorted(counts_b) == wanted and set(counts_b.values()) == {1},
                 f"{label}: the second job mailed each of its addresses once")
        script = os.path.join(ftp_root, "cgi-bin", "news")
        left = sorted(os.listdir(script)) if os.path.isdir(script) else []
        ts.check(all(n in left for n in ("vexsend.pl", "VexSend.pm", "ZinMail.pm")) and
                 any(n.endswith(".ini") for n in left),
                 f"{label}: the first job and what it runs on are still there {left}")
        mailed_before = collections.Counter(str(m["To"]) for m in pj.messages(outbox_a))
        if end_first:
            _, out = ts.driver(home_a, "send", "4", ts.PASSWORD, ts.LETTER, str(ADDRESSES))
            with open(os.path.join(home_a, "ltrs", ts.LETTER, "send.log"), "rb") as f:
                log = f.read().decode("latin-1")
            # Who the mailer took while its request was killed (the address
            # in flight) the server could not record: it counts as not mailed.
            listed = sorted(a for a in wanted if f"Mailed: {a}\n" in log or f"Mailed: {a}\r\n" in log)
            in_flight = sorted(set(mailed_before) - set(listed))
            ts.check(set(listed) <= set(mailed_before) and len(in_flight) <= 1,
                     f"{label}: the ended job's send.log lists who was mailed ({len(listed)}, in flight {in_flight})")
            ts.check(all(f"Not mailed: {a}" in log for a in wanted if a not in listed),
                     f"{label}: and who was not")
            statuses = open(os.path.join(home_a, "sav", "addresses.txt"), encoding="latin-1").read()
            ts.check(all(f"{a}=1" in statuses for a in listed) and
                     all(f"{a}=not mailed" in statuses for a in wanted if a not in listed),
                     f"{label}: sav/addresses.txt has every status")
        else:
            ts.capture_mailer(mailer_a, outbox_a)
            _, out = ts.driver(home_a, "send", "2", ts.PASSWORD, ts.LETTER, str(ADDRESSES))
            ts.check("STEP 9" in out, f"{label}: the resumed first job reached step 9")
            counts_a = collections.Counter(str(m["To"]) for m in pj.messages(outbox_a))
            lost = [a for a in wanted if counts_a[a] == 0]
            twice = sum(max(0, c - 1) for c in counts_a.values())
            ts.check(not lost and twice <= 5, f"{label}: the first job lost nobody, {twice} repeat(s) (at most 5 kills)")
        left = sorted(os.listdir(script)) if os.path.isdir(script) else []
        ts.check(not left, f"{label}: nothing is left after both {left}")
    finally:
        web.stop()
        ftpd.stop()


def ftp_drop(rule, phase, **outcome):
    return dict(ftp_args=["--drop", rule], phase=phase, **outcome)


# The FTP link drops (the server closes the control connection as the
# command arrives) at each kind of step of the upload and the clean-up. The
# counts follow the commands of an undisturbed send (see ftpd.py --log):
#   upload:   USER PASS; PWD (login folder); CWD cgi-bin; MKD for the picture
#             folders and the script folder (MKD 3); per file TYPE PASV STOR:
#             2 pictures (STOR 1, 2); LIST; what every job shares: the
#             deny-rule file (STOR 3) and the empty index (STOR 4), each with
#             SITE CHMOD, the start script (STOR 5) with SITE CHMOD, the 9
#             modules (STOR 6-14); then, once the start script answered, the
#             5 job files (STOR 15-19)
#   clean-up: USER PASS on a new connection; LIST; RETR into sav of the
#             settings and batch files, then DELE of the job
#             files (DELE 1-5) and the lock (6); LIST; DELE of what every job
#             shared, none being left (7-18), CWD and RMD of the script folder
# The program's probes of the start script (requests without a job code)
# pass the proxy unplanned: its plan is for the mailing's requests.
# A drop at the login ends the send with the login message (the login is
# tried twice at once, the second time on the closed link).
CASES = {
    "ftp-drop-login": ftp_drop("PASS:1", "upload", stop=(3, LOGIN_FAILED)),
    "ftp-drop-pwd": ftp_drop("PWD:1", "upload"),
    "ftp-drop-cwd": ftp_drop("CWD:1", "upload"),
    "ftp-drop-mkd": ftp_drop("MKD:3", "upload"),
    "ftp-drop-first-upload": ftp_drop("STOR:1", "upload"),
    "ftp-drop-upload": ftp_drop("STOR:5", "upload"),
    "ftp-drop-chmod": ftp_drop("SITE:1", "upload"),
    "ftp-drop-list": ftp_drop("LIST:1", "upload"),
    "ftp-drop-type": ftp_drop("TYPE:12", "upload"),
    "ftp-drop-module": ftp_drop("STOR:12", "upload"),
    "ftp-drop-cleanup-login": ftp_drop("PASS:2", "clean-up", stop=(7, LOGIN_FAILED)),
    "ftp-drop-first-copy": ftp_drop("RETR:1", "clean-up"),
    "ftp-drop-cleanup": ftp_drop("RETR:2", "clean-up"),
    "ftp-drop-pasv": ftp_drop("PASV:21", "clean-up"),
    "ftp-drop-dele": ftp_drop("DELE:1", "clean-up"),
    "ftp-drop-dele-module": ftp_drop("DELE:10", "clean-up"),
    "ftp-drop-rmd": ftp_drop("RMD:1", "clean-up"),
    "ftp-reply-never-comes": dict(ftp_args=["--silent", "MKD:2"], phase="upload"),
    "cgi-killed-once": dict(kill="once", duplicates=1),
    "cgi-killed-always": dict(kill="always", duplicates=5, stop=UNCONFIRMED),
    "server-gone": dict(web_gone=True, stop=UNASKED),
    "http-500-once": dict(proxy="500 once"),
    "http-500-always": dict(proxy="500 always", stop=UNCONFIRMED),
    # The HTTP time-out is a minute of program time: here the program's
    # timers run four times faster.
    "http-timeout-after-work": dict(proxy="hold", scale=0.25, duplicates=1),
    "http-timeout-no-answer": dict(proxy="stall", scale=0.25),
}


# Two jobs in one script folder: whether the first is ended (declined) or resumed.
TWO_JOBS = {"two-jobs-first-resumed": False, "two-jobs-first-ended": True}


# Cases that run at a time, each in a process of its own (most of a send is
# waiting: the program's pauses, the reconnects, the HTTP time-outs).
PARALLEL = 3


def run_case(work, label):
    try:
        r = subprocess.run([sys.executable, os.path.abspath(__file__), work, label], capture_output=True,
                           timeout=540)
        return r.returncode, r.stdout.decode("latin-1") + r.stderr.decode("latin-1")
    except subprocess.TimeoutExpired as e:
        return -1, (e.stdout or b"").decode("latin-1") + f"FAIL {label}: the case did not end within 540 s\n"


def main():
    """transport_faults.py WORK [CASE ...]: the named cases, or all."""
    work = sys.argv[1]
    labels = sys.argv[2:] or list(CASES) + list(TWO_JOBS)
    if len(labels) == 1:
        if labels[0] in TWO_JOBS:
            two_jobs(work, labels[0], TWO_JOBS[labels[0]])
        else:
            scenario(work, labels[0], **CASES[labels[0]])
        if ts.failures:
            print(f"{len(ts.failures)} check(s) failed")
            sys.exit(1)
        return
    failed = []
    with concurrent.futures.ThreadPoolExecutor(PARALLEL) as pool:
        for label, (code, out) in zip(labels, pool.map(lambda label: run_case(work, label), labels)):
            print(out, end="", flush=True)
            if code != 0:
                failed.append(label)
    if failed:
        print(f"failed cases: {' '.join(failed)}")
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
