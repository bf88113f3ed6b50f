"""Send jobs through their whole life on real servers (see job_lifecycle.sh).

Two web hosts, each an FTP server (vsftpd with its default settings serving a
throw-away account as root, else the test's own pyftpdlib server) behind a
small proxy that notes every USER and PASS line, and Apache with
AllowOverride All running the scripts as that account. Two program folders
send to the same folder of host A. A seeded random sequence of steps runs:
send, resume and decline (each maybe killed at a random moment, sometimes
both folders at once), a wrong setting (the Perl line or the mailer) made and
mended, a move to the other host; then every folder is mended and its job
finished. After every step:

  served    no job file (settings, page, batches, progress, lock) is served
            over HTTP, the start script runs instead of being shown, and the
            rule file and the folder listing give nothing away;
  mailed    each job mailed each address at most once, plus one for each
            time the program was killed while the job ran; a finished job
            mailed everyone;
  state     each job is finished, resumable (its record names it, and the
            host keeps what the mailing needs), or ended with a report that
            says who was mailed; an ended job leaves no file on any host;
  logins    no USER or PASS line reaches a host other than the one its
            account belongs to.

job_lifecycle.py WORK [SEED...]
Seeds: the arguments, else QP_LIFECYCLE_SEEDS ("3,8,21" or "1-40"), else the
fixed set. QP_LIFECYCLE_STEPS sets the number of random steps (default 7).
A seed that breaks an invariant prints itself for replay.
"""
import collections
import os
import random
import re
import select
import shutil
import socket
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.request

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import transport_apache as ta  # noqa: E402
import perl_cgi_job as pj  # noqa: E402
import transport_send as ts  # noqa: E402
from server_programs import require_server, server_program  # noqa: E402

# The seeds CI runs (about a minute each): between them two folders sending
# at once, kills in every phase, a wrong Perl line and mailer, a decline, and
# a job resumed after its folder moved to the other host.
CI_SEEDS = (12, 13, 14)
STEPS = 7
ADDRESSES = 12
BATCH = 5
# Every timer and time-out of the program at this scale (the HTTP time-out
# becomes 15 s).
TIME_SCALE = "0.25"
# The longest a run of the program may take before it counts as hanging.
RUN_LIMIT = 240
WRONG_PERL = "#!/usr/bin/perl-not-installed"

# The files of a job on the host (named jobs, jobs without a name, and a
# file the scripts were replacing).
JOB_FILE = re.compile(r"\A(?:[a-z0-9]{16,64}(?:\.ini|\.html|\.lck|\.progress|-[0-9]{6}\.pack)"
                      r"|vexsend\.ini|[0-9]{6}\.pack|news\.lck|news\.progress)(?:\.tmp[0-9]+)?\Z")
# What the script folder holds for every job.
SHARED_FILES = ("vexsend.pl", ".htaccess", "index.html", "ZintelBasic.pm", "ZintelCookie.pm", "ZintelFile.pm",
                "ZintelForm.pm", "ZintelHtml.pm", "ZintelLock.pm", "ZintelRecycleBin.pm", "ZinMail.pm",
                "VexSend.pm")


def english(code):
    with open(os.path.join(ts.SOURCE, "data", "english.lng"), "rb") as f:
        for line in f.read().decode("cp1252").split("\r\n"):
            if line.startswith(f"{code}="):
                return line[len(code) + 1:]
    raise KeyError(code)


def last_message(out):
    """The last message box a run showed, in short."""
    said = [line[len("MESSAGE "):] for line in out.splitlines() if line.startswith("MESSAGE ")]
    return said[-1][:300] if said else ""


# ---------------------------------------------------------------- servers

