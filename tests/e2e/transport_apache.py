"""Sends through Apache 2.4 as shared hosts run it (see transport_apache.sh).

The FTP server stores uploads private to the FTP account (umask 077) and
demands TLS; Apache runs the scripts by `AddHandler cgi-script .pl` and
`Options +ExecCGI` as that same account (as suexec would run them), with
folder listings on, in three set-ups of what `.htaccess` may do. In each:
everyone mailed once, the pictures served, and someone who does not know
the job's random name finds no job file, no job name in a listing and no
start-script text, during the mailing and after it; where the host honours
the deny rule, not even by the exact name. A fourth Apache serves `.pl`
files as text: the send stops before the mailing and removes the job. A
wrong Perl line: the rule stays, no job file goes up or is ever served, and
the send after mending the line mails everyone once. Two program folders
send to one script folder, one ending while the other mails.

transport_apache.py WORK
"""
import os
import re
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
import perl_cgi_job as pj  # noqa: E402
import transport_hosts as th  # noqa: E402
import transport_send as ts  # noqa: E402

LETTER = ts.LETTER
ADDRESSES = 25
check = ts.check
MODULES = "/usr/lib/apache2/modules"

# label: (AllowOverride, whether the host honours the deny rule, send.log names its removal)
SETUPS = {
    "override-all": ("All", True, False),
    "override-fileinfo-options": ("FileInfo Options", False, True),
    "override-none": ("None", False, False),
}


class Apache:
    """apache2 in the foreground from a configuration of its own on
    127.0.0.1, running as `user` when the test runs as root."""

    def __init__(self, folder, root, override, user=None, cgi=True, extra=""):
        self.dir = os.path.join(folder, "apache")
        os.makedirs(self.dir)
        self.port = pj.free_port()
        self.conf = os.path.join(self.dir, "httpd.conf")
        modules = ["mpm_prefork", "authz_core", "authz_host", "access_compat", "mime", "dir", "autoindex",
                   "alias", "cgi"]
        loads = "".join(f"LoadModule {m}_module {MODULES}/mod_{m}.so\n" for m in modules)
        account = ""
        if user:
            group = subprocess.run(["id", "-gn", user], capture_output=True, text=True).stdout.strip()
            account = f"User {user}\nGroup {group}\n"
        ts.write(self.conf, f"""ServerRoot "{self.dir}"
ServerName 127.0.0.1
Listen 127.0.0.1:{self.port}
PidFile "{self.dir}/httpd.pid"
ErrorLog "{self.dir}/error.log"
LogLevel warn
DefaultRuntimeDir "{self.dir}"
{loads}{account}StartServers 2
TypesConfig /etc/mime.types
DocumentRoot "{root}"
DirectoryIndex index.html
AccessFileName .htaccess
<Directory />
    AllowOverride None
    Require all denied
</Directory>
<Directory "{root}">
    Options Indexes{" ExecCGI" if cgi else ""}
    AllowOverride {override}
    Require all granted
    {"AddHandler cgi-script .pl" if cgi else ""}
</Directory>
<FilesMatch "^\\.ht">
    Require all denied
</FilesMatch>
{extra}
""")
        # A session of its own: at its end Apache signals its whole process group.
        self.proc = subprocess.Popen(["apache2", "-f", self.conf, "-DFOREGROUND"], stdout=subprocess.DEVNULL,
                                     start_new_session=True)
        ts.write(os.path.join(folder, "apache.pid"), str(self.proc.pid))
        deadline = time.time() + 15
        self.up = False
        while time.time() < deadline and self.proc.poll() is None:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                self.up = True
                break
            except OSError:
                time.sleep(0.05)

    def get(self, path):
        """Status and body of a GET, as a stranger's browser gets them."""
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{self.port}{path}", timeout=20) as r:
                return r.status, r.read()
        except urllib.error.HTTPError as e:
            return e.code, e.read()

    def errors(self):
        path = os.path.join(self.dir, "error.log")
        return open(path, encoding="latin-1").read() if os.path.exists(path) else ""

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)


