"""Sends through FTP servers set up as many hosts are (see transport_ftps.sh
and transport_ipv6.sh): a vsftpd that demands TLS with a self-signed
certificate, session reuse and local_umask=077, and a vsftpd on ::1 only.

transport_hosts.py WORK ftps|ipv6
"""
import os
import shutil
import socket
import subprocess
import sys
import time
import urllib.request

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import perl_cgi_job as pj  # noqa: E402
import transport_send as ts  # noqa: E402
from server_programs import require_server, server_program  # noqa: E402

LETTER = ts.LETTER
check = ts.check


class Lighttpd(pj.Server):
    """lighttpd as `user` on `bind` (127.0.0.1 or ::1): running the scripts
    as CGI, or only serving files (cgi False)."""

    def __init__(self, work, name, root, user, bind="127.0.0.1", cgi=True):
        self.user, self.bind, self.cgi, self.name = user, bind, cgi, name
        super().__init__(work, root)

    def _start(self, work, root):
        self.port = pj.free_port()
        logs = os.path.join(work, self.name + "-log")
        os.makedirs(logs, exist_ok=True)
        shutil.chown(logs, self.user)
        self.conf = os.path.join(work, self.name + ".conf")
        self.pidfile = os.path.join(work, self.name + ".pid")
        bind = "[::1]" if self.bind == "::1" else self.bind
        group = subprocess.run(["id", "-gn", self.user], capture_output=True, text=True).stdout.strip()
        with open(self.conf, "w") as f:
            f.write(f"""server.document-root = "{root}"
server.bind = "{bind}"
server.port = {self.port}
server.modules = ( {'"mod_cgi"' if self.cgi else ''} )
server.errorlog = "{logs}/error.log"
server.pid-file = "{self.pidfile}"
server.username = "{self.user}"
server.groupname = "{group}"
{'cgi.assign = ( ".pl" => "" )' if self.cgi else ''}
""")
        self.proc = subprocess.Popen([require_server("lighttpd"), "-D", "-f", self.conf])
        deadline = time.time() + 10
        while time.time() < deadline and self.proc.poll() is None:
            try:
                socket.create_connection((self.bind, self.port), timeout=0.2).close()
                return True
            except OSError:
                time.sleep(0.05)
        self.stop()
        return False


def self_signed(folder):
    os.makedirs(folder, exist_ok=True)
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem",
                    "-out", "cert.pem", "-days", "2", "-subj", "/CN=ftp.hoster.example"],
                   cwd=folder, check=True, capture_output=True)
    out = subprocess.run(["openssl", "x509", "-in", "cert.pem", "-noout", "-fingerprint", "-sha256"],
                         cwd=folder, check=True, capture_output=True, text=True).stdout
    return os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem"), out.strip().split("=", 1)[1]


def kanet(home, host, port, user, web_url, mailer, passive):
    ts.write(os.path.join(home, "data", "kanet"), ts.kanet_text({
        "00": host, "01": str(port), "02": user, "03": "", "04": "/", "05": "news",
        "06": "cgi-bin", "07": "755", "08": web_url, "09": "#!/usr/bin/perl",
        "10": mailer, "11": "10", "12": "0", "13": "editor@example.com", "P": "1" if passive else "0"}))


def setup(work, label):
    folder = os.path.join(work, label)
    os.makedirs(folder)
    home = ts.program_folder(folder)
    outbox = os.path.join(folder, "outbox")
    os.makedirs(outbox)
    mailer = os.path.join(folder, "mailer.sh")
    ts.capture_mailer(mailer, outbox)
    return folder, home, outbox, mailer


def commands(log):
    """The FTP commands in vsftpd's protocol log, in order."""
    if not os.path.exists(log):
        return []
    found = []
    with open(log, "rb") as f:
        for line in f.read().decode("latin-1").splitlines():
            if "FTP command:" in line:
                found.append(line.split('", "', 1)[-1].rstrip('"'))
    return found


