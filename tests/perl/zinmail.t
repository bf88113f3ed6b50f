# The mail as the server hands it to the mailer: its structure, the
# quoted-printable body, the subject as mail readers decode it, and the
# mailer's start and result.
use strict;
use warnings;
use FindBin;
use lib "$FindBin::Bin/lib";
use Test::More;
binmode(Test::More->builder->$_, ':utf8') for qw(output failure_output todo_output);
use File::Temp qw(tempdir);
use MIME::QuotedPrint qw(decode_qp);
use Encode ();
use JobFixture;
use lib $JobFixture::MODULE_DIR;
use ZinMail;

alarm 120;

my $dir = tempdir(CLEANUP => 1);
my $capture = "$dir/capture";
mkdir $capture;
my $mailer = "$dir/mailer.sh";
JobFixture::spew($mailer, JobFixture::capture_mailer_text($capture), 0755);

sub send_one {
    my (@args) = @_;
    opendir(my $dh, $capture);
    unlink map { "$capture/$_" } grep { !/^\./ } readdir $dh;
    my $mail = ZinMail->new(@args);
    my ($file) = glob("$capture/msg.*");
    return ($mail, $file ? JobFixture::slurp($file) : undef, $file);
}

# Python's email package stands for the mail readers: the subject as its
# default policy parses it, the page, the subject as the strict
# decode_header reads it (the field unfolded first, as RFC 5322 says, and as
# it stands with its folds), and the defects the default parser found in the
# subject.
sub python_read {
    my ($file) = @_;
    my $script = <<'PY';
import re, sys, email
from email import policy
from email.header import decode_header, make_header
raw = open(sys.argv[1], 'rb').read()
m = email.message_from_bytes(raw, policy=policy.default)
part = [p for p in m.walk() if p.get_content_type() == 'text/html'][0]
folded = email.message_from_bytes(raw)['Subject']
strict = str(make_header(decode_header(re.sub(r'\r?\n(?=[ \t])', '', folded))))
strict_folded = str(make_header(decode_header(folded)))
defects = ' '.join(type(d).__name__ for d in m['subject'].defects)
out = [str(m['subject']).encode('utf-8'), part.get_payload(decode=True), strict.encode('utf-8'), defects.encode(),
       strict_folded.encode('utf-8')]
sys.stdout.buffer.write(b'\0'.join(out))
PY
    open(my $py, '-|', 'python3', '-c', $script, $file) or die;
    binmode $py;
    local $/;
    my $out = <$py>;
    close $py;
    my ($subject, $body, $strict, $defects, $strict_folded) = split /\0/, $out, 5;
    utf8::decode($_) for grep { defined } $subject, $strict, $strict_folded;
    return ($subject, $body, $strict, $defects, $strict_folded);
}

subtest 'structure of the message' => sub {
    my $page = "<HTML>\r\n<BODY>Caf\xe9 = 100%, \x80 5</BODY>  \r\n" . ('x' x 90) . "\r\n</HTML>\r\n";
    my ($mail, $msg, $file) = send_one('Spring letter', $page, $mailer, 'reader@example.org', 'news@example.org');
    is($mail->get_status, 1, 'status 1');
    ok(defined $msg, 'the mailer got a message') or return;
    my $layout = qr/\A
        To:\ reader\@example\.org\n
        From:\ news\@example\.org\n
        Subject:\ Spring\ letter\n
        Date:\ (?:Mon|Tue|Wed|Thu|Fri|Sat|Sun),\ [0-9]{2}\ [A-Z][a-z]{2}\ [0-9]{4}\ [0-9]{2}:[0-9]{2}:[0-9]{2}\ \+0000\n
        Message-ID:\ <[0-9]+\.[0-9]+\.[0-9]+\.[A-Za-z0-9]+\@example\.org>\n
        Mime-Version:\ 1\.0\n
        Content-Type:\ multipart\/mixed;\ boundary=([A-Za-z0-9]+)\n
        \n
        This\ is\ a\ MIME-encapsulated\ message\.\n
        \n
        --\1\n
        Content-Type:\ text\/html;\ charset=windows-1252\n
        Content-Transfer-Encoding:\ quoted-printable\n
        \n
        (.*\n)\n\n
        --\1--\n\z/xs;
    my ($boundary, $body) = $msg =~ $layout;
    ok(defined $body, 'lines in order') or return diag($msg);
    ok(length($boundary) >= 20, 'boundary of process number, random letters and time');
    is(decode_qp($body), $page, 'the body decodes back to the page');
    ok(!grep({ length($_) > 76 } split /\n/, $body), 'no encoded line over 76 characters');
    my (undef, $read) = python_read($file);
    # The first of the two empty lines before the closing boundary belongs to
    # the part.
    is($read, $page . "\n", 'a mail reader gets the page byte for byte');
    my ($args) = glob("$capture/args.*");
    is(JobFixture::slurp($args), "-t -i\n", 'mailer started with -t -i');

    (undef, $msg) = send_one('s', "<P>plain</P>\n", $mailer, 'reader@example.org', 'news@example.org');
    like($msg, qr/charset=iso-8859-1\n/, 'ISO-8859-1 unless Windows-only letters occur');
};