class UserFtpd:
    """Without root: the test's own FTP server (pyftpdlib) in its place,
    TLS only, storing uploads with umask 077."""

    def __init__(self, folder):
        self.user = None
        self.home = os.path.join(folder, "account")
        os.makedirs(os.path.join(self.home, "cgi-bin"))
        cert, key, _ = th.self_signed(os.path.join(folder, "certs"))
        pem = os.path.join(folder, "certs", "both.pem")
        with open(pem, "w") as out:
            out.write(open(cert).read() + open(key).read())
        self.proc = subprocess.Popen(["/usr/bin/python3", ts.FTPD, self.home, ts.USER, ts.PASSWORD, "--tls", pem],
                                     stdout=subprocess.PIPE, preexec_fn=lambda: os.umask(0o077))
        ts.write(os.path.join(folder, "ftpd.pid"), str(self.proc.pid))
        self.port = int(self.proc.stdout.readline().decode().split()[1])
        self.login = ts.USER

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


def root_ftpd(folder):
    cert, key, _ = th.self_signed(os.path.join(folder, "certs"))
    ftpd = ts.Vsftpd(folder, f"""ssl_enable=YES
rsa_cert_file={cert}
rsa_private_key_file={key}
force_local_logins_ssl=YES
force_local_data_ssl=YES
require_ssl_reuse=YES
ssl_ciphers=HIGH
local_umask=077""")
    ftpd.login = ftpd.user
    return ftpd


def holding_mailer(path, outbox):
    """Stores each message; the first waits (at most 50 s) until the test has
    looked at the host from outside, so that look falls inside the mailing."""
    ts.write(path, f"""#!/bin/sh
d='{outbox}'
n=$$
set -C
while ! : 2>/dev/null > "$d/msg.$n"; do n="$n.x"; done
cat >> "$d/msg.$n"
if mkdir "$d/first" 2>/dev/null; then
  i=0
  while [ ! -e "$d/looked" ] && [ $i -lt 500 ]; do sleep 0.1; i=$((i+1)); done
fi
exit 0
""", 0o755)


def stranger_checks(label, web, script_dir, honours_rule, when):
    """What someone who does not know the job's name can fetch."""
    names = sorted(os.listdir(script_dir)) if os.path.isdir(script_dir) else []
    job = sorted({m.group(1) for n in names for m in [re.match(r"([a-z0-9]{20})[.-]", n)] if m})
    for path in ("/cgi-bin/news/", "/cgi-bin/news", "/cgi-bin/", "/"):
        status, body = web.get(path)
        text = body.decode("latin-1")
        leaked = [j for j in job if j in text] + [w for w in ("vexsend", ".ini", ".pack", ".pm") if w in text]
        check(not leaked, f"{label}: {when}: GET {path} (HTTP {status}) shows no job name or job file {leaked}")
    status, body = web.get("/cgi-bin/news/vexsend.pl")
    check(b"VexSend->new" not in body and not any(j.encode() in body for j in job),
          f"{label}: {when}: the start script runs, its text is not served (HTTP {status})")
    status, _ = web.get("/cgi-bin/news/.htaccess")
    check(status != 200, f"{label}: {when}: the rule file is not served (HTTP {status})")
    if honours_rule:
        for name in names:
            if name == "vexsend.pl":
                continue
            status, _ = web.get("/cgi-bin/news/" + name)
            check(status == 403, f"{label}: {when}: {name} refused even by its exact name (HTTP {status})")
    return job, names


def pictures_served(label, web, home, when):
    for pic in ("sun.gif", "tree.jpg"):
        status, body = web.get(f"/news/{LETTER}/{pic}")
        with open(os.path.join(home, "web", "upl", pic), "rb") as f:
            local = f.read()
        check(status == 200 and body == local, f"{label}: {when}: {pic} served (HTTP {status}, same bytes {body == local})")


