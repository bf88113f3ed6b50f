"""Helpers for the send job behind lighttpd: job folders, the server, posts."""
import email
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request
from email import policy

from server_programs import require_server

SOURCE = os.environ["QP_SOURCE_DIR"]
FIXTURE_LIB = os.path.join(SOURCE, "tests", "perl", "lib")
CODE = "71034482905512367719"


def make_job(folder, addresses, pack, eol="\r\n", mailer=None, subject="Spring letter"):
    """Writes a job folder with the Perl test fixture; returns its capture folder."""
    options = {"dir": folder, "pack": str(pack), "eol": eol, "code": CODE, "subject": subject,
               "addresses": " ".join(addresses)}
    if mailer:
        options["mailer"] = mailer
    script = ("my %o = @ARGV; $o{addresses} = [split / /, $o{addresses}];"
              " my $j = JobFixture::new_job(%o); print $j->{capture};")
    # Job files are Windows-1252: the values go to Perl as bytes.
    args = ["perl", "-I" + FIXTURE_LIB, "-MJobFixture", "-e", script]
    for key, value in options.items():
        args += [key.encode(), value.encode("cp1252")]
    os.makedirs(folder)
    return subprocess.run(args, check=True, capture_output=True).stdout.decode()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """lighttpd serving `root`, running *.pl files as CGI by their own first line."""

    def __init__(self, work, root):
        # The free port may be taken again before lighttpd binds it: try anew.
        for _ in range(3):
            if self._start(work, root):
                return
        raise RuntimeError("lighttpd did not start")

    def _start(self, work, root):
        self.port = free_port()
        self.conf = os.path.join(work, "lighttpd.conf")
        self.pidfile = os.path.join(work, "lighttpd.pid")
        with open(self.conf, "w") as f:
            f.write(f"""server.document-root = "{root}"
server.bind = "127.0.0.1"
server.port = {self.port}
server.modules = ( "mod_cgi" )
server.errorlog = "{work}/error.log"
server.pid-file = "{self.pidfile}"
cgi.assign = ( ".pl" => "" )
""")
        self.proc = subprocess.Popen([require_server("lighttpd"), "-D", "-f", self.conf])
        deadline = time.time() + 10
        while time.time() < deadline and self.proc.poll() is None:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return True
            except OSError:
                time.sleep(0.05)
        self.stop()
        return False

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)

    def post(self, path, body="v=0100&send_ID=" + CODE, timeout=30, method="POST"):
        """The reply text, or None when the request failed or timed out."""
        url = f"http://127.0.0.1:{self.port}/{path}"
        data = body.encode() if method == "POST" else None
        req = urllib.request.Request(url, data=data, method=method,
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return r.read().decode("latin-1")
        except (urllib.error.URLError, OSError):
            return None


def status_word(reply):
    if reply is None:
        return None
    lines = reply.split("\r\n")
    while lines and lines[-1] == "":
        lines.pop()
    return lines[-1] if lines else ""


def messages(capture):
    out = []
    for name in sorted(os.listdir(capture)):
        if name.startswith("msg."):
            with open(os.path.join(capture, name), "rb") as f:
                out.append(email.message_from_bytes(f.read(), policy=policy.default))
    return out


def entries(path):
    """key -> value of a job file as the server left it."""
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    lines = text.replace("\r\n", "\n").split("\n")
    start = next(i for i, line in enumerate(lines) if "[" in line)
    result = {}
    for line in lines[start + 1:]:
        if "=" in line:
            key, value = line.split("=", 1)
            result[key] = value
    return result
