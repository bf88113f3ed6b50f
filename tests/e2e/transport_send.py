"""A whole send through the program's transfer code (see transport_send.sh)."""
import email
import os
import quopri
import shutil
import subprocess
import sys
import time
from email import policy

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import perl_cgi_job as pj  # noqa: E402
from server_programs import require_server, server_program  # noqa: E402

SOURCE = os.environ["QP_SOURCE_DIR"]
BINARY = os.environ["QP_BINARY_DIR"]
DRIVER = os.path.join(BINARY, "tests", "transport", "qp_transport_driver")
SENDPREP = os.path.join(BINARY, "tests", "sending", "sendprep_driver")
FTPD = os.path.join(SOURCE, "tests", "transport", "ftpd.py")
USER, PASSWORD = "tester", "secret pw"
LETTER = "6B69C5"
failures = []
# Cases that could not run here; the test then ends with SKIPPED (CTest's
# SKIP_RETURN_CODE for e2e_transport_send).
skipped = []
SKIPPED = 77


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def write(path, text, mode=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.encode("latin-1") if isinstance(text, str) else text)
    if mode:
        os.chmod(path, mode)


def capture_mailer(path, outbox):
    write(path, f"""#!/bin/sh
d='{outbox}'
n=$$
set -C
while ! : 2>/dev/null > "$d/msg.$n"; do n="$n.x"; done
exec cat >> "$d/msg.$n"
""", 0o755)


class Ftpd:
    def __init__(self, root, pidfile, extra=()):
        self.proc = subprocess.Popen(["/usr/bin/python3", FTPD, root, USER, PASSWORD, *extra],
                                     stdout=subprocess.PIPE)
        write(pidfile, str(self.proc.pid))
        line = self.proc.stdout.readline().decode()
        self.port = int(line.split()[1])

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


class TlsServer(pj.Server):
    """lighttpd as pj.Server, with TLS from a certificate of the test authority."""

    def __init__(self, work, root, pem):
        self.pem = pem
        super().__init__(work, root)

    def _start(self, work, root):
        self.port = pj.free_port()
        self.conf = os.path.join(work, "lighttpd.conf")
        self.pidfile = os.path.join(work, "lighttpd.pid")
        with open(self.conf, "w") as f:
            f.write(f"""server.document-root = "{root}"
server.bind = "127.0.0.1"
server.port = {self.port}
server.modules = ( "mod_cgi", "mod_openssl" )
server.errorlog = "{work}/error.log"
server.pid-file = "{self.pidfile}"
cgi.assign = ( ".pl" => "" )
ssl.engine = "enable"
ssl.pemfile = "{self.pem}"
""")
        self.proc = subprocess.Popen([require_server("lighttpd"), "-D", "-f", self.conf])
        deadline = time.time() + 10
        while time.time() < deadline and self.proc.poll() is None:
            try:
                import socket
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return True
            except OSError:
                time.sleep(0.05)
        self.stop()
        return False


