#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into corpus/<target>/.

The seeds are small files of our own: hand-written settings, record and list
texts, parts of the project's shipped data, and tiny pictures made here (the
JPEG and TIFF seeds by ImageMagick when it is there). Run it again after
changing a seed; the files are kept in the project, as are the reproducers of
mended findings (corpus/fuzz_pictures/bmp_overflowing_rows*,
corpus/fuzz_httpresponse/bad_size_line_past_limit), which this
script leaves alone."""
import os, struct, subprocess, sys, tempfile, zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, '..', '..'))
E5, E3, E4 = b'\x05', b'\x03', b'\x04'


def put(target, name, data):
    folder = os.path.join(HERE, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def shipped(path, limit=3000):
    with open(os.path.join(ROOT, path), 'rb') as f:
        return f.read()[:limit]


def rec(key, value):
    return E5 + key + b'=' + value + E5


def png(w, h):
    raw = b''.join(b'\x00' + b''.join(bytes([(x * 40) & 255, (y * 60) & 255, 128]) for x in range(w))
                   for y in range(h))
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def bmp(w, h):
    row = b''.join(bytes([x * 30 & 255, 200, 90]) for x in range(w))
    row += b'\x00' * ((4 - len(row) % 4) % 4)
    pixels = row * h
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def gif():
    # 2 x 2, two colours, LZW minimum code size 2.
    return (b'GIF89a' + struct.pack('<HHBBB', 2, 2, 0x80, 0, 0) + b'\xff\x00\x00\x00\x00\xff'
            + b',' + struct.pack('<HHHHB', 0, 0, 2, 2, 0) + b'\x02\x03\x84\x1d\x05\x00;')


def psd(mode, channels, data, depth=8, w=2, h=2, compression=0, mode_data=b''):
    return (b'8BPS' + struct.pack('>H6sHIIHH', 1, b'\0' * 6, channels, h, w, depth, mode)
            + struct.pack('>I', len(mode_data)) + mode_data + struct.pack('>I', 0) + struct.pack('>I', 0)
            + struct.pack('>H', compression) + data)


def magick(ext):
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, 'p.' + ext)
        try:
            subprocess.run(['convert', '-size', '3x2', 'xc:red', out], check=True, timeout=60,
                           capture_output=True)
            with open(out, 'rb') as f:
                return f.read()
        except (OSError, subprocess.SubprocessError):
            return None


def main():
    ini = b'[F]\r\nLng=english.lng\r\n[DocSet]\r\nWrap=1\r\nCSubscr=a\x82b\r\n\r\n[Audio]\r\nUser1="s.wav"\r\n'
    for t in ('fuzz_ini', 'fuzz_multilineini'):
        put(t, 'settings', ini)
        put(t, 'lone_lf', b'[S]\r\nA=1\n')
        put(t, 'lf_only', b'[S]\nA=1\nB= two \n[T]\nA=x\n')
        put(t, 'lone_cr', b'[S]\rA=1\r\x00S\x00K\x00v')
        put(t, 'split-request', b'[FTP]\r\n08=old\r\n\x00\x03FTP\x00\x00\x00\x00\x00\x0208abc def')
        put(t, 'empty', b'')
    put('fuzz_multilineini', 'breaks', b'[S]\r\nA=1\r\n\x00\x01S\x00\x00\x00\x00\x00\x00\x00\x01Kone\ntwo\r\nthree')
    put('fuzz_lang', 'english', shipped('data/english.lng'))
    put('fuzz_lang', 'small', b'[Str]\r\n088=No file.\r\n001=a\x82b\r\n[Cap]\r\n001=Cap\r\n[Str] more\r\n002=x\n')
    put('fuzz_letin', 'shipped', shipped('data/let.in'))
    put('fuzz_letin', 'small', b'[Help]\r\nCol=NoCol\r\n[DocSet]\r\nWrap=3\r\nFontAC=9\r\nCSubscr=\r\n[Audio]\r\nNoFly=1\r\n')
    for n in (b'-1', b'5', b'6'):
        put('fuzz_letin', 'font_' + n.decode(), b'[DocSet]\r\nFontAC=' + n + b'\r\nWrap=' + n + b'\r\n')
    index = rec(b'ID', b'L1') + rec(b'Name', b'Spring') + rec(b'AOrd', b'A1\x03A2\x03') + b'\r\n'
    article = rec(b'ID', b'A1') + rec(b'Txt0', b'Caption') + rec(b'Txt2', b'Body\r\ntext') + rec(b'Prea', b'1') + b'\r\n'
    put('fuzz_records', 'index', index)
    put('fuzz_records', 'article', article + b'\x00\x03AOrd\x00\x00\x00value')
    put('fuzz_records', 'unclosed', E5 + b'ID=A1' + E5 + E5 + b'Txt0=open')
    put('fuzz_idlists', 'order', b'A1\x03A2\x03\x00A1 A2')
    put('fuzz_idlists', 'tail', b'A1\x03Z9\x00A1 Z9')
    put('fuzz_idlists', 'empty_entries', b'\x03\x03A1\x03\x00A1')
    put('fuzz_setinf', 'shipped', shipped('mod/Standard/set.inf'))
    put('fuzz_setinf', 'small', b'[ImgB]\r\nFBld1=1\r\nFSiz1=14\r\nF2transp=1\r\nF1bgc=255\r\n')
    put('fuzz_setinf', 'limits', b'[ImgB]\r\nFBld1=9223372036854775808\r\nFSiz1=-9223372036854775809\r\n'
        b'F1bgc=18446744073709551616\r\nF2transp=99999999999999999999\r\n')
    put('fuzz_draft', 'shipped', shipped('data/tvtdef/Default.drft'))
    put('fuzz_draft', 'small', b'[ImgB]\r\nMFbrdc=16777215\r\nPicHd=head.gif\r\nImaW=abc\r\n')
    put('fuzz_draft', 'quoted_values', b'[D]\r\nPicHd=""a.gif""\r\nFSiz0=\'"3"\'\r\nPicBgr=" b.png "\r\n')
    put('fuzz_printinf', 'shipped', shipped('mod/Standard/printer/print.inf'))
    put('fuzz_printinf', 'default', b'\x03' + shipped('data/tvotmpl/print.inf'))
    # a damaged picture count: every picture's keys are looked up
    put('fuzz_printinf', 'header_count', b'\x03[Header]\r\nImages=32000\r\n1img=a.jpg\r\n')
    put('fuzz_printinf', 'limits', b'\x03[Header]\r\nImages=1\r\n1img=a.jpg\r\n1left=32768\r\n1top=-32769\r\n'
        b'[Articles]\r\nTextLeft=32767.5\r\nFirstTop=-32768\r\nTextWidth=1e9\r\n')
    mlst = b'a@example.org' + E5 + b'b@example.org' + E5 + E3 + b'Friends' + E3 + E4 + b'C=2' + E4 + b'\r\n'
    put('fuzz_maillist', 'list', mlst)
    put('fuzz_maillist', 'damaged', b'a@x' + E5 + E3 + b'open name' + E4 + b'C=x')
    put('fuzz_addrbook', 'book', E5 + b'a@example.org' + E5 + E5 + b'b@example.org' + E5 + b'\r\n')
    put('fuzz_addrbook', 'open_end', E5 + b'a@x' + E5 + E5 + b'last\r\n')
    put('fuzz_addressimport', 'lines', b'a@example.org\r\nb@example.org\r\n\r\nnot an address\r\nc@d.de')
    put('fuzz_addressimport', 'blank', b'   \r\n  ')
    put('fuzz_subscriberids', 'ids', E5 + b'6B69C5' + E5 + E5 + b'6B69C6' + E5 + b'\r\n')
    put('fuzz_subscriberids', 'taken', b'6B69C5' + E5 + E5 + b'6B69C5' + E5)
    kanet = b'[FTP]\r\n00=ftp.example.org\r\n01=21\r\n02=user\r\n03={QP1}AAAA\r\n08=http://example.org\r\n11=50\r\n'
    put('fuzz_netsettings', 'kanet', kanet)
    put('fuzz_netsettings', 'shifted', b'[FTP]\r\n03=\xf0\xe1\xf3\xf3\r\n')
    put('fuzz_netsettings', 'ism', b'[ISM]\r\n000=L1\r\n001=Standard\r\n100=2\r\n101=1A.mlst\r\n102=2B.mlst\r\n100000=1\r\n100001=a@x\r\n')
    put('fuzz_htmlpage', 'text', b'first line\n second line <b>bold</b> & more')
    put('fuzz_htmlpage', 'part', b'words\x00' + shipped('mod/Standard/Standard_2.mod'))
    # Transport: the first byte picks the reader's limit (0x80 and up: the
    # program's own), the next two where the bytes are cut into pieces.
    big, small = b'\x80', b'\x02'
    ftp = {
        'greeting': b'220-Welcome to the\r\n220-test server\r\n\r\n 220 not yet\r\n220 ready\r\n'
                    b'331 Password required\r\n230 Logged in\r\n',
        'lone_lf': b'200 OK\n150 open\n226 done\n',
        'transfer': b'150 Opening BINARY mode data connection\r\n226 Transfer complete\r\n',
        'odd_lines': b'garbage\r\n250\r\n1234 odd\r\n230-a\r\n231 other code\r\n230 end\r\nrest',
        'pasv': b'227 Entering Passive Mode (127,0,0,1,4,1)\r\n',
        'cr_split': b'257 "/a ""b"""\r\r\n421 bye\r',
    }
    for name, data in ftp.items():
        put('fuzz_ftpreply', name, big + b'\x12\x34' + data)
    put('fuzz_ftpreply', 'too_long', small + b'\x55\x66' + b'220-' + b'x' * 40 + b'\r\n220 ready\r\n')
    pasv = {
        'plain': b'227 Entering Passive Mode (127,0,0,1,4,1)',
        'blanks': b'227 Entering Passive Mode ( 10, 0, 0, 5, 16, 1 )',
        'no_parentheses': b'227 Entering Passive Mode 127,0,0,1,4,1',
        'too_big': b'227 Entering Passive Mode (127,0,0,1,300,1)',
        'five_numbers': b'227 Entering Passive Mode (127,0,0,1,4)',
        'port_zero': b'227 Entering Passive Mode (1,2,3,4,0,0)',
        'zeros': b'227 =(010,000,000,001,255,255)',
        'address': b'192.168.001.2',
    }
    for name, data in pasv.items():
        put('fuzz_pasvport', name, data)
    ok = b'HTTP/1.1 200 OK\r\n'
    chunked = ok + b'Transfer-Encoding: chunked\r\n\r\n'
    http = {
        'plain': ok + b'Content-Type: text/plain\r\n\r\nMode: 2\r\nOK 200\r\n',
        'length': ok + b'Content-Length: 6\r\n\r\nOK 200 and more',
        'chunked': chunked + b'5;ext=1\r\nHello\r\n6\r\n world\r\n0\r\nX-Trailer: 1\r\n\r\nafter',
        'bad_chunk': chunked + b'5\r\nHello\r\nzz\r\nmore\r\n',
        'huge_chunk': chunked + b'ffffffffffffffffff\r\nab',
        'chunk_like_end': chunked + b'8\r\nA\r\n0\r\n\r\n\r\n5\r\nmore!\r\n0\r\n\r\n',
        'continue': b'HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n'
                    b'HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nfine',
        'lf_only': b'HTTP/1.1 200 OK\nContent-Length: 12\n\nline1\r\n\r\nline2',
        'coding_and_length': ok + b'Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n4\r\ndefg\r\n0\r\n\r\n',
        'negative_length': ok + b'Content-Length: -1\r\n\r\nbody',
        'gzip': ok + b'Transfer-Encoding: gzip\r\n\r\nxx',
        'not_found': b'HTTP/1.1 404 Not Found\r\n\r\n',
        'zeros_length': ok + b'Content-Length: 0000000000000000000000006\r\n\r\nOK 200 and more',
        'huge_length': ok + b'Content-Length: 99999999999999999999999\r\n\r\nOK 200',
        'hex_prefix_chunk': chunked + b'0x11\r\n' + b'x' * 17 + b'\r\n0\r\n\r\n',
        'junk_chunk': chunked + b'5\r\nHello\r\n0junk\r\n\r\n',
        'chunk_without_crlf': chunked + b'5\r\nHelloXX\r\n0\r\n\r\n',
        'no_content': b'HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\nhello',
        'short_code': b'HTTP/1.1 2 OK\r\n\r\nOK 200',
    }
    for name, data in http.items():
        put('fuzz_httpresponse', name, big + b'\x12\x34' + data)
    put('fuzz_httpresponse', 'too_long', small + b'\x55\x66' + ok + b'Content-Length: 90\r\n\r\n' + b'y' * 90)
    # Pictures: the last byte picks the extension (0 jpg, 1 png, 2 gif, 3 bmp, 4 tif, 5 psd).
    put('fuzz_pictures', 'png', png(3, 2) + b'\x01')
    put('fuzz_pictures', 'gif', gif() + b'\x02')
    put('fuzz_pictures', 'bmp', bmp(3, 2) + b'\x03')
    put('fuzz_pictures', 'psd_rgb', psd(3, 3, bytes(range(12))) + b'\x05')
    put('fuzz_pictures', 'psd_grey_rle', psd(1, 1, struct.pack('>HH', 2, 2) + b'\x01\x10\x20\x01\x30\x40', compression=1) + b'\x05')
    # a repeat run far longer than its row
    put('fuzz_pictures', 'psd_long_run', psd(1, 1, struct.pack('>HH', 2, 3) + b'\x81\x10\x01\x30\x40', compression=1) + b'\x05')
    put('fuzz_pictures', 'psd_cmyk', psd(4, 4, bytes(range(16))) + b'\x05')
    put('fuzz_pictures', 'psd_indexed', psd(2, 1, b'\x00\x01\x01\x00', mode_data=bytes(768)) + b'\x05')
    put('fuzz_pictures', 'psd_bitmap', psd(0, 1, b'\x80\x40', depth=1) + b'\x05')
    for ext, code in (('jpg', b'\x00'), ('tif', b'\x04')):
        data = magick(ext)
        if data:
            put('fuzz_pictures', ext, data + code)
    return 0


if __name__ == '__main__':
    sys.exit(main())
