"""Program folders for the printing end-to-end tests: letters with articles
and pictures, a template with a print layout, and a subscriber database."""
import os
import shutil
import sqlite3
import struct
import subprocess

MM = 72 / 25.4  # points per millimetre in the PDF


def write_bmp(path, width, height, rgb):
    """A plain 24-bit BMP of one colour with a darker frame."""
    row = bytearray()
    pad = (4 - (width * 3) % 4) % 4
    data = bytearray()
    for y in range(height):
        row = bytearray()
        for x in range(width):
            edge = x < 8 or y < 8 or x >= width - 8 or y >= height - 8
            r, g, b = (c // 3 for c in rgb) if edge else rgb
            row += bytes((b, g, r))
        data += row + b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 11811, 11811, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + info + data)


def records(pairs):
    text = "".join("\x05%s=%s\x05" % kv for kv in pairs) + "\r\n"
    return text.encode("cp1252")


def ini(text):
    return text.replace("\n", "\r\n").encode("cp1252")


def program_folder(root, source):
    shutil.copytree(os.path.join(source, "data"), os.path.join(root, "data"))
    if os.path.isdir(os.path.join(source, "aud")):
        shutil.copytree(os.path.join(source, "aud"), os.path.join(root, "aud"))
    for sub in ("ltrs", "mod"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def subscribers(path, rows):
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE IF NOT EXISTS Subscribers (ID TEXT, Name TEXT, EMail TEXT, A1 TEXT, A2 TEXT, A3 TEXT, A4 TEXT)")
    for i, r in enumerate(rows, 1):
        db.execute("INSERT INTO Subscribers VALUES (?, ?, ?, ?, ?, ?, ?)", ("%06X" % i,) + tuple(r))
    db.commit()
    db.close()


def run(cmd, env=None):
    return subprocess.run(cmd, env=env, capture_output=True, text=True)


def words(pdf):
    """Every word of the PDF as (page, text, xMin, yMin, xMax, yMax) in points."""
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True, check=True).stdout
    result = []
    page = 0
    import re
    for line in out.splitlines():
        if "<page " in line:
            page += 1
        m = re.search(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*)</word>', line)
        if m:
            result.append((page, m.group(5), float(m.group(1)), float(m.group(2)), float(m.group(3)), float(m.group(4))))
    return result


def pages(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return -1


def images(pdf):
    """(page, width, height) of every image in the PDF."""
    out = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True, check=True).stdout
    result = []
    for line in out.splitlines()[2:]:
        f = line.split()
        if len(f) > 4 and f[2] == "image":
            result.append((int(f[0]), int(f[3]), int(f[4])))
    return result


def fonts(pdf):
    return subprocess.run(["pdffonts", pdf], capture_output=True, text=True, check=True).stdout