subtest 'body encoding' => sub {
    my @cases = (
        ['empty body', '', ''],
        ['equals sign', "a=b\n", "a=3Db\n"],
        ['trailing blanks and tab', "ab  \nc\t", "ab=20=20\nc=09\n"],
        ['CR', "a\r\n", "a=0D\n"],
        ['last line without LF', "abc", "abc\n"],
        ['80 characters', ('y' x 80) . "\n", ('y' x 75) . "=\n" . ('y' x 5) . "\n"],
    );
    foreach my $case (@cases) {
        my ($name, $in, $out) = @$case;
        is(ZinMail->encode_qp($in), $out, $name);
    }
    # An escape is never cut at a soft line break.
    my $enc = ZinMail->encode_qp(('a' x 72) . "\xe9\xe9\xe9 end\n");
    like($enc, qr/\A a{72}=E9=\n =E9=E9 \ end\n\z/x, 'escape kept whole');
    my $all = join('', map { chr } 0 .. 255) x 3 . "\n" . (" \t" x 50) . "\nlast";
    my $round = decode_qp(ZinMail->encode_qp($all));
    is($round, $all . "\n", 'every byte survives');
};

subtest 'subject as mail readers decode it' => sub {
    my @subjects = (
        ['Spring letter', 'Spring letter'],
        ['Letter 12, part 3: "news"', 'Letter 12, part 3: "news"'],
        ["Caf\xe9 m\xf6te", "Caf\x{e9} m\x{f6}te"],
        ["Price 5 \x80 \x93quoted\x94", "Price 5 \x{20ac} \x{201c}quoted\x{201d}"],
        ['  two leading blanks', '  two leading blanks'],
        ['a =?iso-8859-1?Q?x?= b', 'a =?iso-8859-1?Q?x?= b'],
        ['Why? 5 = five', 'Why? 5 = five'],
        ["tab\there", "tab\there"],
        ["line\r\nBcc: victim\@example.org", 'lineBcc: victim@example.org'],
        ['long ' . ('word ' x 80) . '2026', 'long ' . ('word ' x 80) . '2026'],
        ['1234567890' x 12, '1234567890' x 12],
        ["(Caf\xe9) \\m\xf6te\\ (2026)", "(Caf\x{e9}) \\m\x{f6}te\\ (2026)"],
    );
    foreach my $case (@subjects) {
        my ($subject, $expected) = @$case;
        my ($mail, $msg, $file) = send_one($subject, "x\n", $mailer, 'reader@example.org', 'news@example.org');
        my ($read, undef, $strict) = python_read($file);
        is($read, $expected, "subject '$expected'");
        is($strict, $expected, "strict decoder: '$expected'");
        my ($head) = split /\n\n/, $msg, 2;
        is(scalar(() = $head =~ /^\S/mg), 7, "still seven header lines for '$expected'");
    }
    my ($plain) = ZinMail->encode_qp_headers('News 2/2026: "the spring"');
    is($plain, 'News 2/2026: "the spring"', 'plain ASCII stays as it is');
};

