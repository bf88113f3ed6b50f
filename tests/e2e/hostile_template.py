"""A received template and letter against the real send (see hostile_template.sh)."""
import os
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.request

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import perl_cgi_job as pj  # noqa: E402
import transport_send as ts  # noqa: E402

LETTER = "6B69C5"
MARKS = (b"OUTSIDE-PRIVATE-PNG", b"OUTSIDE-PRIVATE-TEXT", b"OUTSIDE-SECRET-JPG")
# Names anyone could guess for the job files on the web host.
GUESSES = ("vexsend.ini", "000001.pack", "000002.pack", "index.html", "packindex", "news.lck",
           "news.progress", "evil.pl", "owned.txt", "")
check = ts.check


def files_under(root):
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                with open(path, "rb") as f:
                    found[os.path.relpath(path, root)] = f.read()
    return found


def is_empty_index(body):
    return body.strip() == b"<!DOCTYPE html><html><head><title></title></head><body></body></html>"


class Prober(threading.Thread):
    """Asks the web server for the guessable job file names (and the script
    folder itself) again and again while the send runs."""

    def __init__(self, port, script_folder):
        super().__init__(daemon=True)
        self.port, self.script_folder = port, script_folder
        self.stop_flag = threading.Event()
        self.served = []      # (name, body) of every answer 200
        self.rounds_with_job = 0

    def run(self):
        while not self.stop_flag.is_set():
            job_there = os.path.isdir(self.script_folder) and any(
                n.endswith(".ini") for n in os.listdir(self.script_folder))
            for name in GUESSES:
                url = f"http://127.0.0.1:{self.port}/cgi-bin/news/{name}"
                try:
                    with urllib.request.urlopen(url, timeout=5) as r:
                        body = r.read()
                        # The program's own empty index page shows nothing.
                        if r.status == 200 and not (name in ("index.html", "") and is_empty_index(body)):
                            self.served.append((name, body))
                except (urllib.error.URLError, OSError):
                    pass
            if job_there:
                self.rounds_with_job += 1
            time.sleep(0.05)


