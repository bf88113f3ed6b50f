"""The send window prepares a job; the server modules mail it to "OK 200".
Every valid distinct address gets exactly one message whose HTML is the
built index.html."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import perl_cgi_job as pj  # noqa: E402

failures = []


def check(ok, what):
    print(("ok     " if ok else "FAILED ") + what)
    if not ok:
        failures.append(what)


def main():
    work = sys.argv[1]
    source = os.environ["QP_SOURCE_DIR"]
    driver = os.path.join(os.environ["QP_BINARY_DIR"], "tests", "sending", "sendprep_driver")
    home = os.path.join(work, "home")
    os.makedirs(home)
    shutil.copytree(os.path.join(source, "data"), os.path.join(home, "data"))
    root = os.path.join(work, "www")
    job = os.path.join(root, "cgi-bin", "news", "job")
    os.makedirs(job)
    env = dict(os.environ, QUILLPOST_HOME=home, XDG_CONFIG_HOME=os.path.join(work, "config"),
               QT_QPA_PLATFORM="offscreen")
    run = subprocess.run([driver, "server", job], env=env, capture_output=True, text=True)
    print(run.stdout + run.stderr)
    check(run.returncode == 0, "the send window prepared the job and handed it on")
    if run.returncode != 0:
        sys.exit(1)
    subject = run.stdout.split("subject=", 1)[1].strip()
    with open(os.path.join(job, "expected.txt")) as f:
        expected = f.read().split()
    with open(os.path.join(job, "packindex"), "rb") as f:
        batches = int(f.readline().split(b"=")[1])

    # What the send engine adds: the modules, the start script and the job
    # settings file in the layouts the server reads, and the capture mailer.
    capture = job + ".capture"
    os.makedirs(capture)
    script = r"""
my ($dir, $capture, $batches, $subject) = @ARGV;
my $mailer = "$capture.mailer.sh";
JobFixture::spew($mailer, JobFixture::capture_mailer_text($capture), 0755);
JobFixture::spew("$dir/$_", JobFixture::slurp("$JobFixture::MODULE_DIR/$_")) for JobFixture::module_names();
JobFixture::spew("$dir/vexsend.ini", JobFixture::ini_text(eol => "\r\n", code => '""" + pj.CODE + r"""',
    send_max => 4, sender => 'news@example.org', mailer => $mailer, subject => $subject, batches => $batches));
JobFixture::spew("$dir/vexsend.pl", JobFixture::script_text("\r\n", "#!$^X --"), 0755);
"""
    subprocess.run(["perl", "-I" + pj.FIXTURE_LIB, "-MJobFixture", "-e", script, job, capture, str(batches),
                    subject], check=True)

    server = pj.Server(work, root)
    try:
        words = []
        for _ in range(batches + 5):
            words.append(pj.status_word(server.post("cgi-bin/news/job/vexsend.pl")))
            if words[-1] not in ("NOK 400 rock n roll",):
                break
        check(words[-1] == "OK 200", f"the job is mailed to OK 200 (got {words})")
        msgs = pj.messages(capture)
        got = sorted(str(m["to"]) for m in msgs)
        check(got == sorted(expected), f"every valid distinct address got exactly one message ({len(got)} of "
              f"{len(expected)})")
        with open(os.path.join(job, "index.html"), "rb") as f:
            page = f.read()
        bodies = [[p for p in m.walk() if p.get_content_type() == "text/html"][0].get_payload(decode=True)
                  for m in msgs]
        check(bool(bodies) and all(b == page + b"\n" for b in bodies), "each message's HTML is the built index.html")
        check(all(str(m["subject"]) == subject for m in msgs), "the subject is the letter's")
    finally:
        server.stop()
        if failures and os.path.exists(os.path.join(work, "error.log")):
            with open(os.path.join(work, "error.log"), errors="replace") as f:
                print(f.read())
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)
    print("all checks passed")


main()