def apache_send(work, label, override, honours_rule, rule_removed):
    folder, home, outbox, mailer = th.setup(work, label)
    holding_mailer(mailer, outbox)
    as_root = os.geteuid() == 0
    ftpd = root_ftpd(folder) if as_root else UserFtpd(folder)
    web = None
    try:
        if as_root:
            shutil.chown(outbox, ftpd.user)
        web = Apache(folder, ftpd.home, override, ftpd.user if as_root else None)
        check(web.up, f"{label}: Apache started")
        if not web.up:
            print(web.errors())
            return
        th.kanet(home, "127.0.0.1", ftpd.port, ftpd.login, f"http://127.0.0.1:{web.port}", mailer, True)
        ts.driver(home, "makejob", LETTER, str(ADDRESSES), "10")
        result = {}
        sender = threading.Thread(target=lambda: result.update(
            out=ts.driver(home, "send", "1", ts.PASSWORD, LETTER, str(ADDRESSES))[1]))
        sender.start()
        # During the mailing: the first mail waits until this look is done.
        deadline = time.time() + 240
        while time.time() < deadline and sender.is_alive() and not os.path.isdir(os.path.join(outbox, "first")):
            time.sleep(0.05)
        during = os.path.isdir(os.path.join(outbox, "first"))
        check(during, f"{label}: the mailing began")
        script_dir = os.path.join(ftpd.home, "cgi-bin", "news")
        if during:
            job, names = stranger_checks(label, web, script_dir, honours_rule, "during the mailing")
            check(len(job) == 1, f"{label}: the job's files bear one random name ({job})")
            check("index.html" in names, f"{label}: the script folder holds the empty index page")
            rule = os.path.join(script_dir, ".htaccess")
            if rule_removed:
                check(not os.path.exists(rule), f"{label}: the rule file the host does not allow was removed")
            else:
                check(os.path.exists(rule) and os.stat(rule).st_mode & 0o777 == 0o644,
                      f"{label}: the rule file is there with rights 644")
            pictures_served(label, web, home, "during the mailing")
        ts.write(os.path.join(outbox, "looked"), "")
        sender.join(300)
        out = result.get("out", "")
        if "STEP 9" not in out:
            print(out)
            print(web.errors())
        for name in ("first", "looked"):
            path = os.path.join(outbox, name)
            if os.path.isdir(path):
                os.rmdir(path)
            elif os.path.exists(path):
                os.remove(path)
        ts.check_send(label, home, ftpd.home, outbox, ADDRESSES, out)
        stranger_checks(label, web, script_dir, honours_rule, "after the send")
        pictures_served(label, web, home, "after the send")
        with open(os.path.join(home, "ltrs", LETTER, "send.log"), "rb") as f:
            send_log = f.read().decode("latin-1")
        noted = ".htaccess" in send_log and "HTTP 500" in send_log
        check(noted == rule_removed,
              f"{label}: send.log {'names the removed rule file with the status' if rule_removed else 'notes no removed rule file'}")
    finally:
        if web:
            web.stop()
        ftpd.stop()


def script_as_file(work):
    """A host that serves .pl files instead of running them: the send stops
    before anyone is mailed, says what to set up, and the job's files leave
    the host at once."""
    label = "pl-served-as-file"
    folder, home, outbox, mailer = th.setup(work, label)
    ts.capture_mailer(mailer, outbox)
    as_root = os.geteuid() == 0
    ftpd = root_ftpd(folder) if as_root else UserFtpd(folder)
    web = None
    try:
        web = Apache(folder, ftpd.home, "All", ftpd.user if as_root else None, cgi=False)
        check(web.up, f"{label}: Apache started")
        if not web.up:
            return
        th.kanet(home, "127.0.0.1", ftpd.port, ftpd.login, f"http://127.0.0.1:{web.port}", mailer, True)
        ts.driver(home, "makejob", LETTER, str(ADDRESSES), "10")
        code, out = ts.driver(home, "send", "1", ts.PASSWORD, LETTER, str(ADDRESSES))
        check("MESSAGE 2541" in out and "STEP 9" not in out, f"{label}: the send stopped, naming the set-up to mend")
        check("REQUESTS 0" in out and not os.listdir(outbox), f"{label}: no mailing request, nobody mailed")
        script_dir = os.path.join(ftpd.home, "cgi-bin", "news")
        left = sorted(os.listdir(script_dir)) if os.path.isdir(script_dir) else []
        check(not left, f"{label}: no file of the job is left on the host {left}")
        status, body = web.get("/cgi-bin/news/vexsend.pl")
        check(status == 404 and b"VexSend" not in body, f"{label}: the start script's text is gone (HTTP {status})")
        check(not os.path.exists(os.path.join(home, "web", "upl", "sendjob.rec")),
              f"{label}: nothing is left to resume")
    finally:
        if web:
            web.stop()
        ftpd.stop()