class FtpLogProxy:
    """A TCP relay on 127.0.0.1 in front of an FTP server that notes the
    USER and PASS lines the program sends through it."""

    def __init__(self, upstream_port):
        self.upstream = upstream_port
        self.logins = []   # (command, argument) in arrival order
        self.unread = 0    # connections whose login went by unreadable (TLS)
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._listener = socket.socket()
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(16)
        self.port = self._listener.getsockname()[1]
        self._thread = threading.Thread(target=self._accept, daemon=True)
        self._thread.start()

    def stop(self):
        self._stop.set()
        self._listener.close()
        self._thread.join(10)

    def _accept(self):
        while not self._stop.is_set():
            try:
                ready, _, _ = select.select([self._listener], [], [], 0.2)
                if ready:
                    conn, _ = self._listener.accept()
                    threading.Thread(target=self._serve, args=(conn,), daemon=True).start()
            except OSError:
                return

    def _serve(self, conn):
        try:
            up = socket.create_connection(("127.0.0.1", self.upstream), timeout=30)
        except OSError:
            conn.close()
            return
        up.settimeout(None)
        state = {"tls": False}
        down = threading.Thread(target=self._pump_replies, args=(up, conn, state), daemon=True)
        down.start()
        pending = b""
        try:
            while True:
                chunk = conn.recv(65536)
                if not chunk:
                    break
                if not state["tls"]:
                    pending += chunk
                    while b"\n" in pending:
                        line, pending = pending.split(b"\n", 1)
                        self._note(line.rstrip(b"\r").decode("latin-1"))
                up.sendall(chunk)
        except OSError:
            pass
        for s in (up, conn):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        down.join(10)
        up.close()
        conn.close()

    def _pump_replies(self, up, conn, state):
        try:
            while True:
                chunk = up.recv(65536)
                if not chunk:
                    break
                # "234" accepts AUTH TLS: from then on the lines are not readable.
                if re.search(rb"(?m)^234[ -]", chunk) and not state["tls"]:
                    state["tls"] = True
                    with self._lock:
                        self.unread += 1
                conn.sendall(chunk)
        except OSError:
            pass
        try:
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def _note(self, line):
        word, _, argument = line.partition(" ")
        if word.upper() in ("USER", "PASS"):
            with self._lock:
                self.logins.append((word.upper(), argument))


class Account:
    """A throw-away local account whose home is `folder`/account (root only)."""

    def __init__(self, folder, user, password):
        self.user = user
        self.home = os.path.join(folder, "account")
        subprocess.run(["useradd", "-M", "-d", self.home, "-s", "/bin/sh", user], check=True)
        os.makedirs(os.path.join(self.home, "cgi-bin"))
        subprocess.run(["chown", "-R", f"{user}:", self.home], check=True)
        os.chmod(folder, 0o755)
        os.chmod(os.path.dirname(folder), 0o755)
        subprocess.run(["chpasswd"], input=f"{user}:{password}".encode(), check=True)

    def remove(self):
        # A session process may still be ending: the account goes once it has.
        deadline = time.time() + 10
        while subprocess.run(["userdel", self.user], capture_output=True).returncode == 8 \
                and time.time() < deadline:
            time.sleep(0.1)


def wait_for_port(port, proc):
    deadline = time.time() + 15
    while time.time() < deadline and proc.poll() is None:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"the FTP server on port {port} did not start")


class PureFtpd:
    """pure-ftpd with its defaults (TLS not switched on), serving a
    throw-away account, chrooted as hosts do. Its own user database knows
    only that account, so another host's account is refused here."""

    def __init__(self, folder, user, password):
        self.account = Account(folder, user, password)
        self.user, self.home = user, self.account.home
        self.port = pj.free_port()
        users, db = os.path.join(folder, "pureftpd.passwd"), os.path.join(folder, "pureftpd.pdb")
        subprocess.run(["pure-pw", "useradd", user, "-f", users, "-u", user, "-g", user, "-d", self.home],
                       input=f"{password}\n{password}\n".encode(), check=True, capture_output=True)
        subprocess.run(["pure-pw", "mkdb", db, "-f", users], check=True, capture_output=True)
        self.proc = subprocess.Popen([require_server("pure-ftpd"), "-S", f"127.0.0.1,{self.port}",
                                      "-l", f"puredb:{db}", "-E", "-H"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ts.write(os.path.join(folder, "pure-ftpd.pid"), str(self.proc.pid))
        wait_for_port(self.port, self.proc)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)
        self.account.remove()


class PyFtpd:
    """The test's own FTP server (pyftpdlib): as root it runs as a
    throw-away account, else as the user running the test."""

    def __init__(self, folder, user, password):
        self.account = Account(folder, user, password) if os.geteuid() == 0 else None
        self.home = self.account.home if self.account else os.path.join(folder, "account")
        os.makedirs(os.path.join(self.home, "cgi-bin"), exist_ok=True)
        self.user = user
        run_as = ["setpriv", f"--reuid={user}", f"--regid={user}", "--init-groups"] if self.account else []
        self.proc = subprocess.Popen([*run_as, "/usr/bin/python3", ts.FTPD, self.home, user, password],
                                     stdout=subprocess.PIPE)
        ts.write(os.path.join(folder, "ftpd.pid"), str(self.proc.pid))
        self.port = int(self.proc.stdout.readline().decode().split()[1])

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)
        if self.account:
            self.account.remove()