def ftps_send(work, passive, tlsv1=True):
    """`tlsv1` False: TLS 1.1 and newer only (ssl_tlsv1=NO, a common
    hardening), where vsftpd 3.0.3 accepts AUTH TLS but leaves it out of FEAT."""
    label = ("ftps-passive" if passive else "ftps-active") + ("" if tlsv1 else "-no-tlsv1")
    folder, home, outbox, mailer = setup(work, label)
    cert, key, fingerprint = self_signed(os.path.join(folder, "certs"))
    log = os.path.join(folder, "vsftpd.log")
    ftpd = ts.Vsftpd(folder, f"""ssl_enable=YES
rsa_cert_file={cert}
rsa_private_key_file={key}
force_local_logins_ssl=YES
force_local_data_ssl=YES
require_ssl_reuse=YES
ssl_ciphers=HIGH
ssl_tlsv1={"YES" if tlsv1 else "NO"}
local_umask=077
xferlog_enable=YES
xferlog_std_format=NO
log_ftp_protocol=YES
vsftpd_log_file={log}""")
    web = pictures = None
    try:
        shutil.chown(outbox, ftpd.user)
        web = Lighttpd(folder, "cgi", ftpd.home, ftpd.user)
        # The pictures as a browser gets them: from a web server that runs
        # as another account than the FTP one.
        pictures = Lighttpd(folder, "static", ftpd.home, "nobody", cgi=False)
        kanet(home, "127.0.0.1", ftpd.port, ftpd.user, f"http://127.0.0.1:{web.port}", mailer, passive)
        ts.driver(home, "makejob", LETTER, "25", "10")
        code, out = ts.driver(home, "send", "1", ts.PASSWORD, LETTER, "25")
        if "STEP 9" not in out:
            print(out)
        ts.check_send(label, home, ftpd.home, outbox, 25, out)
        for pic in ("sun.gif", "tree.jpg"):
            url = f"http://127.0.0.1:{pictures.port}/news/{LETTER}/{pic}"
            try:
                with urllib.request.urlopen(url, timeout=10) as r:
                    status, body = r.status, r.read()
            except urllib.error.HTTPError as e:
                status, body = e.code, b""
            with open(os.path.join(home, "web", "upl", pic), "rb") as f:
                local = f.read()
            check(status == 200 and body == local,
                  f"{label}: {pic} served to another account's web server (HTTP {status}, same bytes {body == local})")
        seen = commands(log)
        auth = seen.index("AUTH TLS") if "AUTH TLS" in seen else None
        user = next((i for i, c in enumerate(seen) if c.startswith("USER ")), None)
        check(auth is not None and user is not None and auth < user,
              f"{label}: the server's log shows AUTH TLS before USER ({seen[:6]})")
        with open(os.path.join(home, "ltrs", LETTER, "send.log"), "rb") as f:
            send_log = f.read().decode("latin-1")
        check(fingerprint in send_log, f"{label}: send.log names the certificate's SHA-256 fingerprint")
        with open(os.path.join(home, "data", "ftpcerts"), "rb") as f:
            check(fingerprint.encode() in f.read(), f"{label}: the fingerprint is remembered for the host")
        if not tlsv1:
            feat = feat_reply(ftpd.port)
            check("211 End" in feat and "AUTH TLS" not in feat, f"{label}: the server's FEAT does not list AUTH TLS")
        if passive and tlsv1:
            changed_certificate(label, home, ftpd, log, outbox)
    finally:
        for server in (pictures, web):
            if server:
                server.stop()
        ftpd.stop()


def feat_reply(port):
    """The FEAT reply of the FTP server on 127.0.0.1:`port`."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as c:
        got = b""
        while b"\r\n" not in got:
            got += c.recv(4096)
        c.sendall(b"FEAT\r\n")
        got = b""
        while not any(line.startswith(b"211 ") for line in got.split(b"\r\n")):
            piece = c.recv(4096)
            if not piece:
                break
            got += piece
        return got.decode("latin-1")


def changed_certificate(label, home, ftpd, log, outbox):
    """The remembered fingerprint is another one: the question comes before
    the password goes out, and No stops the send there."""
    ts.write(os.path.join(home, "data", "ftpcerts"), "[Certificates]\r\n127.0.0.1=" + ":".join(["AB"] * 32) + "\r\n")
    users_before = sum(1 for c in commands(log) if c.startswith("USER "))
    mails_before = len(os.listdir(outbox))
    ts.driver(home, "makejob", LETTER, "25", "10")
    code, out = ts.driver(home, "send", "1", ts.PASSWORD, LETTER, "25", extra_env={"QP_E2E_NO": "2444"})
    check("MESSAGE 2444" in out and ":".join(["AB"] * 32) in out, f"{label}: a changed certificate is asked about, naming both")
    check("STEP 9" not in out, f"{label}: No stops the send")
    users_after = sum(1 for c in commands(log) if c.startswith("USER "))
    check(users_after == users_before, f"{label}: no login was tried with the changed certificate")
    check(len(os.listdir(outbox)) == mails_before, f"{label}: nobody was mailed")


def remote_variables(work):
    """e2e_transport_send's run against a server of one's own, through the
    README's QP_E2E_* variables, aimed at a TLS-only vsftpd whose certificate
    comes from the authority named by QP_E2E_CA_FILE: verified, not pinned."""
    label = "qp-e2e-variables"
    folder, home, outbox, mailer = setup(work, label)
    ca, pem = ts.make_authority(os.path.join(folder, "ca"))
    ftpd = ts.Vsftpd(folder, f"""ssl_enable=YES
