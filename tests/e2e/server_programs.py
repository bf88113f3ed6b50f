"""Where the servers the tests start are: Debian puts lighttpd, vsftpd and
apache2 in /usr/sbin, which is not on an ordinary user's PATH."""
import os
import shutil

SYSTEM_FOLDERS = ("/usr/local/sbin", "/usr/sbin", "/sbin")


def server_program(name):
    """The full path of the server program `name` on PATH or in the system
    program folders, or None when it is not installed."""
    path = os.pathsep.join([os.environ.get("PATH", os.defpath), *SYSTEM_FOLDERS])
    return shutil.which(name, path=path)


def require_server(name):
    """server_program(name); a missing server is an error that says what installs it."""
    found = server_program(name)
    if not found:
        raise FileNotFoundError(f"{name} is missing (scripts/install-deps.sh --test installs it)")
    return found
