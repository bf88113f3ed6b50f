# The shared helpers (the address rule has its own test): random strings, reply heads per
# system, the lock rule, the validators, the cookie and the recycle bin.
use strict;
use warnings;
use FindBin;
use lib "$FindBin::Bin/lib";
use Test::More;
use File::Temp qw(tempdir);
use JobFixture;
use lib $JobFixture::MODULE_DIR;
use ZintelBasic;
use ZintelHtml;
use ZintelLock;
use ZintelCookie;
use ZintelRecycleBin;

subtest 'generate_PWD' => sub {
    foreach my $case ([5, 8], [0, 8], [6, 6], [10, 10], [undef, 8]) {
        my $pwd = ZintelBasic->generate_PWD($case->[0]);
        like($pwd, qr/\A[a-zA-Z0-9]{$case->[1]}\z/, 'length ' . ($case->[0] // 'undef'));
    }
    my %seen = map { ZintelBasic->generate_PWD(10) => 1 } 1 .. 20;
    ok(keys(%seen) > 15, 'new strings on every call');
};

sub printed {
    my ($code) = @_;
    my $out = '';
    open(my $fh, '>', \$out) or die;
    my $old = select $fh;
    $code->();
    select $old;
    close $fh;
    return $out;
}

subtest 'reply head and lock per system name' => sub {
    my @cases = (
        # system      status line  lock
        ['MSWin32',   1, 0], ['linux', 0, 1], ['freebsd', 0, 1], ['darwin', 0, 1], ['cygwin', 0, 1],
        ['VMS',       0, 0], ['bsdos', 0, 1], ['dos', 0, 0], ['MacOS', 0, 0], ['os2', 0, 0],
    );
    my $dir = tempdir(CLEANUP => 1);
    foreach my $case (@cases) {
        my ($name, $status, $lock) = @$case;
        local $^O = $name;
        my $head = printed(sub { ZintelHtml->document_ostext });
        is($head, ($status ? "HTTP/1.1 200 OK\r\n" : '') . "Content-Type: text/plain\r\n\r\n", "head on $name");
        my $file = "$dir/$name.lck";
        my $l = ZintelLock->new($file);
        is($l->{locking}, $lock, "locking on $name");
        is(-e $file ? 1 : 0, $lock, "lock file on $name");
        $l->unlock;
    }
};

subtest 'validators' => sub {
    my @cases = (
        [check_num => '', 1], [check_num => '0123', 1], [check_num => '1a', 0],
        [check_uschar => 'Ab_9-x', 1], [check_uschar => 'a b', 0],
        [check_URL => 'see http://x', 1], [check_URL => 'http://', 0], [check_URL => '', 0],
        [check_file_URL => 'http://host/dir/page.html', 1], [check_file_URL => 'http://host/dir', 0],
        [check_postnr => '123 45', 1], [check_postnr => '12345', 1], [check_postnr => '1 2', 1],
        [check_postnr => '1  2', 0], [check_postnr => '12a', 0],
        [check_phonr => '+46 (8) 123 45', 1], [check_phonr => '08-123 45 67', 1],
        [check_phonr => '12', 0], [check_phonr => '08--123', 0], [check_phonr => '1+23', 0],
        [check_phonr => '(08) (123)', 0], [check_phonr => '(0a) 123', 0], [check_phonr => '08-12-34', 0],
        [check_phonr => '+ 46 123', 0],
        [check_validmonth => '12', 1], [check_validmonth => '13', 0], [check_validmonth => '0', 0],
        [check_validyear => '1999', 0], [check_validyear => '9999', 1],
        [check_ponr => '811218-9876', 1], [check_ponr => '8112189876', 1], [check_ponr => '811218-9877', 0],
        [check_TLD => 'a@b.SE', 1], [check_TLD => 'a@b.xx', 0], [check_TLD => 'com', 1],
    );
    foreach my $case (@cases) {
        my ($op, $text, $ok) = @$case;
        is(ZintelBasic->$op($text), $ok, "$op('$text')");
    }
    is(ZintelBasic->modify_ponr('811218-9876'), '8112189876', 'modify_ponr');
    is(ZintelBasic->modify_ponr('8112189876'), '8112189876', 'modify_ponr leaves other forms');
    like(ZintelBasic->get_date(0), qr/\A\d{4}-\d\d-\d\d\z/, 'get_date');
    like(ZintelBasic->get_timehhmmss_m(0), qr/\A\d\d-\d\d-\d\d\z/, 'get_timehhmmss_m');
};

subtest 'cookie and html writers' => sub {
    my $c = ZintelCookie->new('id', 'a b;c=d%', '0');
    is($c->get_value, 'id=a%20b%3Bc%3Dd%25; path=/', 'session cookie');
    like(ZintelCookie->new('id', 'v', 2)->get_value,
        qr/\Aid=v; expires=(Sun|Mon|Tue|Wed|Thu|Fri|Sat), \d\d-[A-Z][a-z]{2}-\d\d \d\d:\d\d:\d\d GMT; path=\/\z/,
        'cookie with expiry');
    local $^O = 'linux';
    is(printed(sub { ZintelHtml->document_oscookie('a=1', 'b=2', '', 'c=3') }),
        "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\nPragma: no-cache\r\nContent-type:text/html\r\n\r\n", 'cookie head');
    is(printed(sub { ZintelHtml->document_redirect1('http://x/', '1') }),
        "HTTP/1.1 301 Moved Permanently\r\nContent-type:text/html\r\nRefresh: 0; URL=http://x/\r\n\r\n", 'redirect');
    is(ZintelHtml->print_hidden('n', 'a"<b>'), '<INPUT TYPE="hidden" NAME="n" VALUE="a&quot;&lt;b&gt;">', 'hidden input');
};

subtest 'recycle bin' => sub {
    my $dir = tempdir(CLEANUP => 1);
    my $old = time - 10 * 86400;
    foreach my $name ('job1.DUMP', 'job2.dump', 'keep.txt', 'fresh.dump') {
        JobFixture::spew("$dir/$name", 'x');
    }
    utime($old, $old, "$dir/$_") foreach 'job1.DUMP', 'job2.dump', 'keep.txt';
    my $bin = bless { pattern => '\.dump$', path => $dir, expired => 5 }, 'ZintelRecycleBin';
    $bin->recycle_objects;
    opendir(my $dh, $dir);
    is_deeply([sort grep { !/^\./ } readdir $dh], ['fresh.dump', 'keep.txt'], 'old matching files removed');
};

done_testing;