rsa_cert_file={os.path.join(folder, "ca", "srv.crt")}
rsa_private_key_file={os.path.join(folder, "ca", "srv.key")}
force_local_logins_ssl=YES
force_local_data_ssl=YES
require_ssl_reuse=YES
ssl_ciphers=HIGH
local_umask=077""")
    web = None
    try:
        shutil.chown(outbox, ftpd.user)
        web = Lighttpd(folder, "cgi", ftpd.home, ftpd.user)
        inner = os.path.join(folder, "run")
        os.makedirs(inner)
        env = dict(os.environ, QP_E2E_FTP_HOST="127.0.0.1", QP_E2E_FTP_PORT=str(ftpd.port),
                   QP_E2E_FTP_USER=ftpd.user, QP_E2E_FTP_PASSWORD=ts.PASSWORD, QP_E2E_FTP_ROOT="/",
                   QP_E2E_CGI_FOLDER="cgi-bin", QP_E2E_WEB_URL=f"http://127.0.0.1:{web.port}",
                   QP_E2E_MAILER=mailer, QP_E2E_OUTBOX=outbox, QP_E2E_CA_FILE=ca)
        r = subprocess.run(["/usr/bin/python3", os.path.join(here, "transport_send.py"), inner], env=env,
                           capture_output=True, text=True, timeout=600)
        if r.returncode != 0:
            print(r.stdout, r.stderr)
        check(r.returncode == 0, f"{label}: e2e_transport_send's remote send passed against a TLS-only vsftpd")
        send_log = os.path.join(inner, "remote", "home", "ltrs", LETTER, "send.log")
        with open(send_log, "rb") as f:
            text = f.read().decode("latin-1")
        check("certificate was verified" in text, f"{label}: the certificate of QP_E2E_CA_FILE's authority verified")
        # The file remembers that the host spoke TLS, but pins no certificate.
        certs = os.path.join(inner, "remote", "home", "data", "ftpcerts")
        remembered = open(certs, "rb").read().decode("latin-1") if os.path.exists(certs) else ""
        check("[Certificates]" not in remembered, f"{label}: a verified certificate is not pinned")
        check(f"127.0.0.1:{ftpd.port}=TLS" in remembered, f"{label}: the host is remembered as one that speaks TLS")
    finally:
        if web:
            web.stop()
        ftpd.stop()


def web_certificate(work):
    """An https web address whose certificate does not verify (its authority
    is not trusted): the send stops before anything is uploaded."""
    label = "https-unverified"
    folder, home, outbox, mailer = setup(work, label)
    ftp_root = os.path.join(folder, "ftp")
    os.makedirs(os.path.join(ftp_root, "cgi-bin"))
    log = os.path.join(folder, "ftpd.log")
    ftpd = ts.Ftpd(ftp_root, os.path.join(folder, "ftpd.pid"), ["--log", log])
    ca, pem = ts.make_authority(os.path.join(folder, "ca"))
    web = ts.TlsServer(folder, ftp_root, pem)
    try:
        kanet(home, "127.0.0.1", ftpd.port, ts.USER, f"https://127.0.0.1:{web.port}/", mailer, True)
        ts.driver(home, "makejob", LETTER, "25", "10")
        code, out = ts.driver(home, "send", "1", ts.PASSWORD, LETTER, "25")
        check("MESSAGE 2451" in out, f"{label}: the certificate message was shown")
        check("STEP 9" not in out, f"{label}: the send stopped")
        check(not os.path.exists(log) or "USER" not in open(log).read(), f"{label}: the FTP server was not even logged in to")
        check(os.listdir(ftp_root) == ["cgi-bin"] and not os.listdir(os.path.join(ftp_root, "cgi-bin")),
              f"{label}: nothing was uploaded")
        check(not os.listdir(outbox), f"{label}: nobody was mailed")
    finally:
        web.stop()
        ftpd.stop()


def ipv6_send(work, passive):
    label = "ipv6-passive" if passive else "ipv6-active"
    folder, home, outbox, mailer = setup(work, label)
    ftpd = ts.Vsftpd(folder, ipv6=True)
    web = None
    try:
        shutil.chown(outbox, ftpd.user)
        # The web server on ::1 as well: the requests go over IPv6 too.
        web = Lighttpd(folder, "cgi", ftpd.home, ftpd.user, bind="::1")
        kanet(home, "::1", ftpd.port, ftpd.user, f"http://[::1]:{web.port}", mailer, passive)
        ts.driver(home, "makejob", LETTER, "25", "10")
        code, out = ts.driver(home, "send", "1", ts.PASSWORD, LETTER, "25")
        if "STEP 9" not in out:
            print(out)
        ts.check_send(label, home, ftpd.home, outbox, 25, out)
    finally:
        if web:
            web.stop()
        ftpd.stop()


def main():
    work, which = sys.argv[1], sys.argv[2]
    if not server_program("vsftpd"):
        print("FAIL vsftpd is missing (scripts/install-deps.sh --test installs it)")
        sys.exit(1)
    if os.geteuid() != 0:
        print("skip: needs root to make the FTP account")
        sys.exit(77)
    for passive in (True, False):
        (ftps_send if which == "ftps" else ipv6_send)(work, passive)
    if which == "ftps":
        ftps_send(work, True, tlsv1=False)
        remote_variables(work)
        web_certificate(work)
    if ts.failures:
        print(f"{len(ts.failures)} check(s) failed")
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
