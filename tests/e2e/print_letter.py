"""Prints a letter through the real printing window (print_driver) and checks
the PDF: header pictures on every page, places in millimetres, the narrow
column beside the article picture, page numbers, copies and the print record."""
import os
import sys

from print_fixture import MM, images, pages, program_folder, records, ini, run, words, write, write_bmp, fonts

work, source, binary = sys.argv[1], sys.argv[2], sys.argv[3]
driver = os.path.join(binary, "tests", "printing", "print_driver")
home = os.path.join(work, "home")
program_folder(home, source)
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


LAYOUT = """[Model]
Name=Model1
[Header]
Images=2
1img=head.bmp
1width=100
2img=logo.bmp
NextPageHeader=1
[Articles]
TextLeft=10
FirstTop=45
NextPageTop=40
TextWidth=90
WideTextWidth=170
EditionLeft=120
EditionTop=30
ImageLeft=105
ImageFrame=1
ImageFrameWeight=3
ImageFramePadding=2
[Fonts]
Fontname=Times New Roman
CaptionFontSize=16
CaptionFontBold=1
PreambleFontSize=12
TextFontSize=10
TextFontName=Arial
EditionTextFontSize=9
"""
model = os.path.join(home, "mod", "Model1")
write(os.path.join(model, "set.inf"), ini("[Model]\n1=page.mod\n"))
write(os.path.join(model, "printer", "print.inf"), ini(LAYOUT))
write_bmp(os.path.join(model, "printer", "head.bmp"), 1200, 300, (30, 60, 150))
write_bmp(os.path.join(model, "printer", "logo.bmp"), 300, 300, (200, 120, 20))
letter = os.path.join(home, "ltrs", "A1B2C3")
body = " ".join("Lorem%d ipsum dolor sit amet." % i for i in range(260))
write(os.path.join(letter, "indx.i"), records([("Name", "Spring letter"), ("Edition", "Number 12"), ("Printed", "0"), ("PrintModel", "Model1"),
                                                ("AOrd", "AAA001\x03AAA002\x03")]))
write(os.path.join(letter, "AAA001.news"), records([("Txt0", "Opening"), ("Txt1", "A short preamble."),
                                                     ("Txt2", body), ("PrnIma", "pic.bmp"), ("ImaTxt", "The picture")]))
write(os.path.join(letter, "AAA002.news"), records([("Txt0", "Closing"), ("Txt1", ""), ("Txt2", "Last words.")]))
write_bmp(os.path.join(letter, "pic.bmp"), 600, 900, (40, 160, 60))

env = dict(os.environ, QUILLPOST_HOME=home, QT_QPA_PLATFORM="offscreen")
one = os.path.join(work, "one.pdf")
r = run([driver, "letter", "A1B2C3", one], env)
check(r.returncode == 0, "one copy: exit %d %s" % (r.returncode, r.stderr))
if failures:
    sys.exit(1)

n = pages(one)
check(n >= 2, "several pages (%d)" % n)
w = words(one)
left = 10 * MM  # the printable area starts 10 mm in


def at(word, page=None):
    return [x for x in w if x[1] == word and (page is None or x[0] == page)]


# Header pictures on every page: 1200 x 300 and 300 x 300 pixels.
imgs = images(one)
for p in range(1, n + 1):
    sizes = sorted((iw, ih) for (ip, iw, ih) in imgs if ip == p)
    check((1200, 300) in sizes and (300, 300) in sizes, "header pictures on page %d: %s" % (p, sizes))
check(sum(1 for (ip, iw, ih) in imgs if (iw, ih) == (600, 900)) == 1, "one article picture")

# Places in millimetres from the printable area.
ed = at("Number")
check(ed and abs(ed[0][2] - (left + 120 * MM)) < 2 and abs(ed[0][3] - (left + 30 * MM)) < 3, "edition at 120/30 mm: %s" % ed[:1])
op = at("Opening")
check(op and op[0][0] == 1 and abs(op[0][2] - (left + 10 * MM)) < 2 and abs(op[0][3] - (left + 45 * MM)) < 3,
      "caption at 10/45 mm: %s" % op[:1])
