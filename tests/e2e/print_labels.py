"""Prints address labels through the real label writer (print_driver) from a
real SQLite subscriber database and checks the PDF grid and print.log."""
import os
import re
import sys

from print_fixture import MM, fonts, ini, pages, program_folder, run, subscribers, words

work, source, binary = sys.argv[1], sys.argv[2], sys.argv[3]
driver = os.path.join(binary, "tests", "printing", "print_driver")
home = os.path.join(work, "home")
program_folder(home, source)
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


rows = []
for i in range(1, 33):
    email = "s%d@example.com" % i if i in (7, 32) else ""  # left out; the last row too
    rows.append(("Name%d Person" % i, email, "Street %d" % i, "12345 Town", "", ""))
subscribers(os.path.join(home, "data", "sbscrs"), rows)
settings_path = os.path.join(home, "data", "let.in")
base = open(settings_path, "rb").read()
LBLW = "\n[LblW]\nF0=Arial\nF1=10\nF2=Regular\nX1=5\nX2=63\nY1=10\nY2=34\nH=3\nV=8\nSSet=2\nNoEm=2\n"
with open(settings_path, "wb") as f:
    f.write(base + ini(LBLW))
env = dict(os.environ, QUILLPOST_HOME=home, QT_QPA_PLATFORM="offscreen")

out = os.path.join(work, "labels.pdf")
r = run([driver, "labels", out], env)
check(r.returncode == 0, "full print: exit %d %s" % (r.returncode, r.stderr))
if failures:
    sys.exit(1)
check(pages(out) == 2, "30 labels at 3 x 8 give 2 sheets (%d)" % pages(out))
w = words(out)
names = [x for x in w if x[1].startswith("Name")]
check(len(names) == 30, "30 labels (%d)" % len(names))
left, top = 10 * MM, 10 * MM
first = [x for x in names if x[1] == "Name1"][0]
check(first[0] == 1 and abs(first[2] - (left + 5 * MM)) < 1.5 and abs(first[3] - (top + 10 * MM)) < 3,
      "label 1 at 5/10 mm: %s" % (first,))
# Name7 is left out: Name8 takes position 7, row 3 column 1.
eighth = [x for x in names if x[1] == "Name8"][0]
check(abs(eighth[2] - (left + 5 * MM)) < 1.5 and abs(eighth[3] - (top + 78 * MM)) < 3, "label 8 in row 3: %s" % (eighth,))
second = [x for x in names if x[1] == "Name2"][0]
check(abs(second[2] - (left + 68 * MM)) < 1.5, "column 2 at 68 mm: %s" % (second,))
last_page = [x for x in names if x[0] == 2]
check(len(last_page) == 6, "6 labels on sheet 2 (%d)" % len(last_page))
check(not [x for x in w if "example.com" in x[1]], "no e-mail address printed")
street = [x for x in w if x[1] == "Street" and x[0] == 1][0]
check(street[3] > first[3] + 8, "the second line one text line lower")
check("LiberationSans" in fonts(out), "Arial prints as Liberation Sans")

log_path = os.path.join(home, "data", "print.log")
log = open(log_path, "rb").read()
pattern = rb"^\r\n\d{4}-\d\d-\d\d \d\d:\d\d\.\d\d_{15}\r\nPrinted 2 sheets\.\r\nPrinted 30 labels\.\r\n\r\n$"
check(re.match(pattern, log) is not None, "print.log bytes: %r" % log)

# A test sheet: one page, no log entry.
test = os.path.join(work, "test.pdf")
r = run([driver, "labels", test, "test"], env)
check(r.returncode == 0 and pages(test) == 1, "test sheet: %d" % r.returncode)
check(len([x for x in words(test) if x[1].startswith("Name")]) == 24, "a full first sheet")
check(open(log_path, "rb").read() == log, "a test sheet writes no log entry")

# A grid past the page: "994", the failure path, nothing printed.
with open(settings_path, "wb") as f:
    f.write(base + ini(LBLW.replace("H=3", "H=4")))
bad = os.path.join(work, "bad.pdf")
r = run([driver, "labels", bad], env)
check(r.returncode == 1 and "box 994" in r.stderr and not os.path.exists(bad), "grid past the page: %d %s" % (r.returncode, r.stderr))
check(open(log_path, "rb").read() == log, "a failed run writes no log entry")

# No database: "996" before the printer dialog.
os.remove(os.path.join(home, "data", "sbscrs"))
with open(settings_path, "wb") as f:
    f.write(base + ini(LBLW))
r = run([driver, "labels", os.path.join(work, "none.pdf")], env)
check(r.returncode == 2 and "box 996" in r.stderr, "no database: %d %s" % (r.returncode, r.stderr))

sys.exit(1 if failures else 0)