def set_key(home, key, value):
    path = os.path.join(home, "data", "kanet")
    with open(path, encoding="latin-1") as f:
        text = f.read()
    text = re.sub(rf"(?m)^{key}=.*$", f"{key}={value}", text)
    ts.write(path, text)


class Stranger(threading.Thread):
    """Someone who lists the script folder on the host (as its owner may)
    and asks the web server for each file by its exact name, again and
    again while a send runs: a job file served is a leak."""

    def __init__(self, web, script_dir):
        super().__init__(daemon=True)
        self.web, self.script_dir = web, script_dir
        self.leaks, self.looks = set(), 0
        self.done = threading.Event()

    def run(self):
        while not self.done.is_set():
            names = sorted(os.listdir(self.script_dir)) if os.path.isdir(self.script_dir) else []
            for name in names:
                if re.match(r"[a-z0-9]{20}[.-]", name):
                    status, _ = self.web.get("/cgi-bin/news/" + name)
                    self.looks += 1
                    if status == 200:
                        self.leaks.add(name)
            time.sleep(0.05)

    def stop(self):
        self.done.set()
        self.join(30)


def wrong_perl_line(work):
    """A wrong Perl line on a host that allows .htaccess whole: Apache gives
    HTTP 500 with the rule and without it, so the rule is back at once,
    nothing of the job's own goes up, and the message names Apache's answer.
    No job file is ever readable over HTTP; the send after mending the line
    mails everyone once."""
    label = "wrong-perl-line"
    folder, home, outbox, mailer = th.setup(work, label)
    as_root = os.geteuid() == 0
    ftpd = root_ftpd(folder) if as_root else UserFtpd(folder)
    web = None
    stranger = None
    try:
        if as_root:
            shutil.chown(outbox, ftpd.user)
        web = Apache(folder, ftpd.home, "All", ftpd.user if as_root else None)
        check(web.up, f"{label}: Apache started")
        if not web.up:
            return
        th.kanet(home, "127.0.0.1", ftpd.port, ftpd.login, f"http://127.0.0.1:{web.port}", mailer, True)
        set_key(home, "09", "#!/usr/bin/perk")
        ts.driver(home, "makejob", LETTER, str(ADDRESSES), "10")
        script_dir = os.path.join(ftpd.home, "cgi-bin", "news")
        stranger = Stranger(web, script_dir)
        stranger.start()
        code, out = ts.driver(home, "send", "1", ts.PASSWORD, LETTER, str(ADDRESSES))
        check("MESSAGE 2660" in out and "STEP 9" not in out, f"{label}: the send stopped before the mailing")
        check("500 Internal Server Error" in out, f"{label}: the message gives Apache's answer")
        check("REQUESTS 0" in out and not os.listdir(outbox), f"{label}: no mailing request, nobody mailed")
        left = sorted(os.listdir(script_dir)) if os.path.isdir(script_dir) else []
        check(not [n for n in left if re.match(r"[a-z0-9]{20}[.-]", n)],
              f"{label}: no file of the job's own went up {left}")
        check(not left, f"{label}: what went up for the job left the host {left}")
        with open(os.path.join(home, "ltrs", LETTER, "send.log"), "rb") as f:
            first_log = f.read().decode("latin-1")
        check("HTTP/1.1 500" in first_log and "put back" in first_log,
              f"{label}: send.log names the answer and the rule put back")
        check(not os.path.exists(os.path.join(home, "web", "upl", "sendjob.rec")),
              f"{label}: nothing is left to resume")
        os.rename(os.path.join(home, "ltrs", LETTER, "send.log"), os.path.join(folder, "first-send.log"))

        set_key(home, "09", "#!/usr/bin/perl")
        ts.driver(home, "makejob", LETTER, str(ADDRESSES), "10")
        code, out = ts.driver(home, "send", "1", ts.PASSWORD, LETTER, str(ADDRESSES))
        if "STEP 9" not in out:
            print(out)
            print(web.errors())
        stranger.stop()
        check(stranger.looks > 0, f"{label}: the job's files were asked for by name ({stranger.looks} times)")
        check(not stranger.leaks, f"{label}: no job file was ever served {sorted(stranger.leaks)}")
        ts.check_send(label, home, ftpd.home, outbox, ADDRESSES, out)
        stranger_checks(label, web, script_dir, True, "after the mended send")
    finally:
        if stranger:
            stranger.stop()
        if web:
            web.stop()
        ftpd.stop()