# RFC 2047: encoded words only as whole words between blanks, at most 75
# characters each, lines folded at blanks to at most 78 characters; the
# strict decoder and the default parser both give back the subject, and the
# parser finds no defect in it.
subtest 'subjects as RFC 2047 wants them' => sub {
    # Windows-1252 bytes, as the job settings file holds the subject.
    my $long = join(' ', ("s\xe5ng") x 39, "s\xe5ng\xe5");
    is(length $long, 200, 'a subject of 200 characters');
    my @subjects = (
        ["Nyhetsbrev f\xf6r v\xe5ren", 'iso-8859-1'],
        ["Fr\xfchling im Garten", 'iso-8859-1'],
        ['News 2/2026', undef],
        ["\xc4rende: \xc5-dagen (\xe5r 2026) \x96 nr 5", 'windows-1252'],
        [$long, 'iso-8859-1'],
        ["  f\xf6r  two  ", 'iso-8859-1'],
    );
    foreach my $case (@subjects) {
        my ($subject, $charset) = @$case;
        my $expected = Encode::decode('cp1252', $subject);
        my (undef, $msg, $file) = send_one($subject, "x\n", $mailer, 'reader@example.org', 'news@example.org');
        my ($read, undef, $strict, $defects, $strict_folded) = python_read($file);
        my $name = substr($expected, 0, 30);
        is($strict, $expected, "strict decoder: '$name'");
        is($strict_folded, $expected, "strict decoder on the folded field: '$name'");
        is($read, $expected, "default parser: '$name'");
        is($defects, '', "no defect: '$name'");
        my ($field) = $msg =~ /^(Subject: .*?\n)(?=\S)/ms;
        ok(!grep({ length($_) > 78 } split /\n/, $field), "lines of at most 78 characters: '$name'")
            or diag($field);
        my @words = $field =~ /(=\?[^?]*\?Q\?[^?]*\?=)/g;
        ok(!grep({ length($_) > 75 } @words), "encoded words of at most 75 characters: '$name'");
        my @loose = grep { /=\?/ && !/\A=\?[^?]+\?Q\?[^?]*\?=\z/ } split /[ \n]+/, $field;
        is_deeply(\@loose, [], "encoded words stand between blanks: '$name'") or diag($field);
        if (defined $charset) {
            ok(@words && !grep({ !/\A=\?\Q$charset\E\?/ } @words), "charset $charset: '$name'") or diag($field);
        } else {
            is($field, "Subject: $subject\n", "plain: '$name'");
        }
    }
};

subtest 'Date and Message-ID' => sub {
    my (undef, $one) = send_one('s', "x\n", $mailer, 'reader@example.org', 'news@firma.example.org');
    my (undef, $two) = send_one('s', "x\n", $mailer, 'reader@example.org', 'news@firma.example.org');
    my ($id1) = $one =~ /^Message-ID: (<[^>\n]+>)$/m;
    my ($id2) = $two =~ /^Message-ID: (<[^>\n]+>)$/m;
    like($id1, qr/\@firma\.example\.org>\z/, "in the sender's domain");
    isnt($id1, $id2, 'every mail an ID of its own');
    my ($date) = $one =~ /^Date: (.*)$/m;
    my $script = 'import sys, email.utils; print(email.utils.parsedate_to_datetime(sys.argv[1]).timestamp())';
    my $seconds = `python3 -c '$script' '$date'`;
    ok(abs($seconds - time) < 120, "the date parses as now: $date");
};

subtest 'header fields cannot carry a line break' => sub {
    my (undef, $msg) = send_one('s', "x\n", $mailer, 'reader@example.org', "news\@example.org\r\nBcc: victim\@example.org");
    like($msg, qr/^From: news\@example\.orgBcc: victim\@example\.org$/m, 'sender on one line');
    unlike($msg, qr/^Bcc:/m, 'no header of its own');
    (undef, $msg) = send_one('', '', $mailer, '', '');
    like($msg, qr/\ATo: Empty receiver\nFrom: Empty sender\nSubject: Empty subject line\n/, 'empty fields replaced');
};

