#!/usr/bin/env python3
"""A pyftpdlib server on 127.0.0.1 for the transport tests and the benchmark.

ftpd.py HOME USER PASSWORD [--port N] [--delay-command CMD:SECONDS] [--drop CMD:N]
        [--silent CMD:N] [--log FILE] [--log-files FILE] [--host ADDR] [--tls PEM]
Prints "PORT <n>" on its first line once it listens, then serves until killed.
--drop CMD:N closes the control connection when CMD arrives for the N-th time.
--delay-command CMD:SECONDS waits that long before answering CMD.
--silent CMD:N never answers CMD the N-th time it arrives.
--log FILE appends one line per command as it arrives ("CMD N", N its count
over all connections), "DROPPED CMD N" when a drop closed the connection
there and "SILENT CMD N" when a command went unanswered.
--log-files FILE appends "CMD ARGUMENT" for every STOR, RETR, DELE and SITE.
--host ADDR listens there instead of 127.0.0.1 (for example ::1).
--tls PEM (certificate and key) demands explicit TLS (AUTH TLS) on the
control connection and protected (TLS) data connections.
--data-tls PEM shows another certificate on the data connections.
--hide-auth leaves AUTH out of the FEAT reply (as vsftpd does without TLS
1.0) while AUTH TLS still works.
--list-form nogroup lists files without the group column (as some servers do);
--list-form nodot lists no file whose name starts with a dot (as vsftpd does).
"""
import argparse
import logging
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

ap = argparse.ArgumentParser()
ap.add_argument("home")
ap.add_argument("user")
ap.add_argument("password")
ap.add_argument("--port", type=int, default=0)
ap.add_argument("--drop", action="append", default=[])
ap.add_argument("--delay-command", action="append", default=[])
ap.add_argument("--silent", action="append", default=[])
ap.add_argument("--log")
ap.add_argument("--log-files")
ap.add_argument("--host", default="127.0.0.1")
ap.add_argument("--tls")
ap.add_argument("--data-tls")
ap.add_argument("--hide-auth", action="store_true")
ap.add_argument("--list-form", choices=["unix", "nogroup", "nodot"], default="unix")
args = ap.parse_args()
logging.basicConfig(level=logging.WARNING)
logging.getLogger('pyftpdlib').setLevel(logging.WARNING)

drops = {}
for d in args.drop:
    cmd, n = d.split(":")
    drops[cmd.upper()] = int(n)
delays = {}
for d in args.delay_command:
    cmd, s = d.split(":")
    delays[cmd.upper()] = float(s)
silent = {}
for d in args.silent:
    cmd, n = d.split(":")
    silent[cmd.upper()] = int(n)
seen = {}


def log(line):
    if args.log:
        with open(args.log, "a") as f:
            f.write(line + "\n")


authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.home, perm="elradfmwMT")


class Handler(TLS_FTPHandler if args.tls else FTPHandler):
    def ftp_FEAT(self, line):
        if args.hide_auth:
            self._extra_feats = [f for f in self._extra_feats if not f.startswith("AUTH")]
        return super().ftp_FEAT(line)

    def pre_process_command(self, line, cmd, arg):
        cmd_u = cmd.upper()
        seen[cmd_u] = seen.get(cmd_u, 0) + 1
        log("%s %d" % (cmd_u, seen[cmd_u]))
        if args.log_files and cmd_u in ("STOR", "RETR", "DELE", "SITE"):
            with open(args.log_files, "a") as f:
                f.write("%s %s\n" % (cmd_u, arg))
        if cmd_u in drops and seen[cmd_u] == drops[cmd_u]:
            log("DROPPED %s %d" % (cmd_u, seen[cmd_u]))
            self.close()
            return
        if cmd_u in silent and seen[cmd_u] == silent[cmd_u]:
            log("SILENT %s %d" % (cmd_u, seen[cmd_u]))
            return
        if cmd_u in delays:
            time.sleep(delays[cmd_u])
        return super().pre_process_command(line, cmd, arg)


if args.list_form == "nogroup":
    from pyftpdlib.filesystems import AbstractedFS

    class NoGroupFS(AbstractedFS):
        def format_list(self, basedir, listing, ignore_err=True):
            for line in super().format_list(basedir, listing, ignore_err):
                text = line.decode("utf-8", "replace") if isinstance(line, bytes) else line
                parts = text.split(None, 4)
                text = " ".join(parts[:3] + parts[4:]) if len(parts) == 5 else text
                yield text.encode("utf-8") if isinstance(line, bytes) else text

    Handler.abstracted_fs = NoGroupFS
elif args.list_form == "nodot":
    from pyftpdlib.filesystems import AbstractedFS

    class NoDotFS(AbstractedFS):
        def format_list(self, basedir, listing, ignore_err=True):
            return super().format_list(basedir, [n for n in listing if not n.startswith(".")], ignore_err)

    Handler.abstracted_fs = NoDotFS

Handler.authorizer = authorizer
Handler.auth_failed_timeout = 0.1
Handler.banner = "220 test server ready"
Handler.permit_foreign_addresses = False
if args.tls:
    Handler.certfile = args.tls
    Handler.tls_control_required = True
    Handler.tls_data_required = True
if args.tls and args.data_tls:
    from OpenSSL import SSL
    from pyftpdlib.handlers import TLS_DTPHandler

    other = SSL.Context(SSL.TLS_SERVER_METHOD)
    other.use_certificate_chain_file(args.data_tls)
    other.use_privatekey_file(args.data_tls)

    class OtherCertificateDTP(TLS_DTPHandler):
        def secure_connection(self, ssl_context):
            super().secure_connection(other)

    Handler.dtp_handler = OtherCertificateDTP
server = FTPServer((args.host, args.port), Handler)
print("PORT %d" % server.address[1], flush=True)
server.serve_forever(handle_exit=True)
