# A request that dies in the middle of a batch, a mailer that dies, and job
# files that cannot be rewritten: nobody is mailed twice.
use strict;
use warnings;
use FindBin;
use lib "$FindBin::Bin/lib";
use Test::More;
use File::Temp qw(tempdir);
use JobFixture;

alarm 300;

my $tools = tempdir(CLEANUP => 1);

# A capture mailer that, after storing the message for the marked address,
# does something drastic once.
sub fault_mailer {
    my ($capture, $address, $action) = @_;
    my $path = "$tools/mailer-" . int(rand(1e9)) . '.sh';
    JobFixture::spew($path, <<"SH", 0755);
#!/bin/sh
f=\$(mktemp '$capture/msg.XXXXXX')
cat > "\$f"
if grep -q '^To: $address\$' "\$f" && [ ! -e '$capture/done-fault' ]; then
  : > '$capture/done-fault'
  $action
fi
exit 0
SH
    return $path;
}

# A start script that runs $begin before the modules are compiled; in it,
# fault() kills the request, once per job.
sub fault_script {
    my ($job, $begin) = @_;
    my $marker = "$job->{dir}.fault-done";
    JobFixture::spew("$job->{dir}/fault.pl", join('',
        "#!$^X\n",
        "use FindBin; use lib \$FindBin::Bin;\n",
        "sub fault { return if -e '$marker'; open(my \$m, '>', '$marker'); close \$m; kill 'KILL', \$\$; }\n",
        "BEGIN { $begin }\n",
        "use VexSend;\n",
        "my \$object = VexSend->new('vexsend.ini');\n"), 0755);
    return './fault.pl';
}

sub leftovers {
    my ($job) = @_;
    opendir(my $dh, $job->{dir}) or die;
    my @left = sort grep { /\.tmp|progress/ } readdir $dh;
    closedir $dh;
    return \@left;
}

sub to_counts {
    my ($job) = @_;
    my %n;
    $n{ $_->{to} }++ foreach JobFixture::messages($job);
    return \%n;
}

foreach my $case (
    ['the request is killed while the mailer runs', 'kill -9 $PPID'],
    ['the mailer is killed', 'kill -9 $$'],
) {
    my ($name, $action) = @$case;
    subtest $name => sub {
        my @addresses = JobFixture::addresses(9);
        my $capture_dir = tempdir(CLEANUP => 1);
        my $mailer = fault_mailer($capture_dir, $addresses[4], $action);
        my $job = JobFixture::new_job(addresses => \@addresses, pack => 3, mailer => $mailer);
        $job->{capture} = $capture_dir;
        my @words;
        for (1 .. 10) {
            push @words, JobFixture::status_word(JobFixture::request($job));
            last if $words[-1] eq 'OK 200';
        }
        is($words[-1], 'OK 200', 'the job ends');
        is_deeply(to_counts($job), { map { $_ => 1 } @addresses }, 'every address mailed exactly once');
        my $pack = JobFixture::entries("$job->{dir}/000002.pack");
        is($pack->{completed}, '1', 'the interrupted batch file completes');
        if ($action =~ /PPID/) {
            unlike($words[1], qr/OK/, 'the killed request gave no status word');
            is($pack->{next_start}, '2', 'it had recorded the address it handed over');
            is($pack->{$addresses[3]}, '1', 'and the status of the one before');
        } else {
            is($pack->{$addresses[4]}, '0', 'the killed mailer gives status 0');
            is(JobFixture::entries("$job->{dir}/vexsend.ini")->{send_fail}, '1', 'counted as failed');
        }
    };
}

subtest 'a request killed after its last address' => sub {
    my @addresses = JobFixture::addresses(3);
    my $capture_dir = tempdir(CLEANUP => 1);
    my $job = JobFixture::new_job(addresses => \@addresses, pack => 3,
        mailer => fault_mailer($capture_dir, $addresses[2], 'kill -9 $PPID'));
    $job->{capture} = $capture_dir;
    unlike(JobFixture::status_word(JobFixture::request($job)), qr/OK/, 'killed');
    my @lines = JobFixture::reply_lines(JobFixture::request($job));
    is_deeply([@lines[3 .. $#lines]], ['1', '2', '1', 'Job completed.', 'OK 200'], 'nothing left to mail');
    is_deeply(to_counts($job), { map { $_ => 1 } @addresses }, 'each once');
};

# With files that cannot be rewritten no progress can be recorded, so nothing
# is mailed and the reply carries no status word. When only the settings file
# cannot be replaced, the batch file must not claim an address as handled
# either: a later request would pass over it.
foreach my $case (
    ['no job file can be rewritten', 'return 0'],
    ['the settings file cannot be rewritten', "return CORE::rename(\$_[0], \$_[1]) unless \$_[1] eq 'vexsend.ini'; return 0"],
) {
    my ($name, $rename) = @$case;
    subtest $name => sub {
        my @addresses = JobFixture::addresses(3);
        my $job = JobFixture::new_job(addresses => \@addresses);
        JobFixture::spew("$job->{dir}/norename.pl", join('',
            "#!$^X\n",
            "BEGIN { *CORE::GLOBAL::rename = sub { \$! = 13; $rename } }\n",
            "use FindBin; use lib \$FindBin::Bin;\n",
            "use VexSend;\n",
            "my \$object = VexSend->new('vexsend.ini');\n"), 0755);
        my $before = JobFixture::slurp("$job->{dir}/000001.pack");
        my @lines = JobFixture::reply_lines(JobFixture::request($job, script => './norename.pl'));
        like($lines[-1], qr/^Error: /, 'an error line') or diag(join("\n", @lines));
        unlike(join("\n", @lines), qr/NOK|OK 200/, 'no status word');
        is(scalar(JobFixture::messages($job)), 0, 'nothing mailed');
        is(JobFixture::slurp("$job->{dir}/000001.pack"), $before, 'batch file unchanged');
        opendir(my $dh, $job->{dir});
        is_deeply([grep { /\.tmp/ } readdir $dh], [], 'no temporary files left');
        is(JobFixture::status_word(JobFixture::request($job)), 'OK 200', 'a later request mails the batch');
        is_deeply(to_counts($job), { map { $_ => 1 } @addresses }, 'every address once');
    };
}

# With locking on, a request that cannot take the job lock reads, mails and
# writes nothing, and answers without a status word so that the client asks
# again.
foreach my $case (
    ['the lock file cannot be opened', sub { symlink("$_[0]/no-such-folder/news.lck", "$_[0]/news.lck") or die }, undef],
    ['the lock is refused', sub { }, "*CORE::GLOBAL::flock = sub { \$! = 37; return 0 };"],
) {
    my ($name, $prepare, $begin) = @$case;
    subtest $name => sub {
        my $job = JobFixture::new_job(addresses => [JobFixture::addresses(4)], pack => 2);
        $prepare->($job->{dir});
        my $script = $begin ? fault_script($job, $begin) : undef;
        my %before = map { $_ => JobFixture::slurp("$job->{dir}/$_") } 'vexsend.ini', '000001.pack', '000002.pack';
        my $reply = JobFixture::request($job, $script ? (script => $script) : ());
        is($reply, "Content-Type: text/plain\r\n\r\nError: the job lock news.lck cannot be taken\r\n",
            'an error line, no status word');
        is(scalar(JobFixture::messages($job)), 0, 'nothing mailed');
        is_deeply({ map { $_ => JobFixture::slurp("$job->{dir}/$_") } keys %before }, \%before, 'no job file changed');
        is_deeply(leftovers($job), [], 'no progress file');
    };
}

done_testing;