subtest 'mailer result' => sub {
    JobFixture::spew("$dir/fail.sh", "#!/bin/sh\ncat >/dev/null\nexit 75\n", 0755);
    JobFixture::spew("$dir/killed.sh", "#!/bin/sh\ncat >/dev/null\nkill -9 \$\$\n", 0755);
    JobFixture::spew("$dir/noexec.sh", "#!/bin/sh\nexit 0\n", 0644);
    # Each fault: no delivery, a cause that names the mailer, and the exit
    # status only where the mailer refused with one.
    foreach my $case (
        ["$dir/fail.sh", "The mailer $dir/fail.sh ended with exit status 75", { exit => 75 }],
        ["$dir/killed.sh", "The mailer $dir/killed.sh was stopped by signal 9", {}],
        ["$dir/none", "The mailer $dir/none could not be started: No such file or directory", { nostart => 1 }],
        ["$dir/noexec.sh", "The mailer $dir/noexec.sh could not be started: Permission denied", { nostart => 1 }],
        ['', 'No mailer is set for the job (news_server is empty)', { nostart => 1 }],
    ) {
        my ($path, $text, $more) = @$case;
        my $mail = ZinMail->new('s', "x\n", $path, 'a@example.org', 'b@example.org');
        is_deeply([$mail->get_status, $mail->get_fault], [0, { text => $text, %$more }], $text);
    }
    # A mailer that hangs is stopped once the time it may take is up.
    JobFixture::spew("$dir/hangs.sh", "#!/bin/sh\ncat >/dev/null\nexec sleep 30\n", 0755);
    my $hung = ZinMail->new('s', "x\n", "$dir/hangs.sh", 'a@example.org', 'b@example.org', 1);
    is_deeply([$hung->get_status, $hung->get_fault],
        [0, { text => "The mailer $dir/hangs.sh did not end within 1 seconds and was stopped" }], 'a hanging mailer');
    my $ok = ZinMail->new('s', "x\n", $mailer, 'a@example.org', 'b@example.org');
    is_deeply([$ok->get_status, $ok->get_fault], [1, undef], 'a mailer that took the message: no fault');
    # A mailer that quits without reading: the writer gets EPIPE, not SIGPIPE.
    JobFixture::spew("$dir/quit.sh", "#!/bin/sh\nexit 0\n", 0755);
    my $big = ("<P>" . ('z' x 70) . "</P>\n") x 20000;
    # Reaching this check at all shows that the script outlived the closed pipe.
    is(ZinMail->new('s', $big, "$dir/quit.sh", 'a@example.org', 'b@example.org')->get_status, 0,
        'a mailer that quits early');

    # The mailer itself starts as a program started from a shell would:
    # SIGPIPE not ignored, though the script ignores it, and what it prints
    # goes to the error log, not into the script's reply.
    JobFixture::spew("$dir/report.sh",
        "#!/bin/sh\ncat >/dev/null\nsed -n 's/^SigIgn:[[:space:]]*//p' /proc/\$\$/status > '$dir/sigign'\necho printed\n", 0755);
    JobFixture::spew("$dir/ignores.pl", join('', "\$SIG{PIPE} = 'IGNORE';\n",
        "my \$mail = ZinMail->new('s', 'x', \$ARGV[0], 'a\@example.org', 'b\@example.org');\n",
        "print 'status ', \$mail->get_status, qq{\\n};\n"));
    my $out = `$^X -I$JobFixture::MODULE_DIR -MZinMail $dir/ignores.pl $dir/report.sh 2>$dir/stderr`;
    is($out, "status 1\n", 'only the script writes into the reply');
    is(JobFixture::slurp("$dir/stderr"), "printed\n", 'the mailer writes into the error log');
    my $ignored = hex(JobFixture::slurp("$dir/sigign"));
    is($ignored & (1 << 12), 0, 'SIGPIPE is not ignored in the mailer');
};

done_testing;