def main():
    work = sys.argv[1]
    folder = os.path.join(work, "hostile")
    os.makedirs(folder)
    home = ts.program_folder(folder)
    ftp_root = os.path.join(folder, "ftp")
    os.makedirs(os.path.join(ftp_root, "cgi-bin"))
    ts.write(os.path.join(ftp_root, "victim.txt"), "VICTIM-UNCHANGED\n")
    outside = os.path.join(folder, "outside")
    ts.write(os.path.join(outside, "private.png"), MARKS[0])
    ts.write(os.path.join(outside, "private.txt"), MARKS[1])
    ts.write(os.path.join(outside, "secret.jpg"), MARKS[2])
    outbox = os.path.join(folder, "outbox")
    os.makedirs(outbox)
    mailer = os.path.join(folder, "mailer.sh")
    ts.capture_mailer(mailer, outbox)
    files_log = os.path.join(folder, "ftp-files.log")
    ftpd = subprocess.Popen(["/usr/bin/python3", ts.FTPD, ftp_root, ts.USER, ts.PASSWORD, "--log-files", files_log],
                            stdout=subprocess.PIPE)
    ts.write(os.path.join(folder, "ftpd.pid"), str(ftpd.pid))
    ftp_port = int(ftpd.stdout.readline().decode().split()[1])
    web = pj.Server(folder, ftp_root)
    env = {"XDG_CONFIG_HOME": os.path.join(folder, "config")}
    try:
        ts.write(os.path.join(home, "data", "kanet"), ts.kanet_text({
            "00": "127.0.0.1", "01": str(ftp_port), "02": ts.USER, "03": "", "04": "/", "05": "news",
            "06": "/cgi-bin/", "07": "755", "08": f"http://127.0.0.1:{web.port}/", "09": "#!/usr/bin/perl",
            "10": mailer, "11": "5", "12": "0", "13": "editor@example.com", "P": "1"}))

        # The letter's second picture is a link to a file outside: the
        # preparation stops with a message naming it, and nothing is sent.
        code, out = ts.driver(home, "hostile", LETTER, ts.PASSWORD, outside, "link", extra_env=env,
                              program=ts.SENDPREP)
        check(code == 0, f"refused: the driver ran (exit {code})")
        boxes = [line for line in out.splitlines() if line.startswith("BOX ")]
        check(any("tree.jpg" in b and "cannot be used" in b for b in boxes),
              f"refused: a message names the linked picture {boxes}")
        check("transfer windows=0" in out, "refused: no transfer window")
        check(not os.path.exists(files_log), "refused: nothing was uploaded")
        check(not os.listdir(outbox), "refused: nobody was mailed")
        upl = os.listdir(os.path.join(home, "web", "upl"))
        check(not [f for f in upl if f.endswith(".pack") or f == "packindex"],
              f"refused: no batch file left in the upload folder {upl}")
        if code != 0 or "transfer windows=0" not in out:
            print(out)

        # The letter's own picture: the send goes, to the register alone.
        prober = Prober(web.port, os.path.join(ftp_root, "cgi-bin", "news"))
        prober.start()
        code, out = ts.driver(home, "hostile", LETTER, ts.PASSWORD, outside, "file", extra_env=env,
                              program=ts.SENDPREP)
        prober.stop_flag.set()
        prober.join(30)
        check(code == 0 and "STEP 9" in out, f"send: the letter reached step 9 (exit {code})")
        if "STEP 9" not in out:
            print(out)
        msgs = pj.messages(outbox)
        recipients = sorted(str(m["To"]) for m in msgs)
        check(recipients == [f"reader{i:02d}@example.com" for i in range(1, 13)],
              f"send: exactly the register's twelve addresses, once each {recipients}")
        check(all("QUILLPOST-E2E-PAGE" in ts.body_of(m) and "not the letter" not in ts.body_of(m) for m in msgs),
              "send: every body is the letter's page")

        with open(files_log) as f:
            commands = [line.rstrip("\n").split(" ", 1) for line in f]
        stored = [arg for cmd, arg in commands if cmd == "STOR"]
        foreign = {"000001.pack", "000002.pack", "packindex", "evil.pl", "vexsend.ini",
                   "private.png", "private.gif"}
        check(not foreign & set(stored), f"send: none of the template's job-like files or links stored {sorted(foreign & set(stored))}")
        # index.html only as the program's own empty page (the prober sees its text).
        check(stored.count("index.html") == 1, "send: index.html stored once, the empty index page")
        check(stored.count("x.pl.png") == 1, "send: x.pl.png stored once, as a picture")
        # The start script gets the rights setting; what the web server must
        # read (folders the send made, pictures, the page) gets 755 or 644;
        # no other file gets any rights, least of all one named like x.pl.png.
        rights = [arg for cmd, arg in commands if cmd == "SITE"]
        def allowed(a):
            words = a.split(" ", 2)
            if len(words) != 3 or words[0].upper() != "CHMOD":
                return False
            mode, name = words[1], words[2]
            if name == "vexsend.pl":
                return True
            if mode == "755":
                return "." not in name
            if name == ".htaccess":
                return mode == "644"
            return mode == "644" and name.lower().endswith((".gif", ".jpg", ".jpeg", ".png", ".bmp", ".html"))
        check(any(a.endswith(" vexsend.pl") for a in rights) and all(allowed(a) for a in rights)
              and not any(a.endswith((".pl", ".pm", ".ini", ".pack")) and not a.endswith(" vexsend.pl")
                          for a in rights),
              f"send: the start script's rights went to it alone, the rest only to what the web server reads {rights}")
        pictures = sorted(os.listdir(os.path.join(ftp_root, "news", LETTER)))
        check(pictures == sorted(["back.gif", "logo & sun.gif", "sun.gif", "tree.jpg", "x.pl.png"]),
              f"send: the picture folder holds the pictures alone {pictures}")
        published = files_under(ftp_root)
        check(not [p for p, b in published.items() if any(m in b for m in MARKS)],
              "send: no outside file was published")
        check(published.get("victim.txt") == b"VICTIM-UNCHANGED\n", "send: a file beside the folders is untouched")
        check(not [p for p in published if os.path.basename(p) == "owned.txt"], "send: no script of the template ran")
        check(not os.path.exists(os.path.join(ftp_root, "cgi-bin", "news")),
              "send: the script folder is gone, lock file and all")
        check(prober.rounds_with_job > 0, f"send: the web server was asked while the job was there ({prober.rounds_with_job} rounds)")
        check(not prober.served, f"send: no guessable job name or listing was served {[n for n, _ in prober.served]}")
    finally:
        web.stop()
        ftpd.terminate()
        ftpd.wait(10)
    if ts.failures:
        print(f"{len(ts.failures)} check(s) failed")
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