def ftp_server_kind():
    """QP_LIFECYCLE_FTPD (vsftpd, pure-ftpd or pyftpdlib), else vsftpd or
    pure-ftpd as root where installed, else pyftpdlib."""
    wanted = os.environ.get("QP_LIFECYCLE_FTPD", "")
    if wanted:
        return wanted
    if os.geteuid() == 0:
        for kind in ("vsftpd", "pure-ftpd"):
            if server_program(kind):
                return kind
    return "pyftpdlib"


class Host:
    """An FTP account and the Apache that runs its scripts, with a capture
    mailer whose outbox lies beside them."""

    def __init__(self, work, prefix, label, password):
        self.label = label
        self.password = password
        self.folder = os.path.join(work, prefix + "host-" + label)
        os.makedirs(self.folder)
        user = "qplc%s%d" % (label.lower(), os.getpid() % 100000)
        self.as_root = os.geteuid() == 0
        kind = ftp_server_kind()
        if kind == "vsftpd":
            # Every local account could log in: this host lets in only its own.
            allowed = os.path.join(self.folder, "vsftpd.users")
            ts.write(allowed, user + "\n")
            self.ftpd = ts.Vsftpd(self.folder, f"userlist_enable=YES\nuserlist_deny=NO\nuserlist_file={allowed}",
                                  user=user, password=password)
        elif kind == "pure-ftpd":
            self.ftpd = PureFtpd(self.folder, user, password)
        else:
            self.ftpd = PyFtpd(self.folder, user, password)
        self.user = self.ftpd.user
        self.root = self.ftpd.home
        self.proxy = FtpLogProxy(self.ftpd.port)
        self.outbox = os.path.join(self.folder, "outbox")
        os.makedirs(self.outbox)
        self.mailer = os.path.join(self.folder, "mailer.sh")
        ts.capture_mailer(self.mailer, self.outbox)
        if self.as_root:
            shutil.chown(self.outbox, self.user)
        self.web = ta.Apache(self.folder, self.root, "All", self.user if self.as_root else None)
        if not self.web.up:
            errors = self.web.errors()
            self.stop()
            raise RuntimeError(f"Apache of host {label} did not start:\n{errors}")

    @property
    def script_folder(self):
        return os.path.join(self.root, "cgi-bin", "news")

    def url(self):
        return f"http://127.0.0.1:{self.web.port}"

    def files(self):
        """Every file under the account's folder, as paths relative to it."""
        found = []
        for folder, _, names in os.walk(self.root):
            for name in names:
                found.append(os.path.relpath(os.path.join(folder, name), self.root))
        return sorted(found)

    def last_script_error(self):
        """The last line of Apache's error log about a script, in short."""
        # Not the refusals of this test's own fetches.
        lines = [line for line in self.web.errors().splitlines()
                 if ("cgi" in line or ".pl" in line) and "client denied" not in line]
        # The script's own words (AH01215) name the cause better than Apache's.
        own = [line for line in lines if "AH01215" in line and "BEGIN failed" not in line]
        return re.sub(r"^(\[[^]]*\] )+", "", (own or lines)[-1])[:240] if lines else ""

    def stop(self):
        self.web.stop()
        self.proxy.stop()
        self.ftpd.stop()


# ---------------------------------------------------------------- program folders and jobs

