"""The program killed during a send and resumed (see transport_restart.sh)."""
import collections
import os
import signal
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import perl_cgi_job as pj  # noqa: E402
import transport_send as ts  # noqa: E402

ADDRESSES = 25


def english(code):
    with open(os.path.join(ts.SOURCE, "data", "english.lng"), "rb") as f:
        for line in f.read().decode("cp1252").split("\r\n"):
            if line.startswith(f"{code}="):
                return line[len(code) + 1:]
    raise KeyError(code)


def slow_mailer(path, outbox, slow_address):
    """Stores each message; takes its time over one address."""
    ts.write(path, f"""#!/bin/sh
d='{outbox}'
n=$$
set -C
while ! : 2>/dev/null > "$d/msg.$n"; do n="$n.x"; done
cat >> "$d/msg.$n"
if grep -q '{slow_address}' "$d/msg.$n"; then sleep 2; fi
""", 0o755)


def children_of(pid):
    """The processes whose parent is `pid`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        if ppid == pid:
            found.append(int(entry))
    return found


def wait_for_no_children(pid, seconds):
    """True once `pid` has no child processes (within `seconds`)."""
    end = time.monotonic() + seconds
    while children_of(pid):
        if time.monotonic() > end:
            return False
        time.sleep(0.05)
    return True


def run_until(home, trigger, extra=None):
    """Starts a send and kills it (SIGKILL) once `trigger(line, outbox)` says so."""
    env = dict(os.environ, QUILLPOST_HOME=home, QT_QPA_PLATFORM="offscreen")
    env.update(extra or {})
    proc = subprocess.Popen([ts.DRIVER, "send", "1", ts.PASSWORD, ts.LETTER, str(ADDRESSES)], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    killed = False
    for raw in proc.stdout:
        line = raw.decode("latin-1").rstrip("\n")
        if trigger(line):
            proc.send_signal(signal.SIGKILL)
            killed = True
            break
    proc.wait(60)
    return killed


def scenario(work, label, trigger, slow_address=None):
    folder = os.path.join(work, label)
    os.makedirs(folder)
    home = ts.program_folder(folder)
    ftp_root = os.path.join(folder, "ftp")
    os.makedirs(os.path.join(ftp_root, "cgi-bin"))
    outbox = os.path.join(folder, "outbox")
    os.makedirs(outbox)
    mailer = os.path.join(folder, "mailer.sh")
    slow_mailer(mailer, outbox, slow_address or "nobody@nowhere")
    ftpd = ts.Ftpd(ftp_root, os.path.join(folder, "ftpd.pid"))
    web = pj.Server(folder, ftp_root)
    ts.write(os.path.join(folder, "lighttpd-pid.pid"), str(web.proc.pid))
    try:
        ts.write(os.path.join(home, "data", "kanet"), ts.kanet_text({
            "00": "127.0.0.1", "01": str(ftpd.port), "02": ts.USER, "03": "", "04": "/", "05": "news",
            "06": "cgi-bin", "07": "755", "08": f"http://127.0.0.1:{web.port}", "09": "#!/usr/bin/perl",
            "10": mailer, "11": "10", "12": "0", "13": "editor@example.com", "P": "1"}))
        ts.driver(home, "makejob", ts.LETTER, str(ADDRESSES), "10")
        killed = run_until(home, lambda line: trigger(line, outbox))
        ts.check(killed, f"{label}: the program was killed at its point")
        # A request under way ends on the server: the web server's CGI child is gone.
        ts.check(wait_for_no_children(web.proc.pid, 120), f"{label}: the request under way ended on the server")
        code, out = ts.driver(home, "send", "2", ts.PASSWORD, ts.LETTER, str(ADDRESSES))
        if "STEP 9" not in out:
            print(out)
        ts.check("STEP 9" in out, f"{label}: the resumed send reached step 9")
        counts = collections.Counter(str(m["To"]) for m in pj.messages(outbox))
        wanted = [f"reader{i:02d}@example.com" for i in range(1, ADDRESSES + 1)]
        lost = [a for a in wanted if counts[a] == 0]
        twice = sum(max(0, c - 1) for c in counts.values())
        ts.check(not lost, f"{label}: nobody lost {lost}")
        ts.check(twice <= 1, f"{label}: at most one duplicate ({twice})")
        with open(os.path.join(home, "ltrs", ts.LETTER, "send.log"), "rb") as f:
            steps = [int(l.split()[1]) for l in f.read().decode("latin-1").splitlines() if l.startswith("Status: ")]
        ts.check(steps and steps[-1] == 9, f"{label}: the log ends with step 9 ({steps})")
        script = os.path.join(ftp_root, "cgi-bin", "news")
        left = sorted(os.listdir(script)) if os.path.isdir(script) else []
        ts.check(not [f for f in left if f.endswith((".pm", ".pl", ".ini", ".pack", ".html"))],
                 f"{label}: the job is gone from the server")
    finally:
        web.stop()
        ftpd.stop()


def main():
    work = sys.argv[1]
    upload = "STATUS " + english("2037")
    pause = "STATUS " + english("2022")
    cleanup = "STATUS " + english("2025")

    def after(text, delay=0.0):
        def trigger(line, outbox):
            if line == text:
                time.sleep(delay)
                return True
            return False
        return trigger

    def in_request(line, outbox):
        # The mailer is busy with reader15: kill the program in that request.
        for name in os.listdir(outbox):
            with open(os.path.join(outbox, name), "rb") as f:
                if b"reader15@" in f.read():
                    return True
        return False

    scenario(work, "upload", after(upload, 0.05))
    scenario(work, "between-requests", after(pause))
    scenario(work, "in-request", lambda line, outbox: line.startswith("STATUS") and in_request(line, outbox),
             slow_address="reader15@")
    scenario(work, "clean-up", after(cleanup, 0.05))
    if ts.failures:
        print(f"{len(ts.failures)} check(s) failed")
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
