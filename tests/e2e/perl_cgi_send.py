"""A whole send job through lighttpd, with CR LF job files (an FTP server that
stores text uploads as sent) and LF job files (one that converts them), a
request that times out in the middle of a batch and one that is killed."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import perl_cgi_job as pj  # noqa: E402

failures = []
FINAL = ("OK 200", "NOK 600", "NOK 601 job comlpleted already", "NOK 602 no patches, nothing to send")


def check(ok, what):
    print(("ok     " if ok else "FAILED ") + what)
    if not ok:
        failures.append(what)


def post_until_done(server, path, limit=20, timeout=30):
    words = []
    for _ in range(limit):
        words.append(pj.status_word(server.post(path, timeout=timeout)))
        if words[-1] in FINAL:
            break
    return words


def check_job(label, folder, capture, addresses, page_path, subject, repeated=()):
    """`repeated`: addresses that may arrive twice, because a request was
    stopped while the mailer had them and before their progress was
    recorded; at most one of them does."""
    counts = {}
    for m in pj.messages(capture):
        counts[str(m["to"])] = counts.get(str(m["to"]), 0) + 1
    twice = sorted(a for a, n in counts.items() if n == 2)
    check(sorted(counts) == sorted(addresses) and all(n in (1, 2) for n in counts.values())
          and len(twice) <= 1 and set(twice) <= set(repeated),
          f"{label}: every address received its message, at most one of {sorted(repeated)} twice (got {counts})")
    msgs = pj.messages(capture)
    check(all(str(m["subject"]) == subject for m in msgs), f"{label}: the subject arrives as written")
    with open(page_path, "rb") as f:
        page = f.read()
    bodies = [[p for p in m.walk() if p.get_content_type() == "text/html"][0].get_payload(decode=True)
              for m in msgs]
    check(all(b == page + b"\n" for b in bodies), f"{label}: the body is the page")
    ini = pj.entries(os.path.join(folder, "vexsend.ini"))
    sent = len(addresses)
    check(ini.get("completed") == "1" and ini.get("current_patch") == "3"
          and ini.get("send_succe") == str(sent) and ini.get("send_fail") == "0",
          f"{label}: settings file completed=1 current_patch=3 send_succe={sent} send_fail=0 "
          f"(got {ini.get('completed')} {ini.get('current_patch')} {ini.get('send_succe')} {ini.get('send_fail')})")
    for n in (1, 2, 3):
        pack = pj.entries(os.path.join(folder, f"{n:06d}.pack"))
        batch = [pack[str(k)] for k in range(1, int(pack["recipients_count"]) + 1)]
        check(pack.get("completed") == "1" and all(pack.get(a) == "1" for a in batch),
              f"{label}: batch file {n} completed with every status 1")
    left = sorted(name for name in os.listdir(folder) if "progress" in name or ".tmp" in name)
    check(left == [], f"{label}: no progress or temporary file left (got {left})")


def main():
    work = sys.argv[1]
    root = os.path.join(work, "www")
    scripts = os.path.join(root, "cgi-bin", "news")
    subject = "Letter 12: Caf\u00e9 \u20ac news"
    addresses = [f"reader{i:02d}@example.org" for i in range(1, 9)]
    jobs = {}
    for label, eol in (("crlf", "\r\n"), ("lf", "\n")):
        folder = os.path.join(scripts, label)
        jobs[label] = (folder, pj.make_job(folder, addresses, pack=3, eol=eol, subject=subject))

    # The timeout job: the mailer keeps the request busy on reader05 after
    # storing its message, longer than the client waits.
    slow = os.path.join(work, "slow-mailer.sh")
    slow_capture = os.path.join(work, "slow-capture")
    os.makedirs(slow_capture)
    with open(slow, "w") as f:
        f.write(f"""#!/bin/sh
f=$(mktemp '{slow_capture}/msg.XXXXXX')
cat > "$f"
if grep -q '^To: reader05@' "$f" && [ ! -e '{slow_capture}/slept' ]; then
  : > '{slow_capture}/slept'
  sleep 4
fi
exit 0
""")
    os.chmod(slow, 0o755)
    timeout_folder = os.path.join(scripts, "timeout")
    pj.make_job(timeout_folder, addresses, pack=3, mailer=slow, subject=subject)

    # The killed job: the mailer kills the request's script after storing the
    # message for reader05 and before it answers, so the web server answers
    # with a broken reply and reader05 is left to the next request.
    killer = os.path.join(work, "killer-mailer.sh")
    killer_capture = os.path.join(work, "killer-capture")
    os.makedirs(killer_capture)
    with open(killer, "w") as f:
        f.write(f"""#!/bin/sh
f=$(mktemp '{killer_capture}/msg.XXXXXX')
cat > "$f"
if grep -q '^To: reader05@' "$f" && [ ! -e '{killer_capture}/killed' ]; then
  : > '{killer_capture}/killed'
  kill -9 $PPID
fi
exit 0
""")
    os.chmod(killer, 0o755)
    killed_folder = os.path.join(scripts, "killed")
    pj.make_job(killed_folder, addresses, pack=3, mailer=killer, subject=subject)

    server = pj.Server(work, root)
    try:
        for label, (folder, capture) in jobs.items():
            path = f"cgi-bin/news/{label}/vexsend.pl"
            check(pj.status_word(server.post(path, method="GET")) == "NOK 600", f"{label}: GET answers NOK 600")
            check(pj.status_word(server.post(path, body="v=0100&send_ID=1")) == "NOK 600",
                  f"{label}: a wrong code answers NOK 600")
            words = post_until_done(server, path)
            check(words == ["NOK 400 rock n roll", "NOK 400 rock n roll", "OK 200"],
                  f"{label}: status words NOK 400, NOK 400, OK 200 (got {words})")
            check(pj.status_word(server.post(path)) == "NOK 601 job comlpleted already",
                  f"{label}: a request after the end answers NOK 601")
            check_job(label, folder, capture, addresses, os.path.join(folder, "index.html"), subject)

        path = "cgi-bin/news/timeout/vexsend.pl"
        first = server.post(path, timeout=30)
        second = server.post(path, timeout=1)
        check(second is None, "timeout: the second request timed out in the middle of its batch")
        words = post_until_done(server, path, timeout=30)
        check(words[-1] == "OK 200", f"timeout: posting again ends with OK 200 (got {words})")
        check(pj.status_word(first) == "NOK 400 rock n roll", "timeout: first batch")
        # The web server may stop the request whose client went away; then
        # the address in flight is mailed again.
        check_job("timeout", timeout_folder, slow_capture, addresses,
                  os.path.join(timeout_folder, "index.html"), subject, repeated=("reader05@example.org",))

        path = "cgi-bin/news/killed/vexsend.pl"
        words = post_until_done(server, path)
        check(words[-1] == "OK 200" and words[1] not in FINAL + ("NOK 400 rock n roll",),
              f"killed: the killed request gave no status word, posting again ends with OK 200 (got {words})")
        check_job("killed", killed_folder, killer_capture, addresses,
                  os.path.join(killed_folder, "index.html"), subject, repeated=("reader05@example.org",))
        check(sum(str(m["to"]) == "reader05@example.org" for m in pj.messages(killer_capture)) == 2,
              "killed: the address whose mailer had not answered is mailed again")
    finally:
        server.stop()
        if failures:
            with open(os.path.join(work, "error.log"), errors="replace") as f:
                print(f.read())

    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)
    print("all checks passed")


main()