class Job:
    def __init__(self, folder, number):
        self.folder = folder
        self.label = f"{folder.label}-{number}"
        self.prefix = f"{folder.label[0]}{number}r"
        self.addresses = [f"{self.prefix}{i:02d}@example.com" for i in range(1, ADDRESSES + 1)]
        self.name = None
        self.host = None
        self.kills = 0
        self.state = "open"        # open, finished, ended, lost
        self.log_from = folder.log_size()
        self.report = None         # its lines of send.log once it has ended
        self.said = ""             # the last message a run of it showed
        self.ending = False        # its removal from the host has begun


class Folder:
    """A program folder (QUILLPOST_HOME) of the organisation."""

    def __init__(self, work, prefix, label, letter, host):
        self.label = label
        self.letter = letter
        self.home = ts.program_folder(os.path.join(work, prefix + "folder-" + label))
        self.host = host
        self.wrong = None          # None, "perl" or "mailer"
        self.jobs = []
        self.write_settings()

    def write_settings(self):
        h = self.host
        ts.write(os.path.join(self.home, "data", "kanet"), ts.kanet_text({
            "00": "127.0.0.1", "01": str(h.proxy.port), "02": h.user, "03": "", "04": "/", "05": "news",
            "06": "cgi-bin", "07": "755", "08": h.url(),
            "09": WRONG_PERL if self.wrong == "perl" else "#!/usr/bin/perl",
            "10": os.path.join(h.folder, "no-such-mailer") if self.wrong == "mailer" else h.mailer,
            "11": str(BATCH), "12": "0", "13": "editor@example.com", "P": "1"}))

    def record(self):
        """The job record of the upload folder (key -> value), or None."""
        path = os.path.join(self.home, "web", "upl", "sendjob.rec")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        return dict(line.split("=", 1) for line in text.replace("\r", "").split("\n") if "=" in line)

    def stored_step(self):
        path = os.path.join(self.home, "ltrs", self.letter, "indx.i")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            m = re.search(rb"\x05Send=(\d+)", f.read())
        return int(m.group(1)) if m else None

    def send_log(self):
        path = os.path.join(self.home, "ltrs", self.letter, "send.log")
        if not os.path.exists(path):
            return b""
        with open(path, "rb") as f:
            return f.read()

    def log_size(self):
        return len(self.send_log())

    def open_job(self):
        return next((j for j in self.jobs if j.state == "open"), None)


# ---------------------------------------------------------------- one seed

