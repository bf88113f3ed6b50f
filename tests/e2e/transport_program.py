"""Servers and checks for the send run by the real program (see transport_program.sh).

transport_program.py serve WORK
    Starts the FTP server (pyftpdlib, login folder WORK/ftp) and lighttpd
    running the uploaded start script as CGI from the same folder, with a
    capture mailer that writes one file per message into WORK/outbox. Writes
    WORK/servers.env (FTP_PORT, WEB_PORT, MAILER) once both listen and serves
    until SIGTERM, then stops both servers.
transport_program.py check WORK HOME LETTER EXPECTED_FILE SUBJECT
    Checks the outcome of the send: one mail per expected address with the
    subject SUBJECT and the page as its body, the letter's send log, sav/vexsend.ini and a clean script
    folder. Exit status 1 when a check failed.
"""
import os
import re
import signal
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import perl_cgi_job as pj  # noqa: E402

SOURCE = os.environ["QP_SOURCE_DIR"]
FTPD = os.path.join(SOURCE, "tests", "transport", "ftpd.py")
USER, PASSWORD = "tester", "secret pw"


def write(path, text, mode=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.encode("latin-1"))
    if mode:
        os.chmod(path, mode)


def capture_mailer(path, outbox):
    # One file per message, never two messages in one file.
    write(path, f"""#!/bin/sh
d='{outbox}'
n=$$
set -C
while ! : 2>/dev/null > "$d/msg.$n"; do n="$n.x"; done
exec cat >> "$d/msg.$n"
""", 0o755)


def serve(work):
    ftp_root = os.path.join(work, "ftp")
    os.makedirs(os.path.join(ftp_root, "cgi-bin"), exist_ok=True)
    outbox = os.path.join(work, "outbox")
    os.makedirs(outbox, exist_ok=True)
    mailer = os.path.join(work, "mailer.sh")
    capture_mailer(mailer, outbox)

    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(1))
    signal.signal(signal.SIGINT, lambda *_: stopping.append(1))

    ftpd = subprocess.Popen(["/usr/bin/python3", FTPD, ftp_root, USER, PASSWORD], stdout=subprocess.PIPE)
    write(os.path.join(work, "ftpd.pid"), str(ftpd.pid))
    web = None
    try:
        line = ftpd.stdout.readline().decode()
        if not line.startswith("PORT "):
            print("the FTP server did not start", file=sys.stderr)
            return 1
        ftp_port = int(line.split()[1])
        # lighttpd writes its own pid file (WORK/lighttpd.pid).
        web = pj.Server(work, ftp_root)
        with open(os.path.join(work, "servers.env.tmp"), "w") as f:
            f.write(f"FTP_PORT={ftp_port}\nWEB_PORT={web.port}\nMAILER={mailer}\n")
        os.rename(os.path.join(work, "servers.env.tmp"), os.path.join(work, "servers.env"))
        while not stopping and ftpd.poll() is None and web.proc.poll() is None:
            time.sleep(0.2)
        return 0
    finally:
        if web:
            web.stop()
        if ftpd.poll() is None:
            ftpd.terminate()
            ftpd.wait(10)


failures = []


def check(ok, what):
    print(("ok     " if ok else "FAILED ") + what, flush=True)
    if not ok:
        failures.append(what)


def body_of(message):
    part = message.get_body(preferencelist=("html", "plain")) or message
    return part.get_content()


def squeeze(text):
    # The page as a mail may differ from the file only in line ends.
    return text.replace("\r\n", "\n").strip()


def check_send(work, home, letter, expected_file, subject):
    with open(expected_file) as f:
        expected = sorted(line.strip() for line in f if line.strip())
    msgs = pj.messages(os.path.join(work, "outbox"))
    recipients = sorted(str(m["To"]) for m in msgs)
    check(recipients == expected,
          f"every expected address got exactly one mail ({len(msgs)} mails to {recipients})")

    subjects = sorted({str(m["Subject"]) for m in msgs})
    check(subjects == [subject], f"every mail has the subject {subject!r} ({subjects})")

    # The page the program built and uploaded for the letter.
    # It bears the job's own name.
    upl = os.path.join(home, "web", "upl")
    pages = [f for f in os.listdir(upl) if f.endswith(".html")] if os.path.isdir(upl) else []
    page_path = os.path.join(upl, pages[0]) if len(pages) == 1 else os.path.join(upl, "no single page")
    page = open(page_path, encoding="cp1252").read() if os.path.exists(page_path) else None
    check(page is not None, "the built page is in web/upl")
    bodies = [body_of(m) for m in msgs]
    check(bool(bodies) and page is not None and all(squeeze(b) == squeeze(page) for b in bodies),
          "every mail's body is the page")

    log_path = os.path.join(home, "ltrs", letter, "send.log")
    steps = []
    if os.path.exists(log_path):
        with open(log_path, "rb") as f:
            for line in f.read().decode("latin-1").splitlines():
                m = re.match(r"Status: (\d+) Date: ", line)
                if m:
                    steps.append(int(m.group(1)))
    check(steps == [1, 3, 5, 7, 9], f"the letter's send log shows steps 1, 3, 5, 7, 9 ({steps})")

    sav = os.path.join(home, "sav")
    ini = os.path.join(sav, "vexsend.ini")
    check(os.path.exists(ini) and pj.entries(ini).get("completed") == "1",
          "sav holds vexsend.ini with completed=1")
    # The server's copies of the batches: every address of each marked as mailed.
    marked = []
    packs = sorted(f for f in os.listdir(sav) if f.endswith(".pack")) if os.path.isdir(sav) else []
    for p in packs:
        marked += [(k, v) for k, v in pj.entries(os.path.join(sav, p)).items() if "@" in k]
    check(len(packs) >= 2 and sorted(k for k, _ in marked) == expected and all(v == "1" for _, v in marked),
          f"sav holds the {len(packs)} batches with every address marked as mailed")

    # The pictures of the page, byte for byte on the server.
    upl = os.path.join(home, "web", "upl")
    pictures = [f for f in os.listdir(upl) if f.lower().endswith((".gif", ".png", ".jpg"))] \
        if os.path.isdir(upl) else []
    same = [f for f in pictures
            if os.path.exists(os.path.join(work, "ftp", "news", letter, f))
            and open(os.path.join(work, "ftp", "news", letter, f), "rb").read()
            == open(os.path.join(upl, f), "rb").read()]
    check(bool(pictures) and same == pictures, f"the page's pictures are on the server unchanged ({pictures})")

    script = os.path.join(work, "ftp", "cgi-bin", "news")
    left = sorted(os.listdir(script)) if os.path.isdir(script) else []
    jobs = [f for f in left if f.endswith((".pm", ".pl", ".ini", ".pack", ".html")) or f == "packindex"]
    # The clean-up removes the job's lock file too, and with it the folder.
    check(not jobs and not os.path.isdir(script), f"the script folder is gone, job files and all ({left})")
    return 1 if failures else 0


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode == "serve" and len(sys.argv) == 3:
        return serve(sys.argv[2])
    if mode == "check" and len(sys.argv) == 7:
        return check_send(*sys.argv[2:7])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