cap = at("picture")
# picture 51 x 76 mm at (105, 45): its caption at 45 + 76 + 2 = 123 mm
check(cap and abs(cap[0][2] - (left + 105 * MM)) < 30 and abs(cap[0][3] - (left + 123 * MM)) < 3, "picture caption: %s" % cap[:1])

# Beside the picture the body stays in the narrow column (10 + 90 mm); below it, it is wide.
narrow_right = left + 100 * MM
beside = [x for x in w if x[0] == 1 and x[1].startswith("Lorem") and x[3] < left + 128 * MM]
below = [x for x in w if x[0] == 1 and x[1].startswith("Lorem") and x[3] > left + 135 * MM]
check(beside and max(x[4] for x in beside) <= narrow_right + 1, "narrow column beside the picture")
check(below and max(x[4] for x in below) > narrow_right + 20, "wide column below the picture")

# "Sida n" at mid-width, at the top edge, on every page after the first.
for p in range(1, n + 1):
    s = at("Sida", p)
    if p == 1:
        check(not s, "no page number on page 1")
    else:
        check(s and abs(s[0][2] - (left + 95 * MM)) < 2 and s[0][3] < left + 3 * MM, "Sida on page %d: %s" % (p, s[:1]))
        num = [x for x in w if x[0] == p and x[1] == str(p)]
        check(bool(num), "page number %d" % p)

check("LiberationSerif-Bold" in fonts(one) and "LiberationSans" in fonts(one), "Times New Roman and Arial print as Liberation")

# Two copies: the PDF printer makes no copies, so the letter is painted twice, each from page 1.
two = os.path.join(work, "two.pdf")
r = run([driver, "letter", "A1B2C3", two, "2"], env)
check(r.returncode == 0, "two copies: exit %d %s" % (r.returncode, r.stderr))
check(pages(two) == 2 * n, "two copies give %d pages (%d)" % (2 * n, pages(two)))
w2 = words(two)
check(sum(1 for x in w2 if x[1] == "Opening") == 2 and [x[0] for x in w2 if x[1] == "Opening"][1] == n + 1,
      "the second copy starts on a page of its own")
check(sum(1 for x in w2 if x[1] == "Sida") == 2 * (n - 1), "page numbers restart in each copy")

index = open(os.path.join(letter, "indx.i"), "rb").read().decode("cp1252")
check("\x05Printed=3\x05" in index, "Printed counts 1 + 2 copies")
check("\x05PrintModel=Model1\x05" in index, "PrintModel recorded")
settings = open(os.path.join(home, "data", "let.in"), "rb").read().decode("cp1252")
check("LID=A1B2C3" in settings, "LastPrint LID recorded")

# A missing header picture: "273", then "275"; the letter still prints.
os.remove(os.path.join(model, "printer", "logo.bmp"))
three = os.path.join(work, "three.pdf")
r = run([driver, "letter", "A1B2C3", three], env)
check(r.returncode == 0 and "box 273" in r.stderr and "box 275" in r.stderr, "missing header picture: %s" % r.stderr)

# A layout value past 16 bits: the run fails with "275", and no PDF is left.
write(os.path.join(model, "printer", "print.inf"), ini(LAYOUT.replace("FirstTop=45", "FirstTop=99999")))
four = os.path.join(work, "four.pdf")
r = run([driver, "letter", "A1B2C3", four], env)
check(r.returncode == 1 and "box 275" in r.stderr and not os.path.exists(four), "failed run: %d %s" % (r.returncode, r.stderr))
index = open(os.path.join(letter, "indx.i"), "rb").read().decode("cp1252")
check("\x05Printed=4\x05" in index, "a failed run keeps Printed")

# An unknown letter: no run.
r = run([driver, "letter", "NOSUCH", os.path.join(work, "five.pdf")], env)
check(r.returncode == 2, "no run for an unknown letter: %d" % r.returncode)

sys.exit(1 if failures else 0)
