# Requests that are stopped at every point of a batch run, a mailer that
# dies, job files that cannot be rewritten and a job lock that cannot be
# taken: every address is mailed, at most one of them twice, and every
# address ends with its status.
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
# does something drastic once, before it exits.
# With `always`, every time; with `partial`, the mailer reads only the
# head of the message before it acts.
sub fault_mailer {
    my ($capture, $address, $action, $always, $partial) = @_;
    my $path = "$tools/mailer-" . int(rand(1e9)) . '.sh';
    my $once = $always ? 'true' : "[ ! -e '$capture/done-fault' ]";
    my $read = $partial ? 'head -c 2000' : 'cat';
    my $rest = $partial ? 'cat >> "$f"' : ':';
    JobFixture::spew($path, <<"SH", 0755);
#!/bin/sh
f=\$(mktemp '$capture/msg.XXXXXX')
$read > "\$f"
if grep -q '^To: $address\$' "\$f" && $once; then
  : > '$capture/done-fault'
  $action
fi
$rest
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

# Stops the request before it replaces $target for the $nth time.
sub before_rename {
    my ($target, $nth) = @_;
    return "my \$n = 0; *CORE::GLOBAL::rename = sub { "
        . "main::fault() if \$_[1] eq '$target' && ++\$n == $nth; CORE::rename(\$_[0], \$_[1]) };";
}

sub to_counts {
    my ($job) = @_;
    my %n;
    $n{ $_->{to} }++ foreach JobFixture::messages($job);
    return \%n;
}

sub leftovers {
    my ($job) = @_;
    opendir(my $dh, $job->{dir}) or die;
    my @left = sort grep { /\.tmp|progress/ } readdir $dh;
    closedir $dh;
    return \@left;
}

# Nine addresses in three batch files. A faulty mailer acts on reader005,
# the second address of the second batch file (or on the address `at`),
# before it exits; the other faults hit the first request that reaches their
# point. `twice`: the address that is mailed again because its request was
# stopped before the progress file had it.
my @addresses = JobFixture::addresses(9);
my $marked = $addresses[4];
foreach my $case (
    { name => 'the mailer kills the request before it has accepted the message',
      mailer => 'kill -9 $PPID', twice => $marked },
    { name => 'the mailer kills the request at the first address of its run',
      mailer => 'kill -9 $PPID', at => $addresses[3], twice => $addresses[3] },
    { name => 'the request is killed once the mailer has accepted the message',
      begin => "require ZinMail; my \$send = \\&ZinMail::send_mail; no warnings 'redefine';"
          . " *ZinMail::send_mail = sub { my \$r = \$send->(\@_);"
          . " main::fault() if \$r && \$_[0]->{to} eq '$marked'; return \$r; };",
      twice => $marked },
    { name => 'the request is killed before the batch file takes the progress',
      begin => before_rename('000002.pack', 2) },
    { name => 'the request is killed between the batch file and the settings file',
      begin => before_rename('vexsend.ini', 2) },
    { name => 'the request is killed before it removes the progress file',
      begin => "*CORE::GLOBAL::unlink = sub { main::fault() if \$_[0] eq 'news.progress'; CORE::unlink(\@_) };" },
) {
    subtest $case->{name} => sub {
        my $capture = tempdir(CLEANUP => 1);
        my $job = JobFixture::new_job(addresses => \@addresses, pack => 3,
            mailer => fault_mailer($capture, $case->{at} || $marked, $case->{mailer} || ':'));
        $job->{capture} = $capture;
        my $script = $case->{begin} ? fault_script($job, $case->{begin}) : undef;
        my @words;
        for (1 .. 10) {
            push @words, JobFixture::status_word(JobFixture::request($job, $script ? (script => $script) : ()));
            last if $words[-1] eq 'OK 200';
        }
        is($words[-1], 'OK 200', 'the job ends') or diag(join(' | ', @words));
        is(scalar(grep { !/OK/ } @words), 1, 'one request gave no status word');

        my %expect = map { $_ => 1 } @addresses;
        $expect{ $case->{twice} } = 2 if $case->{twice};
        is_deeply(to_counts($job), \%expect,
            $case->{twice} ? 'every address mailed, the one in flight twice' : 'every address mailed once');

        check_end($job, {});
    };
}

# Every batch file completed with each address's status, and the settings
# file completed with each address counted once; %$failed: address => status.
sub check_end {
    my ($job, $failed) = @_;
    for my $n (1 .. 3) {
        my $pack = JobFixture::entries("$job->{dir}/" . JobFixture::batch_name($n));
        my @batch = @addresses[3 * $n - 3 .. 3 * $n - 1];
        is_deeply({ completed => $pack->{completed}, map { $_ => $pack->{$_} } @batch },
            { completed => '1', map { $_ => ($failed->{$_} || '1') } @batch },
            "batch file $n completed with every status");
    }
    my $ini = JobFixture::entries("$job->{dir}/vexsend.ini");
    my $n = keys %$failed;
    is("$ini->{completed} $ini->{send_succe} $ini->{send_fail}", '1 ' . (9 - $n) . " $n",
        'settings file: completed, each address counted once');
    is_deeply(leftovers($job), [], 'no progress or temporary file left');
}

# A mailer fault is no delivery: the address stays pending, the reply names
# the cause and ends "NOK 401 mailer fault", and a later request mails it. The faulty mailer throws away
# what it was given. `faults`: replies that end NOK 401 before the job ends.
my $big_page = join('', map { "<P>line $_ of a long letter</P>\r\n" } 1 .. 4000);
foreach my $case (
    { name => 'the mailer is missing until the host is mended', missing => 2, faults => 2,
      cause => qr/^The mailer \S+ could not be started: No such file or directory$/ },
    { name => 'the mailer exits 75 once', mailer => 'rm -f "$f"; exit 75', faults => 1,
      cause => qr/^The mailer \S+ ended with exit status 75$/ },
    { name => 'the mailer is killed mid-message', mailer => 'rm -f "$f"; kill -9 $$', partial => 1,
      page => $big_page, faults => 1, cause => qr/^The mailer \S+ was stopped by signal 9$/ },
) {
    subtest $case->{name} => sub {
        my $capture = tempdir(CLEANUP => 1);
        my $mailer = $case->{missing} ? "$tools/mended-" . int(rand(1e9)) . '.sh'
            : fault_mailer($capture, $marked, $case->{mailer}, $case->{always}, $case->{partial});
        my $job = JobFixture::new_job(addresses => \@addresses, pack => 3, mailer => $mailer,
            $case->{page} ? (page => $case->{page}) : ());
        $job->{capture} = $capture;
        my (@words, @causes);
        for my $n (1 .. 12) {
            JobFixture::spew($mailer, JobFixture::capture_mailer_text($capture), 0755)
                if $case->{missing} && $n == $case->{missing} + 1;
            my @lines = JobFixture::reply_lines(JobFixture::request($job));
            push @words, $lines[-1];
            push @causes, $lines[-2] if $lines[-1] eq 'NOK 401 mailer fault';
            last if $words[-1] eq 'OK 200';
        }
        is($words[-1], 'OK 200', 'the job ends') or diag(join(' | ', @words));
        is(scalar(grep { /^NOK 401 mailer fault$/ } @words), $case->{faults}, 'the faults answered NOK 401')
            or diag(join(' | ', @words));
        is(scalar(grep { $_ =~ $case->{cause} } @causes), $case->{faults}, 'each names its cause')
            or diag(join("\n", @causes));
        my %expect = map { $_ => 1 } @addresses;
        delete $expect{$_} foreach keys %{ $case->{failed} || {} };
        is_deeply(to_counts($job), \%expect, 'every address mailed once, the refused one never');
        check_end($job, $case->{failed} || {});
    };
}

# Exit 75 is the mailer's "try later": an address it defers, however often,
# never fails and holds nobody back.
subtest 'the mailer exits 75 always for one address' => sub {
    my $capture = tempdir(CLEANUP => 1);
    my $job = JobFixture::new_job(addresses => \@addresses, pack => 3,
        mailer => fault_mailer($capture, $marked, 'rm -f "$f"; exit 75', 1));
    $job->{capture} = $capture;
    my @words = map { JobFixture::status_word(JobFixture::request($job)) } 1 .. 8;
    is_deeply([@words[3 .. 7]], [('NOK 401 mailer fault') x 5], 'the deferred address keeps the job open')
        or diag(join(' | ', @words));
    my %expect = map { $_ => 1 } @addresses;
    delete $expect{$marked};
    is_deeply(to_counts($job), \%expect, 'everybody else mailed once');
    my $pack = JobFixture::entries("$job->{dir}/000002.pack");
    is_deeply([@$pack{ 'completed', 'pending', $marked }], ['0', '2:0', undef], 'pending, never counted, never failed');
    is(JobFixture::entries("$job->{dir}/vexsend.ini")->{send_fail}, '0', 'nobody failed');
};

# A refusal for good counts against an address only when the mailer takes
# another address after it in the same request: the run goes on past it,
# the address stays pending and is tried first by the next requests, and
# its third counted refusal records it as failed with the exit status.
subtest 'one address refused for good, the others mailed' => sub {
    my $capture = tempdir(CLEANUP => 1);
    my $refused = $addresses[1];
    my $job = JobFixture::new_job(addresses => \@addresses, pack => 3,
        mailer => fault_mailer($capture, $refused, 'rm -f "$f"; exit 67', 1));
    $job->{capture} = $capture;
    my $cause = "The mailer $job->{mailer} ended with exit status 67";
    my @lines = JobFixture::reply_lines(JobFixture::request($job));
    is_deeply([@lines[3 .. $#lines]], ['1', "Divududezo (1) sent to: $addresses[0]", 'Status: 1', "$addresses[0]=1",
        "Refused (2) by the mailer: $refused, 1 of 3 times: $cause",
        "Divududezo (3) sent to: $addresses[2]", 'Status: 1', "$addresses[2]=1",
        '2', '0', $cause, 'NOK 401 mailer fault'], 'the run went on past the refused address');
    my $pack = JobFixture::entries("$job->{dir}/000001.pack");
    is_deeply([@$pack{ 'next_start', 'pending', 'completed' }], ['3', '2:1:67', '0'], 'the refused address pending');
    is(JobFixture::entries("$job->{dir}/vexsend.ini")->{current_patch}, '2', 'the next batch file comes next');

    @lines = JobFixture::reply_lines(JobFixture::request($job));
    is($lines[4], "Refused (2) by the mailer: $refused, 2 of 3 times: $cause", 'tried first, second refusal counted');
    @lines = JobFixture::reply_lines(JobFixture::request($job));
    is_deeply([@lines[4 .. 9]], ["Divududezo (2) sent to: $refused", 'Status: 0 - mailer exit status 67',
        "$refused=0 - mailer exit status 67", "Divududezo (1) sent to: $addresses[6]", 'Status: 1', "$addresses[6]=1"],
        'the third refusal records it as failed');
    is(JobFixture::status_word(join("\r\n", @lines)), 'OK 200', 'and the job ends');
    is_deeply(to_counts($job), { map { $_ => 1 } grep { $_ ne $refused } @addresses }, 'the others mailed once');
    check_end($job, { $refused => '0 - mailer exit status 67' });
};

# Two addresses that the mailer refuses for good at the end of the first
# batch file: the job goes on with the others, and once nobody else is
# left, the reply says so and names them; they are not failed.
subtest 'two refused addresses at the end of a batch file' => sub {
    my $capture = tempdir(CLEANUP => 1);
    my $mailer = "$tools/pair-" . int(rand(1e9)) . '.sh';
    JobFixture::spew($mailer, <<"SH", 0755);
#!/bin/sh
f=\$(mktemp '$capture/msg.XXXXXX')
cat > "\$f"
if grep -q -e '^To: $addresses[1]\$' -e '^To: $addresses[2]\$' "\$f"; then rm -f "\$f"; exit 67; fi
exit 0
SH
    my $job = JobFixture::new_job(addresses => \@addresses, pack => 3, mailer => $mailer);
    $job->{capture} = $capture;
    my @replies = map { [JobFixture::reply_lines(JobFixture::request($job))] } 1 .. 4;
    is_deeply([map { $_->[-1] } @replies], ['NOK 401 mailer fault', 'NOK 401 mailer fault',
        ('NOK 402 only addresses the mailer refuses are left') x 2], 'the job goes on, then names what is left');
    is_deeply([@{ $replies[3] }[-4 .. -2]], ["Left (2) refused by the mailer: $addresses[1] - mailer exit status 67",
        "Left (3) refused by the mailer: $addresses[2] - mailer exit status 67",
        "The mailer $mailer ended with exit status 67"], 'each named with the mailer status');
    my %expect = map { $_ => 1 } @addresses;
    delete @expect{ @addresses[1, 2] };
    is_deeply(to_counts($job), \%expect, 'everybody else mailed once');
    my $ini = JobFixture::entries("$job->{dir}/vexsend.ini");
    is("$ini->{completed} $ini->{send_succe} $ini->{send_fail}", '0 7 0', 'not done, nobody failed');
    is(JobFixture::entries("$job->{dir}/000001.pack")->{pending}, '2:2:67 3:2:67', 'both pending');
};

# A host whose mailer takes nobody for a while: every request stops at its
# first two refusals (or at a mailer that cannot start), nothing counts
# against anybody however long it lasts, and once the host is mended every
# address is mailed once.
my $refuse_all = "#!/bin/sh\ncat > /dev/null\nexit 75\n";
foreach my $case (
    { name => 'exit 75 for every address for 6 requests, then mended', broken => $refuse_all, requests => 6,
      cause => qr/^The mailer \S+ ended with exit status 75$/ },
    { name => 'exit 75 for everybody from the second batch on for 6 requests, then mended',
      broken => $refuse_all, from => 2, requests => 6, cause => qr/^The mailer \S+ ended with exit status 75$/ },
    { name => 'a mailer that cannot start for 6 requests, then mended', broken => undef, requests => 6,
      cause => qr/^The mailer \S+ could not be started: No such file or directory$/ },
) {
    subtest $case->{name} => sub {
        my $capture = tempdir(CLEANUP => 1);
        my $mailer = "$tools/host-" . int(rand(1e9)) . '.sh';
        my $job = JobFixture::new_job(addresses => \@addresses, pack => 3, mailer => $mailer);
        $job->{capture} = $capture;
        my $mended = JobFixture::capture_mailer_text($capture);
        my $break = sub {
            unlink $mailer;
            JobFixture::spew($mailer, $case->{broken}, 0755) if defined $case->{broken};
        };
        my $from = $case->{from} || 1;
        $from == 1 ? $break->() : JobFixture::spew($mailer, $mended, 0755);
        my @words;
        push @words, JobFixture::status_word(JobFixture::request($job)) for 2 .. $from;
        $break->();
        my @broken = map { [JobFixture::reply_lines(JobFixture::request($job))] } 1 .. $case->{requests};
        is_deeply([map { $_->[-1] } @broken], [('NOK 401 mailer fault') x $case->{requests}],
            'every request during the outage answered NOK 401');
        is(scalar(grep { $_->[-2] =~ $case->{cause} } @broken), $case->{requests}, 'each names the cause');
        is(scalar(grep { /^Divududezo|^Refused/ } map { @$_ } @broken), 0, 'nobody handled, nothing counted');
        my $ini = JobFixture::entries("$job->{dir}/vexsend.ini");
        is($ini->{send_fail}, '0', 'nobody failed during the outage');
        my $pack = JobFixture::entries("$job->{dir}/" . JobFixture::batch_name($from));
        unlike($pack->{pending} // '', qr/:[1-9]/, 'no refusal counted in the batch file');

        JobFixture::spew($mailer, $mended, 0755);
        for (1 .. 10) {
            push @words, JobFixture::status_word(JobFixture::request($job));
            last if $words[-1] eq 'OK 200';
        }
        is($words[-1], 'OK 200', 'the resume ends the job') or diag(join(' | ', @words));
        is_deeply(to_counts($job), { map { $_ => 1 } @addresses }, 'everyone mailed once');
        check_end($job, {});
    };
}

# A refused address pending before mailed ones, and the request killed
# later in the same run: the progress the next request takes up keeps the
# pending address and every mailed one.
subtest 'a request killed after it went on past a refused address' => sub {
    my $capture = tempdir(CLEANUP => 1);
    my $mailer = "$tools/mixed-" . int(rand(1e9)) . '.sh';
    JobFixture::spew($mailer, <<"SH", 0755);
#!/bin/sh
f=\$(mktemp '$capture/msg.XXXXXX')
cat > "\$f"
if grep -q '^To: $addresses[3]\$' "\$f" && [ ! -e '$capture/refused' ]; then
  : > '$capture/refused'; rm -f "\$f"; exit 75
fi
if grep -q '^To: $addresses[5]\$' "\$f" && [ ! -e '$capture/killed' ]; then
  : > '$capture/killed'; kill -9 \$PPID
fi
exit 0
SH
    my $job = JobFixture::new_job(addresses => \@addresses, pack => 3, mailer => $mailer);
    $job->{capture} = $capture;
    my @words;
    for (1 .. 10) {
        push @words, JobFixture::status_word(JobFixture::request($job));
        last if $words[-1] eq 'OK 200';
    }
    is($words[-1], 'OK 200', 'the job ends') or diag(join(' | ', @words));
    my %expect = map { $_ => 1 } @addresses;
    $expect{ $addresses[5] } = 2;
    is_deeply(to_counts($job), \%expect, 'every address mailed, the one in flight twice');
    check_end($job, {});
};

subtest 'a request stopped while the mailer takes its last address' => sub {
    my @three = JobFixture::addresses(3);
    my $capture = tempdir(CLEANUP => 1);
    my $job = JobFixture::new_job(addresses => \@three, pack => 3,
        mailer => fault_mailer($capture, $three[2], 'kill -9 $PPID'));
    $job->{capture} = $capture;
    unlike(JobFixture::status_word(JobFixture::request($job)), qr/OK/, 'killed');
    my @lines = JobFixture::reply_lines(JobFixture::request($job));
    is_deeply([@lines[3 .. $#lines]], ['1', "Divududezo (3) sent to: $three[2]", 'Status: 1', "$three[2]=1",
        '2', '1', 'Job completed.', 'OK 200'], 'the next request mails the last address again');
    is_deeply(to_counts($job), { $three[0] => 1, $three[1] => 1, $three[2] => 2 }, 'only that one twice');
    my $pack = JobFixture::entries("$job->{dir}/000001.pack");
    is_deeply([@$pack{ @three }], ['1', '1', '1'], 'every status');
};

# A progress file that another job left in the folder names positions of a
# batch file with the same name; it must not pass anybody over.
subtest 'a progress file of another job is dropped' => sub {
    my @three = JobFixture::addresses(3);
    my $job = JobFixture::new_job(addresses => \@three, pack => 3);
    JobFixture::spew("$job->{dir}/news.progress", join('', map { "$_\n" }
        'send_id=11111111111111111111', 'file=000001.pack', 'send_succe=0', 'send_fail=0', 'from=1',
        '[progress]', '1=1', '2=1'));
    is(JobFixture::status_word(JobFixture::request($job)), 'OK 200', 'the job runs');
    is_deeply(to_counts($job), { map { $_ => 1 } @three }, 'every address mailed');
    is(JobFixture::entries("$job->{dir}/vexsend.ini")->{send_succe}, '3', 'counted from this job alone');
    is_deeply(leftovers($job), [], 'the progress file is gone');
};

# With files that cannot be rewritten no progress can be recorded, so nothing
# is mailed and the reply carries no status word.
foreach my $case (
    ['no job file can be rewritten', 'return 0'],
    ['the settings file cannot be rewritten', "return CORE::rename(\$_[0], \$_[1]) unless \$_[1] eq 'vexsend.ini'; return 0"],
) {
    my ($name, $rename) = @$case;
    subtest $name => sub {
        my @three = JobFixture::addresses(3);
        my $job = JobFixture::new_job(addresses => \@three);
        JobFixture::spew("$job->{dir}/norename.pl", join('',
            "#!$^X\n",
            "BEGIN { *CORE::GLOBAL::rename = sub { \$! = 13; $rename } }\n",
            "use FindBin; use lib \$FindBin::Bin;\n",
            "use VexSend;\n",
            "my \$object = VexSend->new('vexsend.ini');\n"), 0755);
        my $before = JobFixture::slurp("$job->{dir}/000001.pack");
        my @lines = JobFixture::reply_lines(JobFixture::request($job, script => './norename.pl'));
        my $denied = do { local $! = 13; "$!" };
        like($lines[-1], qr{^Error: .*: \Q$job->{dir}\E/vexsend\.ini: \Q$denied\E$},
            'an error line naming the file and the reason') or diag(join("\n", @lines));
        unlike(join("\n", @lines), qr/NOK|OK 200/, 'no status word');
        is(scalar(JobFixture::messages($job)), 0, 'nothing mailed');
        is(JobFixture::slurp("$job->{dir}/000001.pack"), $before, 'batch file unchanged');
        is_deeply(leftovers($job), [], 'no temporary or progress files left');
        is(JobFixture::status_word(JobFixture::request($job)), 'OK 200', 'a later request mails the batch');
        is_deeply(to_counts($job), { map { $_ => 1 } @three }, 'every address once');
    };
}

# A batch file that cannot take the progress at the end of its run: the
# progress file keeps it, requests answer without a status word and mail
# nobody until the file can be written again.
subtest 'the batch file cannot be rewritten after its run' => sub {
    my @three = JobFixture::addresses(3);
    my $job = JobFixture::new_job(addresses => \@three);
    my $block = "$job->{dir}.blocked";
    JobFixture::spew($block, '');
    JobFixture::spew("$job->{dir}/blocked.pl", join('',
        "#!$^X\n",
        "BEGIN { *CORE::GLOBAL::rename = sub { if (\$_[1] eq '000001.pack' && -e 'news.progress' && -e '$block') { \$! = 13; return 0 } CORE::rename(\$_[0], \$_[1]) } }\n",
        "use FindBin; use lib \$FindBin::Bin;\n",
        "use VexSend;\n",
        "my \$object = VexSend->new('vexsend.ini');\n"), 0755);
    my @replies = map { JobFixture::request($job, script => './blocked.pl') } 1 .. 2;
    unlike(join('', @replies), qr/NOK|OK 200/, 'no status word');
    is_deeply(to_counts($job), { map { $_ => 1 } @three }, 'the first request mailed the batch, the second nobody');
    unlink $block;
    is(JobFixture::status_word(JobFixture::request($job, script => './blocked.pl')), 'OK 200',
        'once the file can be written, the progress goes in');
    is_deeply(to_counts($job), { map { $_ => 1 } @three }, 'and nobody is mailed again');
    my $pack = JobFixture::entries("$job->{dir}/000001.pack");
    is_deeply([@$pack{ 'completed', @three }], ['1', '1', '1', '1'], 'batch file completed with every status');
    is(JobFixture::entries("$job->{dir}/vexsend.ini")->{send_succe}, '3', 'counted once');
};

# With locking on, a request that cannot take the job lock reads, mails and
# writes nothing, and answers without a status word so that the client asks
# again.
foreach my $case (
    ['the lock file cannot be opened', sub { symlink("$_[0]/no-such-folder/news.lck", "$_[0]/news.lck") or die }, undef, 2],
    ['the lock is refused', sub { }, "*CORE::GLOBAL::flock = sub { \$! = 37; return 0 };", 37],
) {
    my ($name, $prepare, $begin, $errno) = @$case;
    subtest $name => sub {
        my $job = JobFixture::new_job(addresses => [JobFixture::addresses(4)], pack => 2);
        $prepare->($job->{dir});
        my $script = $begin ? fault_script($job, $begin) : undef;
        my %before = map { $_ => JobFixture::slurp("$job->{dir}/$_") } 'vexsend.ini', '000001.pack', '000002.pack';
        my $reply = JobFixture::request($job, $script ? (script => $script) : ());
        my $reason = do { local $! = $errno; "$!" };
        is($reply, "Content-Type: text/plain\r\n\r\nError: the job lock cannot be taken: $job->{dir}/news.lck: $reason\r\n",
            'an error line with the lock file and the reason, no status word');
        is(scalar(JobFixture::messages($job)), 0, 'nothing mailed');
        is_deeply({ map { $_ => JobFixture::slurp("$job->{dir}/$_") } keys %before }, \%before, 'no job file changed');
        is_deeply(leftovers($job), [], 'no progress file');
    };
}

# A batch file whose next_start is no position gets an error line, not a
# dying script, and nobody is mailed.
subtest 'a damaged next_start' => sub {
    my $job = JobFixture::new_job(addresses => [JobFixture::addresses(3)], pack => 3);
    my $text = JobFixture::slurp("$job->{dir}/000001.pack");
    $text =~ s/completed=0/completed=0\r\nnext_start=18446744073709551616/;
    JobFixture::spew("$job->{dir}/000001.pack", $text);
    my @lines = JobFixture::reply_lines(JobFixture::request($job));
    is($lines[-1], 'Error: the batch file 000001.pack is damaged: next_start=18446744073709551616', 'an error line');
    is($job->{last_errors}, '', 'nothing on the error log');
    is(scalar(JobFixture::messages($job)), 0, 'nothing mailed');
};

done_testing;
