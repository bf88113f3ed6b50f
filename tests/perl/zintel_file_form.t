# The job file object (read, rewrite, round trips) and the request parser.
use strict;
use warnings;
use FindBin;
use lib "$FindBin::Bin/lib";
use Test::More;
use File::Temp qw(tempdir);
use JobFixture;
use lib $JobFixture::MODULE_DIR;
use ZintelFile;
use ZintelForm;

my $dir = tempdir(CLEANUP => 1);
my $n = 0;
sub file_with {
    my ($text) = @_;
    my $path = "$dir/f" . ++$n;
    JobFixture::spew($path, $text);
    return $path;
}
sub rewritten {
    my ($path) = @_;
    ZintelFile->new($path)->print_object_alphabetical or die 'rewrite failed';
    return JobFixture::slurp($path);
}

subtest 'round trips byte for byte' => sub {
    my $head = "This is an automatically generated file.\r\nIt will be read and overwritten.\r\nDo Not Edit!\r\n";
    foreach my $eol ("\r\n", "\n") {
        my $sorted = join('', map { "$_$eol" } split /\r\n/, $head)
            . "[]$eol" . join('', map { "$_$eol" } '1=a@x.org', '10=j@x.org', '2=b@x.org', 'a@x.org=1',
                'completed=0', 'next_start=2', 'recipients_count=10', 'v=0100');
        my $path = file_with($sorted);
        is(rewritten($path), $sorted, 'sorted file, ' . ($eol eq "\n" ? 'LF' : 'CR LF'));
    }
    # The settings file as the program writes it comes back sorted, with its
    # head and empty line unchanged and the same line ends.
    my $job = JobFixture::new_job(addresses => [JobFixture::addresses(2)], pack => 1);
    my $ini = "$job->{dir}/vexsend.ini";
    my $original = ZintelFile->new($ini);
    my $text = rewritten($ini);
    like($text, qr/\A\Q$head\E\r\n\[newsletter\]\r\n1=000001\.pack\r\n2=000002\.pack\r\ncompleted=0\r\n/, 'head, then sorted');
    unlike($text, qr/(?<!\r)\n/, 'CR LF throughout');
    is_deeply(ZintelFile->new($ini)->get_table, $original->get_table, 'same entries');
    is(rewritten($ini), $text, 'a second rewrite changes nothing');

    my $plain = "no header here\nkey=value\n";
    my $path = file_with($plain);
    my $f = ZintelFile->new($path);
    is($f->status, 0, 'no "[" line: status 0');
    is_deeply($f->get_table, {}, 'and no entries');
    is(rewritten($path), $plain, 'written back as pretext');
};

subtest 'reading entries' => sub {
    my $f = ZintelFile->new(file_with(join("\r\n", 'head', '[x]', 'k=a=b', 'empty=', 'cr=value',
        'r=1', 'r=2', 'z=0', 'z=5', 'e=', 'e=6', '', 'no equals sign', '=under empty key') . "\r\n"));
    is($f->get_header, "[x]\r\n", 'header line kept with its line end');
    is($f->get_pretext, "head\r\n", 'pretext');
    is($f->get_value('k'), 'a=b', 'further "=" belong to the value');
    is($f->get_value('empty'), '', 'empty value');
    is($f->get_value('cr'), 'value', 'no CR in a value from a CR LF file');
    is($f->get_value('r'), "1\n2", 'a repeated key appends');
    is($f->get_value('z'), '5', 'a repeated key replaces "0"');
    is($f->get_value('e'), '6', 'and replaces an empty value');
    is($f->get_value(''), 'under empty key', 'empty key');
    ok(!defined $f->get_value('missing'), 'missing key is undefined');
    $f->set_value('new', 'v');
    $f->remove_value('k');
    ok($f->print_object_alphabetical, 'rewrite');
    my $text = JobFixture::slurp($f->get_filename);
    like($text, qr/\[x\]\r\n=under empty key\r\ncr=value\r\ne=6\r\nempty=\r\nnew=v\r\nr=1\r\nr=2\r\nz=5\r\n\z/,
        'empty key first, character order, a value with a line break on two lines');
    is(ZintelFile->new($f->get_filename)->get_value('r'), "1\n2", 'and read back the same');

    my $missing = ZintelFile->new("$dir/none");
    is($missing->status, 0, 'missing file: status 0');
    is($missing->get_filename, "$dir/none", 'path kept');
    is(ZintelFile->new('')->status, 0, 'empty path');

    my @keys = ('b', '10', 'B', '2', '1', 'a@x', 'A');
    my $s = ZintelFile->new(file_with("[]\n"));
    $s->set_value($_, 'x') foreach @keys;
    $s->print_object_alphabetical;
    is(join(' ', map { /^(.*)=/ ? $1 : () } split /\n/, JobFixture::slurp($s->get_filename)),
        '1 10 2 A B a@x b', 'character-code order');
};