def waiting_mailer(path, outbox, until):
    """Stores each message; the first waits (at most 150 s) until `until` exists."""
    ts.write(path, f"""#!/bin/sh
d='{outbox}'
n=$$
set -C
while ! : 2>/dev/null > "$d/msg.$n"; do n="$n.x"; done
cat >> "$d/msg.$n"
if mkdir "$d/first" 2>/dev/null; then
  i=0
  while [ ! -e '{until}' ] && [ $i -lt 1500 ]; do sleep 0.1; i=$((i+1)); done
fi
exit 0
""", 0o755)


def two_jobs_one_folder(work):
    """Two program folders send to one script folder: the second is sent
    and finished, its clean-up done, while the first's request is mailing;
    the first then goes on to its end. Everyone of each mailed once, the
    shared start script and modules there for the first job until its end,
    and nothing left after both."""
    label = "two-jobs-one-folder"
    folder, home_a, outbox_a, mailer_a = th.setup(work, label)
    _, home_b, outbox_b, mailer_b = th.setup(work, label + "-second")
    release = os.path.join(folder, "release")
    waiting_mailer(mailer_a, outbox_a, release)
    as_root = os.geteuid() == 0
    ftpd = root_ftpd(folder) if as_root else UserFtpd(folder)
    web = None
    try:
        if as_root:
            shutil.chown(outbox_a, ftpd.user)
            shutil.chown(outbox_b, ftpd.user)
        web = Apache(folder, ftpd.home, "All", ftpd.user if as_root else None)
        check(web.up, f"{label}: Apache started")
        if not web.up:
            return
        for home, mailer in ((home_a, mailer_a), (home_b, mailer_b)):
            th.kanet(home, "127.0.0.1", ftpd.port, ftpd.login, f"http://127.0.0.1:{web.port}", mailer, True)
            ts.driver(home, "makejob", LETTER, str(ADDRESSES), "10")
        result = {}
        first = threading.Thread(target=lambda: result.update(
            a=ts.driver(home_a, "send", "1", ts.PASSWORD, LETTER, str(ADDRESSES))[1]))
        first.start()
        deadline = time.time() + 240
        while time.time() < deadline and first.is_alive() and not os.path.isdir(os.path.join(outbox_a, "first")):
            time.sleep(0.05)
        check(os.path.isdir(os.path.join(outbox_a, "first")), f"{label}: the first job's mailing began")
        _, out_b = ts.driver(home_b, "send", "1", ts.PASSWORD, LETTER, str(ADDRESSES))
        script_dir = os.path.join(ftpd.home, "cgi-bin", "news")
        left = sorted(os.listdir(script_dir)) if os.path.isdir(script_dir) else []
        shared = ["vexsend.pl", "VexSend.pm", "ZintelBasic.pm", ".htaccess", "index.html"]
        check(all(n in left for n in shared), f"{label}: the second job's end keeps what the first runs on {left}")
        jobs = sorted({n[:20] for n in left if re.match(r"[a-z0-9]{20}[.-]", n)})
        check(len(jobs) == 1, f"{label}: the first job's files alone are left ({jobs})")
        stranger_checks(label, web, script_dir, True, "between the two ends")
        ts.write(release, "")
        first.join(300)
        out_a = result.get("a", "")
        for name in ("first",):
            path = os.path.join(outbox_a, name)
            if os.path.isdir(path):
                os.rmdir(path)
        if "STEP 9" not in out_a or "STEP 9" not in out_b:
            print(out_a)
            print(out_b)
            print(web.errors())
        ts.check_send(label + " (first)", home_a, ftpd.home, outbox_a, ADDRESSES, out_a)
        ts.check_send(label + " (second)", home_b, ftpd.home, outbox_b, ADDRESSES, out_b)
        left = sorted(os.listdir(script_dir)) if os.path.isdir(script_dir) else []
        check(not left, f"{label}: nothing is left after both ends {left}")
    finally:
        if web:
            web.stop()
        ftpd.stop()