def make_authority(folder):
    os.makedirs(folder, exist_ok=True)
    run = lambda *a: subprocess.run(a, cwd=folder, check=True, capture_output=True)  # noqa: E731
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
        "-days", "2", "-subj", "/CN=quillpost test authority")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", "srv.key", "-out", "srv.csr",
        "-subj", "/CN=127.0.0.1")
    write(os.path.join(folder, "ext"), "subjectAltName=IP:127.0.0.1\n")
    run("openssl", "x509", "-req", "-in", "srv.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "srv.crt", "-days", "2", "-extfile", "ext")
    with open(os.path.join(folder, "srv.pem"), "wb") as out:
        for name in ("srv.crt", "srv.key"):
            with open(os.path.join(folder, name), "rb") as f:
                out.write(f.read())
    return os.path.join(folder, "ca.pem"), os.path.join(folder, "srv.pem")


def kanet_text(keys):
    return "[FTP]\r\n" + "".join(f"{k}={v}\r\n" for k, v in keys.items())


def driver(home, *args, extra_env=None, program=DRIVER):
    env = dict(os.environ, QUILLPOST_HOME=home, QT_QPA_PLATFORM="offscreen")
    env.update(extra_env or {})
    r = subprocess.run([program, *args], env=env, capture_output=True, timeout=300)
    return r.returncode, r.stdout.decode("latin-1") + r.stderr.decode("latin-1")


def program_folder(folder):
    home = os.path.join(folder, "home")
    shutil.copytree(os.path.join(SOURCE, "data"), os.path.join(home, "data"))
    for sub in ("sav", "ltrs", "web/upl", "web/temp", "web/test"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    return home


def body_of(message):
    part = message.get_body(preferencelist=("html", "plain")) or message
    return part.get_content()


def check_send(label, home, ftp_root, outbox, addresses, out, pictures=None):
    """`pictures`: the page's pictures by name and the file each must equal
    on the server (default: sun.gif and tree.jpg of web/upl)."""
    check("STEP 9" in out, f"{label}: the letter reached step 9")
    msgs = pj.messages(outbox)
    recipients = sorted(str(m["To"]) for m in msgs)
    wanted = sorted(f"reader{i:02d}@example.com" for i in range(1, addresses + 1))
    check(recipients == wanted, f"{label}: each address got one mail ({len(msgs)} mails)")
    check(all("QUILLPOST-E2E-PAGE" in body_of(m) for m in msgs), f"{label}: every body is the page")
    if pictures is None:
        pictures = {pic: os.path.join(home, "web", "upl", pic) for pic in ("sun.gif", "tree.jpg")}
    for pic, source in sorted(pictures.items()):
        with open(source, "rb") as a:
            local = a.read()
        server_pic = os.path.join(ftp_root, "news", LETTER, pic)
        same = os.path.exists(server_pic) and open(server_pic, "rb").read() == local
        check(same, f"{label}: {pic} byte-identical on the server")
    sav = os.path.join(home, "sav")
    ini = os.path.join(sav, "vexsend.ini")
    check(os.path.exists(ini) and pj.entries(ini).get("completed") == "1", f"{label}: sav holds vexsend.ini with completed=1")
    packs = sorted(f for f in os.listdir(sav) if f.endswith(".pack"))
    check(len(packs) >= 3, f"{label}: sav holds the batch copies ({len(packs)})")
    ok = True
    marked = []
    for p in packs:
        e = pj.entries(os.path.join(sav, p))
        for k, v in e.items():
            if "@" in k and v != "1":
                ok = False
            elif "@" in k:
                marked.append(k)
    check(ok and packs, f"{label}: every batch copy marks its addresses with status 1")
    check(sorted(marked) == wanted, f"{label}: the batch copies mark each address once ({len(marked)})")
    script = os.path.join(ftp_root, "cgi-bin", "news")
    left = sorted(os.listdir(script)) if os.path.isdir(script) else []
    bad = [f for f in left if f.endswith((".pm", ".pl", ".ini", ".pack", ".html"))]
    check(not bad, f"{label}: no job file or module left in the script folder {bad}")
    with open(os.path.join(home, "ltrs", LETTER, "send.log"), "rb") as f:
        steps = [int(line.split()[1]) for line in f.read().decode("latin-1").splitlines() if line.startswith("Status: ")]
    check(steps == [1, 3, 5, 7, 9], f"{label}: the log shows steps 1, 3, 5, 7, 9 ({steps})")


def local_send(work, label, passive, tls):
    folder = os.path.join(work, label)
    os.makedirs(folder)
    home = program_folder(folder)
    ftp_root = os.path.join(folder, "ftp")
    os.makedirs(os.path.join(ftp_root, "cgi-bin"))
    outbox = os.path.join(folder, "outbox")
    os.makedirs(outbox)
    mailer = os.path.join(folder, "mailer.sh")
    capture_mailer(mailer, outbox)
    ftpd = Ftpd(ftp_root, os.path.join(folder, "ftpd.pid"))
    extra = {}
    if tls:
        ca, pem = make_authority(os.path.join(folder, "ca"))
        web = TlsServer(folder, ftp_root, pem)
        scheme = "https"
        extra["QP_E2E_CA_FILE"] = ca
    else:
        web = pj.Server(folder, ftp_root)
        scheme = "http"
    try:
        write(os.path.join(home, "data", "kanet"), kanet_text({
            "00": "127.0.0.1", "01": str(ftpd.port), "02": USER, "03": "", "04": "/", "05": "news",
            "06": "/cgi-bin/", "07": "755", "08": f"{scheme}://127.0.0.1:{web.port}/", "09": "#!/usr/bin/perl",
            "10": mailer, "11": "10", "12": "0", "13": "editor@example.com", "P": "1" if passive else "0"}))
        code, out = driver(home, "makejob", LETTER, "25", "10")
        check(code == 0, f"{label}: job made")
        code, out = driver(home, "send", "1", PASSWORD, LETTER, "25", extra_env=extra)
        if "STEP 9" not in out:
            print(out)
        check_send(label, home, ftp_root, outbox, 25, out)
    finally:
        web.stop()
        ftpd.stop()


def window_send(work, label):
    """A send as the program starts it: the job prepared by the send window
    from the register, an address list and the quick list (27 addresses in
    batches of 10), run by the program's transfer window."""
    folder = os.path.join(work, label)
    os.makedirs(folder)
    home = program_folder(folder)
    ftp_root = os.path.join(folder, "ftp")
    os.makedirs(os.path.join(ftp_root, "cgi-bin"))
    outbox = os.path.join(folder, "outbox")
    os.makedirs(outbox)
    mailer = os.path.join(folder, "mailer.sh")
    capture_mailer(mailer, outbox)
    ftpd = Ftpd(ftp_root, os.path.join(folder, "ftpd.pid"))
    web = pj.Server(folder, ftp_root)
    try:
        # The password is the driver's to store (protected, with a key of this
        # test's own configuration folder).
        write(os.path.join(home, "data", "kanet"), kanet_text({
            "00": "127.0.0.1", "01": str(ftpd.port), "02": USER, "03": "", "04": "/", "05": "news",
            "06": "/cgi-bin/", "07": "755", "08": f"http://127.0.0.1:{web.port}/", "09": "#!/usr/bin/perl",
            "10": mailer, "11": "10", "12": "0", "13": "editor@example.com", "P": "1"}))
        env = {"XDG_CONFIG_HOME": os.path.join(folder, "config")}
        try:
            code, out = driver(home, "sendwindow", LETTER, PASSWORD, extra_env=env, program=SENDPREP)
        except subprocess.TimeoutExpired:
            code, out = -1, ""
        check(code == 0, f"{label}: the driver ended by itself after the transfer window closed (exit {code})")
        if code != 0:
            print(out)
        check("ASKED 056a" in out, f"{label}: the question about a letter sent before was answered")
        letter = os.path.join(home, "ltrs", LETTER)
        template = os.path.join(home, "mod", "fixture", "img")
        pictures = {"sun.gif": os.path.join(letter, "sun.gif"), "tree.jpg": os.path.join(letter, "tree.jpg")}
        for name in os.listdir(template):
            pictures[name] = os.path.join(template, name)
        check_send(label, home, ftp_root, outbox, 27, out, pictures)
        # The mail is the page as the send window prepared it (the mailer
        # turns its CR LF into LF).
        # The page bears the job's own name.
        upl = os.path.join(home, "web", "upl")
        pages = [f for f in os.listdir(upl) if f.endswith(".html")]
        check(len(pages) == 1, f"{label}: one page in the upload folder {pages}")
        with open(os.path.join(upl, pages[0]), "rb") as f:
            page = f.read().decode("latin-1").replace("\r\n", "\n").rstrip()
        bodies = [body_of(m).rstrip() for m in pj.messages(outbox)]
        check(bodies and all(b == page for b in bodies), f"{label}: every body is the prepared page, whole")
        subjects = sorted({str(m["Subject"]) for m in pj.messages(outbox)})
        check(subjects == ["News from the garden"], f"{label}: every mail has the letter's subject {subjects}")
        with open(os.path.join(home, "data", "kanet"), "rb") as f:
            check(PASSWORD.encode() not in f.read(), f"{label}: kanet holds no password in clear")
    finally:
        web.stop()
        ftpd.stop()


class Vsftpd:
    """vsftpd from this test's own configuration (otherwise its defaults: no
    text conversion, local_umask 077), serving a throw-away local account
    whose home is the login folder. Removed again by stop()."""

    def __init__(self, folder, extra_conf="", ipv6=False, user=None, password=PASSWORD):
        """`extra_conf`: more configuration lines (TLS, umask, log);
        `ipv6`: listen on ::1 only instead of 127.0.0.1; `user` and
        `password`: the account's, where one run needs two accounts."""
        self.user = user or "qpe2e%d" % (os.getpid() % 100000)
        self.home = os.path.join(folder, "account")
        subprocess.run(["useradd", "-M", "-d", self.home, "-s", "/bin/sh", self.user], check=True)
        os.makedirs(os.path.join(self.home, "cgi-bin"))
        subprocess.run(["chown", "-R", f"{self.user}:", self.home], check=True)
        # The account reaches its home through the test's folders.
        os.chmod(folder, 0o755)
        os.chmod(os.path.dirname(folder), 0o755)
        subprocess.run(["chpasswd"], input=f"{self.user}:{password}".encode(), check=True)
        # An empty folder of its own for vsftpd's unprivileged part: the
        # system's /run/vsftpd/empty exists only where systemd-tmpfiles made it.
        empty = os.path.join(folder, "vsftpd-empty")
        os.makedirs(empty)
        os.chmod(empty, 0o755)
        self.port = pj.free_port()
        conf = os.path.join(folder, "vsftpd.conf")
        self.host = "::1" if ipv6 else "127.0.0.1"
        listen = ("listen=NO\nlisten_ipv6=YES\nlisten_address6=::1\n" if ipv6
                  else "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n")
        write(conf, f"""{listen}listen_port={self.port}
background=NO
anonymous_enable=NO
local_enable=YES
write_enable=YES
pam_service_name=vsftpd
seccomp_sandbox=NO
secure_chroot_dir={empty}
pasv_enable=YES
port_enable=YES
connect_from_port_20=NO
{"" if "xferlog_enable" in extra_conf else "xferlog_enable=NO"}
{extra_conf}
""")
        self.proc = subprocess.Popen([require_server("vsftpd"), conf], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        write(os.path.join(folder, "vsftpd.pid"), str(self.proc.pid))
        import socket
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                socket.create_connection((self.host, self.port), timeout=0.2).close()
                break
            except OSError:
                time.sleep(0.05)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)
        # A session process may still be ending: the account goes once it has.
        deadline = time.time() + 10
        while subprocess.run(["userdel", self.user], capture_output=True).returncode == 8 and time.time() < deadline:
            time.sleep(0.1)


class UserServer(pj.Server):
    """lighttpd running the scripts as the FTP account."""

    def __init__(self, work, root, user):
        self.user = user
        super().__init__(work, root)

    def _start(self, work, root):
        self.port = pj.free_port()
        self.conf = os.path.join(work, "lighttpd.conf")
        self.pidfile = os.path.join(work, "lighttpd.pid")
        os.makedirs(os.path.join(work, "weblog"), exist_ok=True)
        subprocess.run(["chown", f"{self.user}:", os.path.join(work, "weblog")], check=True)
        with open(self.conf, "w") as f:
            f.write(f"""server.document-root = "{root}"
server.bind = "127.0.0.1"
server.port = {self.port}
server.modules = ( "mod_cgi" )
server.errorlog = "{work}/weblog/error.log"
server.username = "{self.user}"
server.groupname = "{self.user}"
cgi.assign = ( ".pl" => "" )
""")
        self.proc = subprocess.Popen([require_server("lighttpd"), "-D", "-f", self.conf])
        deadline = time.time() + 10
        while time.time() < deadline and self.proc.poll() is None:
            try:
                import socket
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return True
            except OSError:
                time.sleep(0.05)
        self.stop()
        return False


def vsftpd_send(work, label, passive):
    # vsftpd needs a throw-away system account: only root can make one. CI
    # runs as root; elsewhere the test reports itself skipped, not passed.
    # The test command installs vsftpd: missing, it is a failure.
    if not server_program("vsftpd"):
        check(False, f"{label}: vsftpd is missing (scripts/install-deps.sh --test installs it)")
        return
    if os.geteuid() != 0:
        print(f"SKIPPED {label}: needs root to make the FTP account")
        skipped.append(label)
        return
    folder = os.path.join(work, label)
    os.makedirs(folder)
    home = program_folder(folder)
    outbox = os.path.join(folder, "outbox")
    os.makedirs(outbox)
    mailer = os.path.join(folder, "mailer.sh")
    capture_mailer(mailer, outbox)
    ftpd = Vsftpd(folder)
    web = None
    try:
        subprocess.run(["chown", f"{ftpd.user}:", outbox], check=True)
        web = UserServer(folder, ftpd.home, ftpd.user)
        write(os.path.join(home, "data", "kanet"), kanet_text({
            "00": "127.0.0.1", "01": str(ftpd.port), "02": ftpd.user, "03": "", "04": "/", "05": "news",
            "06": "cgi-bin", "07": "755", "08": f"http://127.0.0.1:{web.port}", "09": "#!/usr/bin/perl",
            "10": mailer, "11": "10", "12": "0", "13": "editor@example.com", "P": "1" if passive else "0"}))
        code, out = driver(home, "makejob", LETTER, "25", "10")
        code, out = driver(home, "send", "1", PASSWORD, LETTER, "25")
        if "STEP 9" not in out:
            print(out)
        check_send(label, home, ftpd.home, outbox, 25, out)
    finally:
        if web:
            web.stop()
        ftpd.stop()


# Where scripts/install-deps.sh --test puts pure-ftpd's program (its Debian
# package conflicts with vsftpd's, so it is not installed as a package).
TEST_TOOLS = os.environ.get("QP_TEST_TOOLS", "/usr/local/lib/quillpost-tests")


def pure_ftpd_program():
    found = os.path.join(TEST_TOOLS, "pure-ftpd")
    return found if os.access(found, os.X_OK) else server_program("pure-ftpd")


class PureFtpd:
    """Debian's pure-ftpd as its wrapper starts it with the package's default
    settings (PAM logins, MinUID 1000, no anonymous, the TLS cipher setting;
    TLS itself not switched on, so no -Y), in the foreground on 127.0.0.1,
    serving a throw-away local account whose home is the login folder.
    It lists AUTH TLS and refuses it. Removed again by stop()."""

    def __init__(self, folder):
        self.user = "qppure%d" % (os.getpid() % 100000)
        self.home = os.path.join(folder, "account")
        subprocess.run(["useradd", "-M", "-d", self.home, "-s", "/bin/sh", self.user], check=True)
        os.makedirs(os.path.join(self.home, "cgi-bin"))
        subprocess.run(["chown", "-R", f"{self.user}:", self.home], check=True)
        os.chmod(folder, 0o755)
        os.chmod(os.path.dirname(folder), 0o755)
        subprocess.run(["chpasswd"], input=f"{self.user}:{PASSWORD}".encode(), check=True)
        self.port = pj.free_port()
        self.host = "127.0.0.1"
        self.proc = subprocess.Popen(
            [pure_ftpd_program(), "-l", "pam", "-u", "1000", "-J", "HIGH", "-E",
             "-S", f"127.0.0.1,{self.port}", "-g", os.path.join(folder, "pure-ftpd.run")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        write(os.path.join(folder, "pure-ftpd.pid"), str(self.proc.pid))
        import socket
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                socket.create_connection((self.host, self.port), timeout=0.2).close()
                break
            except OSError:
                time.sleep(0.05)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)
        deadline = time.time() + 10
        while subprocess.run(["userdel", self.user], capture_output=True).returncode == 8 and time.time() < deadline:
            time.sleep(0.1)


def pureftpd_send(work, label):
    """Stock pure-ftpd (TLS built in, not switched on) mails everyone: a host
    never seen with TLS that lists AUTH TLS and refuses it offers none."""
    if not pure_ftpd_program():
        check(False, f"{label}: pure-ftpd is missing (scripts/install-deps.sh --test installs it)")
        return
    if os.geteuid() != 0:
        print(f"SKIPPED {label}: needs root to make the FTP account")
        skipped.append(label)
        return
    folder = os.path.join(work, label)
    os.makedirs(folder)
    home = program_folder(folder)
    outbox = os.path.join(folder, "outbox")
    os.makedirs(outbox)
    mailer = os.path.join(folder, "mailer.sh")
    capture_mailer(mailer, outbox)
    ftpd = PureFtpd(folder)
    web = None
    try:
        subprocess.run(["chown", f"{ftpd.user}:", outbox], check=True)
        web = UserServer(folder, ftpd.home, ftpd.user)
        write(os.path.join(home, "data", "kanet"), kanet_text({
            "00": "127.0.0.1", "01": str(ftpd.port), "02": ftpd.user, "03": "", "04": "/", "05": "news",
            "06": "cgi-bin", "07": "755", "08": f"http://127.0.0.1:{web.port}", "09": "#!/usr/bin/perl",
            "10": mailer, "11": "10", "12": "0", "13": "editor@example.com", "P": "1"}))
        driver(home, "makejob", LETTER, "25", "10")
        code, out = driver(home, "send", "1", PASSWORD, LETTER, "25")
        if "STEP 9" not in out:
            print(out)
        check_send(label, home, ftpd.home, outbox, 25, out)
        log_path = os.path.join(home, "ltrs", LETTER, "send.log")
        log = open(log_path, "rb").read().decode("cp1252") if os.path.exists(log_path) else ""
        check("This security scheme is not implemented" in log,
              f"{label}: send.log names the refused AUTH TLS and the plain link")
        check("interrupted" not in log, f"{label}: the send was not interrupted")
    finally:
        if web:
            web.stop()
        ftpd.stop()


def remote_send(work):
    """One send against the server named by the QP_E2E_* variables."""
    e = os.environ
    folder = os.path.join(work, "remote")
    os.makedirs(folder)
    home = program_folder(folder)
    write(os.path.join(home, "data", "kanet"), kanet_text({
        "00": e["QP_E2E_FTP_HOST"], "01": e.get("QP_E2E_FTP_PORT", "21"), "02": e["QP_E2E_FTP_USER"], "03": "",
        "04": e.get("QP_E2E_FTP_ROOT", "/"), "05": "news", "06": e.get("QP_E2E_CGI_FOLDER", "cgi-bin"), "07": "755",
        "08": e["QP_E2E_WEB_URL"], "09": e.get("QP_E2E_PERL", "#!/usr/bin/perl"), "10": e["QP_E2E_MAILER"],
        "11": "10", "12": "0", "13": "editor@example.com", "P": e.get("QP_E2E_FTP_PASSIVE", "1")}))
    driver(home, "makejob", LETTER, "25", "10")
    start = time.time()
    code, out = driver(home, "send", "1", e["QP_E2E_FTP_PASSWORD"], LETTER, "25")
    check("STEP 9" in out, "remote: the letter reached step 9")
    outbox = e.get("QP_E2E_OUTBOX")
    if outbox:
        check(len([f for f in os.listdir(outbox)]) >= 25, "remote: the outbox holds the mails")
    check(time.time() - start < 40, "remote: the send ended within 40 seconds")


def main():
    work = sys.argv[1]
    if os.environ.get("QP_E2E_FTP_HOST"):
        remote_send(work)
    else:
        local_send(work, "passive-http", passive=True, tls=False)
        local_send(work, "active-http", passive=False, tls=False)
        local_send(work, "passive-https", passive=True, tls=True)
        window_send(work, "send-window")
        vsftpd_send(work, "vsftpd-passive", passive=True)
        vsftpd_send(work, "vsftpd-active", passive=False)
        pureftpd_send(work, "pure-ftpd-stock")
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)
    if skipped:
        print(f"all checks that ran passed; not run: {', '.join(skipped)}")
        sys.exit(SKIPPED)
    print("all checks passed")


if __name__ == "__main__":
    main()