subtest 'a lone CR belongs to its value' => sub {
    foreach my $eol ("\r\n", "\n") {
        my $path = file_with("[x]$eol" . "a=1\r2$eol" . "b=end\r$eol" . "r=x\r$eol" . "r=y$eol");
        my $f = ZintelFile->new($path);
        is($f->get_value('a'), "1\r2", 'a CR inside a value');
        is($f->get_value('b'), "end\r", 'a CR at its end') if $eol eq "\r\n";
        is($f->get_value('r'), "x\r\ny", 'a repeated key after a part that ends in CR') if $eol eq "\r\n";
        my %before = %{ $f->get_table };
        ok($f->print_object_alphabetical, 'rewrite');
        is_deeply(ZintelFile->new($path)->get_table, \%before, "read back unchanged (line end \\x" . unpack('H*', $eol) . ')');
    }
};

subtest 'a rewrite that cannot write leaves the file' => sub {
    my $path = file_with("[]\na=1\n");
    my $f = ZintelFile->new($path);
    $f->set_value('a', 2);
    mkdir "$path.tmp$$";    # the temporary file cannot be created
    is($f->print_object_alphabetical, 0, 'result 0');
    is(JobFixture::slurp($path), "[]\na=1\n", 'file unchanged');
    rmdir "$path.tmp$$";
};

sub form_of {
    my (%o) = @_;
    local $ENV{REQUEST_METHOD} = $o{method} || 'POST';
    local $ENV{QUERY_STRING} = $o{query} // '';
    my $body = $o{body} // '';
    local $ENV{CONTENT_LENGTH} = $o{length} // length $body;
    local *STDIN;
    open(STDIN, '<', \$body) or die;
    return ZintelForm->new;
}

subtest 'request fields' => sub {
    my @cases = (
        ['a=1&b=', { a => '1' }],
        ['a=&b=2', { a => '', b => '2' }],
        ['x=%41%4a%4A', { x => 'AJJ' }],
        ['x=a+b%2Bc', { x => 'a b+c' }],
        ['x=1&x=2', { x => "1\n2" }],
        ['x=0&x=2', { x => '2' }],
        ['a=b=c&d=e', { a => 'b', c => 'd' }],
        ['v=0100&send_ID=00123', { v => '0100', send_ID => '00123' }],
        ['%zz=%4', { '%zz' => '%4' }],
    );
    foreach my $case (@cases) {
        my ($body, $expected) = @$case;
        my $form = form_of(body => $body);
        my $fields = $form->get_form;
        is($form->get_buffer, $body, "raw text of '$body'");
        delete $fields->{'500x861y083z789o457'};
        is_deeply($fields, $expected, "fields of '$body'");
    }
    is(form_of(method => 'GET', query => 'a=1')->get_value('a'), '1', 'GET reads the query string');
    is(form_of(method => 'post', body => 'a=1')->get_buffer, '', 'only "POST" reads the body');
    is(form_of(body => 'a=12345', length => 4)->get_value('a'), '12', 'CONTENT_LENGTH bytes');
    is(form_of(body => 'a=1', length => 10)->get_value('a'), '1', 'a short body is taken as it is');
    is(form_of(body => 'a=1', length => 'x')->get_buffer, '', 'a length that is not a number');
    my $big = 'a=' . ('y' x 70000);
    is(form_of(body => $big)->get_buffer, '', 'a body over the limit is not read');
    is(form_of(body => '500x861y083z789o457=more')->get_buffer, "500x861y083z789o457=more\nmore",
        'a field named like the raw key is appended to it');

    my $form = form_of(body => 'a=1');
    ok($form->write_form("$dir/"), 'write_form');
    my ($obj) = glob("$dir/formobject*.obj");
    like(JobFixture::slurp($obj), qr/^\x03AOrig\x03OrigName:Zintel Form Object\x03OrigVer=0100\x03OrigID=ZorbForm\.0100\n\n\[\]\nv=0100\n/m,
        'form object file');
};

done_testing;