def redirect_to_https(work):
    """An http address that the host redirects to https: the send stops
    before the upload, naming where the address leads."""
    label = "redirect-to-https"
    folder, home, outbox, mailer = th.setup(work, label)
    as_root = os.geteuid() == 0
    ftpd = root_ftpd(folder) if as_root else UserFtpd(folder)
    web = None
    try:
        target = "https://127.0.0.1/cgi-bin/news/vexsend.pl"
        web = Apache(folder, ftpd.home, "All", ftpd.user if as_root else None,
                     extra=f"Redirect permanent /cgi-bin/news/vexsend.pl {target}")
        check(web.up, f"{label}: Apache started")
        if not web.up:
            return
        th.kanet(home, "127.0.0.1", ftpd.port, ftpd.login, f"http://127.0.0.1:{web.port}", mailer, True)
        ts.driver(home, "makejob", LETTER, str(ADDRESSES), "10")
        code, out = ts.driver(home, "send", "1", ts.PASSWORD, LETTER, str(ADDRESSES))
        check("MESSAGE 2543" in out and target in out and "STEP 9" not in out,
              f"{label}: the send stopped, naming where the address leads")
        uploaded = [os.path.relpath(os.path.join(d, n), ftpd.home) for d, _, names in os.walk(ftpd.home)
                    for n in names if not n.startswith(".")]
        check(not uploaded and not os.listdir(os.path.join(ftpd.home, "cgi-bin")),
              f"{label}: nothing was uploaded {uploaded}")
        check(not os.listdir(outbox), f"{label}: nobody was mailed")
    finally:
        if web:
            web.stop()
        ftpd.stop()


def main():
    work = sys.argv[1]
    if not shutil.which("apache2") or not os.path.exists(os.path.join(MODULES, "mod_cgi.so")):
        print("skip: needs apache2 (scripts/install-deps.sh --test)")
        sys.exit(77)
    if os.geteuid() == 0 and not shutil.which("vsftpd"):
        print("skip: needs vsftpd")
        sys.exit(77)
    labels = sys.argv[2:] or [*SETUPS, "pl-served-as-file", "redirect-to-https", "wrong-perl-line",
                              "two-jobs-one-folder"]
    for label in labels:
        if label == "pl-served-as-file":
            script_as_file(work)
        elif label == "wrong-perl-line":
            wrong_perl_line(work)
        elif label == "two-jobs-one-folder":
            two_jobs_one_folder(work)
        elif label == "redirect-to-https":
            redirect_to_https(work)
        else:
            apache_send(work, label, *SETUPS[label])
    if ts.failures:
        print(f"{len(ts.failures)} check(s) failed")
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