class Lifecycle:
    def __init__(self, work, seed, steps):
        self.seed = seed
        self.rng = random.Random(seed)
        self.steps = steps
        # Each host's and folder's own folder lies right in the work folder,
        # where the script's clean-up finds the servers' PID files.
        self.work = work
        self.prefix = f"s{seed}-"
        self.failures = []
        self.said = set()
        self.trail = []            # what was done, for the failure report
        self.hosts = []
        self.step = "set-up"

    # -------- the run of the program

    def run(self, folder, mode, opts):
        """The driver in `mode` for `folder`; killed (SIGKILL) `opts["delay"]`
        seconds after its `opts["kill"]`-th output line; `opts["no"]`: the
        questions answered No. Returns (output, killed, job name)."""
        kill_after, no = opts.get("kill"), opts.get("no", ())
        env = dict(os.environ, QUILLPOST_HOME=folder.home, QT_QPA_PLATFORM="offscreen",
                   QP_E2E_TIME_SCALE=TIME_SCALE, QP_E2E_NO=",".join(no))
        # Work on a job recorded on the other host asks that host's password:
        # the user types it there (and only there).
        rec = folder.record() or {}
        recorded = next((h for h in self.hosts if str(h.proxy.port) == rec.get("port")), None)
        env.pop("QP_E2E_OTHER_PASSWORD", None)
        if recorded is not None and recorded is not folder.host:
            env["QP_E2E_OTHER_PASSWORD"] = recorded.password
        proc = subprocess.Popen([ts.DRIVER, "send", str(mode), folder.host.password, folder.letter, str(ADDRESSES)],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        hung = threading.Timer(RUN_LIMIT, proc.kill)
        hung.start()
        lines, killed, name = [], False, None
        for raw in proc.stdout:
            line = raw.decode("latin-1").rstrip("\n")
            lines.append(line)
            if line.startswith("JOB "):
                name = line[4:].strip()
            if kill_after and len(lines) >= kill_after:
                time.sleep(opts.get("delay", 0.0))
                proc.kill()
                killed = True
                break
        proc.stdout.close()
        proc.wait()
        hung.cancel()
        # A run that had ended by itself before the kill was not killed.
        killed = killed and proc.returncode == -9
        if not killed and proc.returncode == -9:
            self.fail("hang", f"{folder.label}: the program did not end within {RUN_LIMIT} s")
        self.settle()
        return "\n".join(lines), killed, name

    def settle(self):
        """Waits (at most two minutes) until no start script and no mailer
        of this run runs any more: a request under way ends on the server."""
        end = time.monotonic() + 120
        while time.monotonic() < end:
            busy = False
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open(f"/proc/{entry}/cmdline", "rb") as f:
                        cmd = f.read()
                except OSError:
                    continue
                if (self.work + "/" + self.prefix).encode() in cmd and (b"vexsend.pl" in cmd or b"mailer.sh" in cmd):
                    busy = True
                    break
            if not busy:
                return
            time.sleep(0.1)
        self.fail("hang", "a start script or mailer still ran two minutes after the program ended")

    # -------- actions

    def send(self, folder, opts):
        job = Job(folder, len(folder.jobs) + 1)
        job.host = folder.host
        ts.driver(folder.home, "makejob", folder.letter, str(ADDRESSES), str(BATCH), job.prefix)
        out, killed, name = self.run(folder, 1, opts)
        if not name:
            # Killed before the job was made: nothing of it exists.
            return out, killed
        job.name = name
        folder.jobs.append(job)
        job.said = last_message(out)
        if killed:
            job.kills += 1
        return out, killed

    def resume(self, folder, mode, opts):
        job = folder.open_job()
        out, killed, name = self.run(folder, mode, opts)
        if job and killed and name:
            job.kills += 1
        if job and out:
            job.said = last_message(out) or job.said
            # The program began to remove it from the host (a decline, or Yes
            # to ending it where it started): what is left there is an ending
            # to finish, not a mailing to resume.
            job.ending = job.ending or english("2584") in out
        if job and name and name != job.name:
            self.fail("state", f"{folder.label}: the run took up job {name}, not the open job {job.name}")
        return out, killed

    def act(self, folder, action, opts):
        if action == "send":
            return self.send(folder, opts)
        if action == "resume":
            return self.resume(folder, 2, opts)
        if action == "decline":
            return self.resume(folder, 4, opts)
        if action in ("perl", "mailer"):
            folder.wrong = action
        elif action == "mend":
            folder.wrong = None
        elif action == "move":
            folder.host = self.hosts[1] if folder.host is self.hosts[0] else self.hosts[0]
        folder.write_settings()
        return "", False

    def choose(self, folder, moves_left):
        """A step for `folder` that fits its state, and how it runs: killed
        after which output line and how long after it, questions answered No."""
        options = []
        if folder.open_job():
            options += ["resume"] * 3 + ["decline"]
        else:
            options += ["send"] * 3
        options.append("mend" if folder.wrong else self.rng.choice(["perl", "mailer"]))
        if moves_left:
            options.append("move")
        action = self.rng.choice(options)
        opts = {}
        # A run prints about 28 lines (a decline about 10): the upload, the
        # mailing and the clean-up each get their share of the kill points.
        last_line = {"send": 28, "resume": 27, "decline": 10}.get(action)
        if last_line and self.rng.random() < 0.4:
            opts = {"kill": self.rng.randint(2, last_line), "delay": round(self.rng.random() * 0.3, 2)}
        job = folder.open_job()
        if action == "resume" and job and job.host is not folder.host and self.rng.random() < 0.3:
            # Where the job started on another host: No to ending it there.
            opts["no"] = ("2582",)
        return action, opts

    # -------- checks

    def fail(self, invariant, detail):
        """A broken invariant, said once: where it holds on into later steps
        it is not repeated."""
        if (invariant, detail) in self.said:
            return
        self.said.add((invariant, detail))
        what = f"seed {self.seed}, {self.step}: [{invariant}] {detail}"
        print("FAIL " + what, flush=True)
        self.failures.append(what)

    def check_served(self):
        """No job file served; the start script runs; no listing shows a job."""
        for host in self.hosts:
            served = collections.defaultdict(list)
            for rel in host.files():
                base = os.path.basename(rel)
                if rel.startswith("cgi-bin") and JOB_FILE.match(base):
                    status, _ = self.get(host, "/" + rel)
                    if status == 200:
                        served[re.match(r"[a-z0-9]+", base).group(0)].append(base)
            for job, files in sorted(served.items()):
                self.fail("served", f"host {host.label}: job {job}'s files are served to anyone (HTTP 200): "
                          f"{sorted(files)}")
            status, body = self.get(host, "/cgi-bin/news/vexsend.pl")
            if status == 200 and (b"VexSend" in body or b"use " in body):
                self.fail("served", f"host {host.label}: the start script's text is served")
            status, _ = self.get(host, "/cgi-bin/news/.htaccess")
            if status == 200:
                self.fail("served", f"host {host.label}: the rule file is served")
            status, body = self.get(host, "/cgi-bin/news/")
            text = body.decode("latin-1")
            names = {re.match(r"[a-z0-9]+", n).group(0) for n in self.script_files(host) if JOB_FILE.match(n)}
            shown = sorted(n for n in names if n in text)
            if status == 200 and shown:
                self.fail("served", f"host {host.label}: the folder listing shows jobs {shown}")

    def script_files(self, host):
        return sorted(os.listdir(host.script_folder)) if os.path.isdir(host.script_folder) else []

    def get(self, host, path):
        try:
            with urllib.request.urlopen(host.url() + path, timeout=30) as r:
                return r.status, r.read()
        except urllib.error.HTTPError as e:
            return e.code, e.read()
        except OSError as e:
            return 0, str(e).encode()

    def mails(self):
        """address -> number of mails, over every host's outbox."""
        counts = collections.Counter()
        for host in self.hosts:
            for name in os.listdir(host.outbox):
                with open(os.path.join(host.outbox, name), "rb") as f:
                    m = re.search(rb"(?im)^To:\s*(\S+@\S+?)\s*$", f.read())
                if m:
                    counts[m.group(1).decode("latin-1")] += 1
        return counts

    def check_mailed(self, counts):
        for folder in self.folders:
            for job in folder.jobs:
                twice = {a: counts[a] for a in job.addresses if counts[a] > 1}
                extra = sum(c - 1 for c in twice.values())
                if extra > job.kills or any(c > 1 + job.kills for c in twice.values()):
                    self.fail("mailed", f"job {job.label} ({job.name}): {extra} repeated mail(s) after "
                              f"{job.kills} kill(s): {twice}")
                if job.state == "finished":
                    missing = [a for a in job.addresses if counts[a] == 0]
                    if missing:
                        self.fail("mailed", f"job {job.label} ({job.name}) finished but never mailed {missing}")

    def job_files(self, host, job):
        return [os.path.basename(r) for r in host.files()
                if os.path.basename(r).startswith(job.name) and JOB_FILE.match(os.path.basename(r))]

    def check_state(self, counts):
        for folder in self.folders:
            rec = folder.record()
            for job in folder.jobs:
                if job.state != "open":
                    continue
                if rec and rec.get("files") == job.name:
                    self.check_resumable(folder, job, rec)
                    continue
                if rec:
                    job.state = "lost"
                    left = {h.label: self.job_files(h, job) for h in self.hosts if self.job_files(h, job)}
                    self.fail("state", f"job {job.label} ({job.name}): the record now names job {rec.get('files')}; "
                              f"nothing can resume or end it (its files on hosts: {left or 'none'})")
                    continue
                self.check_ended(folder, job, counts)

    def check_resumable(self, folder, job, rec):
        """The record names the job: where the host must hold its settings
        (uploaded, mailing not confirmed), it does."""
        host = next((h for h in self.hosts if str(h.proxy.port) == rec.get("port")), None)
        if host is None:
            self.fail("state", f"job {job.label}: its record names no host of this test ({rec.get('port')})")
            return
        step = folder.stored_step()
        ini = os.path.join(host.script_folder, job.name + ".ini")
        if rec.get("confirmed") != "1" and not job.ending and step in (5, 6, 7) and not os.path.exists(ini):
            self.fail("state", f"job {job.label} ({job.name}): recorded as uploaded (step {step}) but host "
                      f"{host.label} no longer holds its settings file: it cannot be resumed")

    def check_ended(self, folder, job, counts):
        """No record: the job finished or was ended, with its report, and
        nothing of it stays on a host."""
        log = folder.send_log()[job.log_from:].decode("latin-1")
        # The count line ("Mailed: 3 of 12 E-mail addresses, [failed: 0, ]not
        # mailed: 9" or "Mailed: unknown ..."), not the lines of an ended
        # job's addresses ("Mailed: <address>").
        job.report = [line for line in log.splitlines()
                      if line.startswith("Mailed:") and "@" not in line.split(",")[0]]
        mailed = [a for a in job.addresses if counts[a] > 0]
        if not job.report and folder.stored_step() == 9 and len(mailed) == ADDRESSES:
            # Killed between storing step 9 and writing the counts: the
            # letter says sent, and everyone has it.
            job.state = "finished"
        elif not job.report and english("2660") in log and not mailed:
            # The host did not run the start script: the job stopped before
            # any file of its own went up, and said that nobody was mailed.
            job.state = "ended"
        elif not job.report:
            job.state = "lost"
            self.fail("state", f"job {job.label} ({job.name}): no record and no report in send.log "
                      f"({len(mailed)} of {ADDRESSES} were mailed)")
        else:
            m = re.match(r"Mailed: (\d+) of (\d+) E-mail addresses, (?:failed: \d+, )?not mailed: (\d+)",
                         job.report[-1])
            if not m:
                self.fail("report", f"job {job.label} ({job.name}) ended without saying who was mailed: "
                          f"'{job.report[-1]}' ({len(mailed)} of {ADDRESSES} were mailed)")
            else:
                said = int(m.group(1))
                if not said <= len(mailed) <= said + job.kills:
                    self.fail("report", f"job {job.label} ({job.name}): send.log says {said} mailed, the "
                              f"outbox holds mail for {len(mailed)} addresses")
            job.state = "finished" if len(mailed) == ADDRESSES and m and int(m.group(3)) == 0 else "ended"
        for host in self.hosts:
            left = self.job_files(host, job)
            if left:
                self.fail("state", f"job {job.label} ({job.name}) has ended, but host {host.label} still "
                          f"holds {left}")

    def check_logins(self):
        for host in self.hosts:
            for word, argument in host.proxy.logins:
                if word == "USER" and argument != host.user:
                    self.fail("logins", f"USER {argument} reached host {host.label}, whose account is {host.user}")
                elif word == "PASS" and argument != host.password:
                    owner = next((h.label for h in self.hosts if h.password == argument), "no host")
                    self.fail("logins", f"the password of {owner} reached host {host.label} in a PASS line")
            if host.proxy.unread:
                self.fail("logins", f"host {host.label}: {host.proxy.unread} login(s) went by unread (TLS)")
            host.proxy.logins.clear()
            host.proxy.unread = 0

    def check_all(self):
        counts = self.mails()
        self.check_state(counts)
        self.check_mailed(counts)
        self.check_served()
        self.check_logins()

    def check_nothing_left(self):
        for folder in self.folders:
            for job in folder.jobs:
                if job.state == "open":
                    rec = folder.record() or {}
                    host = next((h for h in self.hosts if str(h.proxy.port) == rec.get("port")), None)
                    web = host.last_script_error() if host else ""
                    self.fail("state", f"job {job.label} ({job.name}) is still open after the finish; "
                              f"the program's last word: {job.said or 'none'}"
                              + (f"; host {host.label}'s web server last said: {web}" if web else ""))
        for host in self.hosts:
            left = self.script_files(host)
            jobs = [n for n in left if JOB_FILE.match(n)]
            if jobs:
                self.fail("state", f"host {host.label}: job files left after every job ended: {jobs}")
            elif left:
                self.fail("state", f"host {host.label}: no job is left, but the script folder keeps {left}")

    # -------- the sequence

    def start(self):
        for label in ("A", "B"):
            self.hosts.append(Host(self.work, self.prefix, label, f"pw of host {label}"))
        self.folders = [Folder(self.work, self.prefix, "one", "6B69C5", self.hosts[0]),
                        Folder(self.work, self.prefix, "two", "6B69C6", self.hosts[0])]

    def stop(self):
        for host in self.hosts:
            host.stop()

    def do(self, plan):
        """Runs the actions of `plan` ((folder, action, kill) ...) at once."""
        parts = [f"{f.label} {a}" + (f" (killed after line {o['kill']})" if o.get("kill") else "")
                 + (" (No to 2582)" if o.get("no") else "") for f, a, o in plan]
        self.step = "step %d: %s" % (len(self.trail) + 1, " + ".join(parts))
        self.trail.append(self.step)
        print(self.step, flush=True)
        results = {}
        threads = [threading.Thread(target=lambda f=f, a=a, o=o: results.update({f.label: self.act(f, a, o)}))
                   for f, a, o in plan]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for f, a, o in plan:
            out, killed = results.get(f.label, ("", False))
            if out:
                tail = [l for l in out.splitlines() if l.startswith(("MESSAGE", "STEP", "REQUESTS", "JOB"))]
                print(f"  {f.label} {a}{' (killed)' if killed else ''}, {len(out.splitlines())} lines: "
                      + " / ".join(tail)[:600], flush=True)
        self.check_all()

    def run_sequence(self):
        try:
            self.start()
            moves = 2
            for _ in range(self.steps):
                folders = self.folders if self.rng.random() < 0.3 else [self.rng.choice(self.folders)]
                plan = []
                for f in folders:
                    action, opts = self.choose(f, moves)
                    moves -= action == "move"
                    plan.append((f, action, opts))
                self.do(plan)
            # The finish: every setting mended, every open job resumed until done.
            for f in self.folders:
                if f.wrong:
                    self.do([(f, "mend", {})])
            for _ in range(3):
                open_folders = [f for f in self.folders if f.open_job()]
                if not open_folders:
                    break
                for f in open_folders:
                    self.do([(f, "resume", {})])
            self.step = "finish"
            self.check_nothing_left()
            counts = self.mails()
            print("jobs: " + ", ".join(
                f"{j.label} {j.state} ({sum(1 for a in j.addresses if counts[a])} of {ADDRESSES} mailed, "
                f"{sum(counts[a] for a in j.addresses)} mails, {j.kills} kill(s))"
                for f in self.folders for j in f.jobs), flush=True)
        finally:
            self.stop()
        return self.failures


def seeds_wanted(argv):
    text = ",".join(argv) or os.environ.get("QP_LIFECYCLE_SEEDS", "")
    if not text.strip():
        return list(CI_SEEDS)
    seeds = []
    for part in text.replace(" ", ",").split(","):
        if "-" in part:
            a, b = part.split("-", 1)
            seeds += range(int(a), int(b) + 1)
        elif part:
            seeds.append(int(part))
    return seeds


def main():
    work = sys.argv[1]
    if not shutil.which("apache2") or not os.path.exists(os.path.join(ta.MODULES, "mod_cgi.so")):
        print("skip: needs apache2 (scripts/install-deps.sh --test)")
        sys.exit(77)
    kind = ftp_server_kind()
    if kind not in ("vsftpd", "pure-ftpd", "pyftpdlib") or (kind != "pyftpdlib" and not server_program(kind)):
        print(f"skip: needs {kind}")
        sys.exit(77)
    print(f"FTP servers: {kind}", flush=True)
    steps = int(os.environ.get("QP_LIFECYCLE_STEPS", STEPS))
    failed = {}
    for seed in seeds_wanted(sys.argv[2:]):
        print(f"=== seed {seed}", flush=True)
        life = Lifecycle(work, seed, steps)
        problems = life.run_sequence()
        if problems:
            failed[seed] = (problems, life.trail)
    for seed, (problems, trail) in failed.items():
        print(f"\nseed {seed} broke {len(problems)} check(s); its steps:")
        for line in trail:
            print("  " + line)
        print(f"replay: QP_LIFECYCLE_SEEDS={seed} bash tests/e2e/job_lifecycle.sh")
    if failed:
        print(f"failing seeds: {','.join(str(s) for s in failed)}")
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
