"""Servers and checks for the resume journey run by the real program (see send_resume.sh).

send_resume.py serve WORK
    As transport_program.py serve: pyftpdlib and lighttpd on 127.0.0.1 over
    WORK/ftp, a capture mailer at MAILER that takes every message.
send_resume.py mailed WORK EXPECTED_FILE TIMES
    Each expected address got exactly TIMES messages (0: nobody was mailed).
send_resume.py host WORK STATE [KEPT_JOB]
    The script folder WORK/ftp/cgi-bin/news: STATE "job" a job's files are
    there; "clean" no file of any job is there (the folder may be gone);
    "kept" only the files of the job KEPT_JOB are there, with the deny rule
    and the index page beside them.
send_resume.py plant WORK NAME
    Puts the files of another job named NAME (settings and one batch file
    with an address) and the index page into the script folder.
send_resume.py sav HOME KEY VALUE
    sav/vexsend.ini (the server's copy of the last job's settings) holds KEY=VALUE.
send_resume.py log HOME LETTER TEXT_CODE...
    The letter's send log holds the texts of the given codes of the
    language file (the part before a %1 placeholder).
"""
import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import perl_cgi_job as pj  # noqa: E402
import transport_program as tp  # noqa: E402

JOB_FILE = re.compile(r"\A(?:[a-z0-9]{16,64}(?:\.ini|\.html|\.lck|\.progress|-[0-9]{6}\.pack)"
                      r"|vexsend\.ini|[0-9]{6}\.pack|news\.lck|news\.progress)(?:\.tmp[0-9]+)?\Z")


def ok(cond, what, failures):
    print(("ok     " if cond else "FAILED ") + what, flush=True)
    if not cond:
        failures.append(what)


def script_folder(work):
    return os.path.join(work, "ftp", "cgi-bin", "news")


def listing(work):
    folder = script_folder(work)
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def mailed(work, expected_file, times):
    failures = []
    with open(expected_file) as f:
        expected = [line.strip() for line in f if line.strip()]
    got = [str(m["To"]) for m in pj.messages(os.path.join(work, "outbox"))]
    counts = {a: got.count(a) for a in expected}
    ok(all(c == int(times) for c in counts.values()) and len(got) == int(times) * len(expected),
       f"each address mailed {times} time(s) ({counts}, {len(got)} messages)", failures)
    return failures


def host(work, state, kept=None):
    failures = []
    names = listing(work)
    jobs = [n for n in names if JOB_FILE.match(n)]
    if state == "job":
        ok(any(n.endswith(".ini") for n in jobs), f"the job is on the server ({names})", failures)
    elif state == "clean":
        ok(not jobs, f"no file of any job is left on the server ({names})", failures)
    elif state == "kept":
        ok(jobs and all(n.startswith(kept) for n in jobs),
           f"only the other job's files are left ({names})", failures)
        ok(".htaccess" in names and "index.html" in names,
           f"the other job's files keep their protection ({names})", failures)
    return failures


def plant(work, name):
    folder = script_folder(work)
    os.makedirs(folder, exist_ok=True)
    tp.write(os.path.join(folder, name + ".ini"), "[newsletter]\r\nsend_id=1\r\n1=" + name + "-000001.pack\r\n")
    tp.write(os.path.join(folder, name + "-000001.pack"), "[pack]\r\n1=someone@example.org\r\n")
    tp.write(os.path.join(folder, "index.html"), "")
    return []


def sav(home, key, value):
    failures = []
    path = os.path.join(home, "sav", "vexsend.ini")
    text = open(path, "rb").read().decode("latin-1") if os.path.exists(path) else ""
    values = re.findall(r"^" + re.escape(key) + r"=(.*?)\r?$", text, re.M)
    ok(values == [value], f"the server's copy of the job settings holds {key}={value} ({values})", failures)
    return failures


def lang_text(home, code):
    text = open(os.path.join(home, "data", "english.lng"), "rb").read().decode("cp1252")
    m = re.search(r"\[Str\].*?^" + code + r"=(.*?)\r?$", text, re.S | re.M)
    return m.group(1).split("%1")[0].strip() if m else None


def log(home, letter, codes):
    failures = []
    path = os.path.join(home, "ltrs", letter, "send.log")
    text = open(path, "rb").read().decode("cp1252") if os.path.exists(path) else ""
    for code in codes:
        want = lang_text(home, code)
        ok(want is not None and want in text, f"the send log says: {want}", failures)
    return failures


def main():
    args = sys.argv[1:]
    mode = args[0] if args else ""
    if mode == "serve" and len(args) == 2:
        return tp.serve(args[1])
    handlers = {
        "mailed": (4, lambda: mailed(*args[1:4])),
        "host": (None, lambda: host(*args[1:])),
        "plant": (3, lambda: plant(*args[1:3])),
        "sav": (4, lambda: sav(*args[1:4])),
        "log": (None, lambda: log(args[1], args[2], args[3:])),
    }
    if mode in handlers and (handlers[mode][0] is None or len(args) == handlers[mode][0]):
        return 1 if handlers[mode][1]() else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
