# Random input against the server modules: random request bodies through the
# request parser, random job files through read, rewrite and read again.
# Bounded in count and in time; a fixed seed unless QP_FUZZ_SEED is set, so a
# failure can be repeated. QP_FUZZ_ROUNDS changes the count.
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

my $seed = defined $ENV{QP_FUZZ_SEED} ? $ENV{QP_FUZZ_SEED} : 15;
my $rounds = defined $ENV{QP_FUZZ_ROUNDS} ? $ENV{QP_FUZZ_ROUNDS} : 3000;
my $seconds = 60;
srand($seed);
diag("seed $seed, $rounds rounds");

my $dir = tempdir(CLEANUP => 1);

# Characters that matter to the parsers, and now and then any byte.
my @alphabet = ("\r", "\n", "\r\n", '[', ']', '=', '&', '%', '+', '0', 'a', 'Z', ' ', "\t", "\x82", "\x00",
    '%2', '%0D', '%0A', '%3D', '%26');
sub random_text {
    my ($max) = @_;
    my $n = int(rand($max + 1));
    my $s = '';
    for (1 .. $n) {
        $s .= rand() < 0.85 ? $alphabet[ int(rand(@alphabet)) ] : chr(int(rand(256)));
    }
    return $s;
}

sub url_encode {
    my ($s) = @_;
    $s =~ s/([^A-Za-z0-9_.~-])/sprintf('%%%02X', ord($1))/ge;
    return $s;
}

sub form_of {
    my ($body, $method) = @_;
    local %ENV = %ENV;
    $ENV{REQUEST_METHOD} = $method;
    if ($method eq 'GET') {
        $ENV{QUERY_STRING} = $body;
        return ZintelForm->new;
    }
    $ENV{CONTENT_LENGTH} = length $body;
    local *STDIN;
    open(STDIN, '<', \$body) or die 'no in-memory input';
    return ZintelForm->new;
}

my $started = time;
sub in_time { return time - $started < $seconds; }

subtest 'random request bodies' => sub {
    my ($runs, $failed) = (0, 0);
    while ($runs < $rounds && in_time()) {
        ++$runs;
        my $method = rand() < 0.5 ? 'GET' : 'POST';
        # Either any text or fields that were encoded properly.
        if (rand() < 0.5) {
            my $body = random_text(60);
            my $form = eval { form_of($body, $method) };
            if (!$form || $form->get_buffer ne $body) {
                ++$failed;
                diag('request body not kept: ' . url_encode($body));
            }
        } else {
            my %want;
            my @pairs;
            for (1 .. 1 + int(rand(4))) {
                my $name = 'f' . int(rand(1000000));
                next if exists $want{$name};
                my $value = random_text(20);
                $want{$name} = $value;
                push @pairs, url_encode($name) . '=' . url_encode($value);
            }
            my $body = join('&', @pairs);
            my $form = eval { form_of($body, $method) };
            # A last field with an empty value is dropped, as Perl's split
            # drops trailing empty pieces: absent reads as empty there.
            my $last = @pairs ? (split /=/, $pairs[-1])[0] : '';
            my @wrong = grep {
                my $got = $form ? $form->get_value($_) : undef;
                $got = '' if !defined $got && $_ eq $last && $want{$_} eq '';
                !defined $got || $got ne $want{$_}
            } keys %want;
            if (@wrong) {
                ++$failed;
                diag("fields @wrong not decoded from $body");
            }
        }
        last if $failed > 5;
    }
    diag("$runs request bodies");
    is($failed, 0, 'every body is kept and every encoded field comes back');
};

subtest 'random job files read, rewritten and read again' => sub {
    my ($runs, $failed) = (0, 0);
    my $path = "$dir/job";
    while ($runs < $rounds && in_time()) {
        ++$runs;
        my $text = '';
        $text .= random_text(10) . "\n" if rand() < 0.3;
        $text .= '[' . random_text(5) . ']' . (rand() < 0.5 ? "\r\n" : "\n");
        for (1 .. int(rand(6))) {
            my $key = rand() < 0.3 ? 'k' : 'k' . int(rand(3));
            $text .= $key . '=' . random_text(12) . (rand() < 0.5 ? "\r\n" : "\n");
        }
        $text .= random_text(15) if rand() < 0.3;
        JobFixture::spew($path, $text);
        my $first = ZintelFile->new($path);
        my %table = %{ $first->get_table };
        my ($pretext, $header) = ($first->get_pretext, $first->get_header);
        if (!$first->print_object_alphabetical) {
            ++$failed;
            diag('rewrite failed');
            next;
        }
        my $again = ZintelFile->new($path);
        my %table2 = %{ $again->get_table };
        my $same = $again->get_pretext eq $pretext && $again->get_header eq $header
            && join("\0", map { "$_=$table{$_}" } sort keys %table) eq
               join("\0", map { "$_=$table2{$_}" } sort keys %table2);
        if (!$same) {
            ++$failed;
            diag('changed by a rewrite: ' . url_encode($text));
        }
        # A second rewrite changes no byte.
        my $bytes = JobFixture::slurp($path);
        $again->print_object_alphabetical;
        if (JobFixture::slurp($path) ne $bytes) {
            ++$failed;
            diag('second rewrite differs: ' . url_encode($text));
        }
        last if $failed > 5;
    }
    diag("$runs job files");
    is($failed, 0, 'a rewrite keeps pretext, header and every entry');
    ok(!glob("$dir/job.tmp*"), 'no temporary file left');
};

done_testing;
