# The send job reads only its own files: batch entries of any other form stop
# the job before a file is touched, a job named with its own unguessable name
# runs and keeps its lock and progress files under that name, and a wrong
# code is answered without waiting for the job lock.
use strict;
use warnings;
use FindBin;
use lib "$FindBin::Bin/lib";
use Test::More;
use Fcntl qw(:flock);
use File::Find qw(find);
use File::Path ();
use File::Temp qw(tempdir);
use JobFixture;

alarm 300;

my $NAME = 'k3j9x0q2m8v7b4n1c6z5';

# path => content of every file under the given folders (links as links).
sub snapshot {
    my (@roots) = @_;
    my %files;
    find({ no_chdir => 1, wanted => sub {
        return if -d $_ && !-l $_;
        $files{$_} = -l $_ ? 'link to ' . readlink($_) : JobFixture::slurp($_);
    } }, @roots);
    return \%files;
}

subtest 'a batch entry not of the job\'s own form changes nothing' => sub {
    my $outside = tempdir('qpout-XXXXXX', TMPDIR => 1, CLEANUP => 1);
    my $victim_text = JobFixture::batch_text("\r\n", 'intruder@example.net');
    JobFixture::spew("$outside/x.pack", $victim_text);
    JobFixture::spew("$outside/x", $victim_text);
    # Each case: the entry, the job's own name (undef: the old fixed names),
    # and what the case puts into the script folder first.
    my @cases = (
        ['../../x', undef, sub { }],
        ["$outside/x.pack", undef, sub { }],
        ['sub/000001.pack', undef, sub { mkdir "$_[0]/sub"; JobFixture::spew("$_[0]/sub/000001.pack", $victim_text) }],
        ['000002.pack', undef, sub { unlink "$_[0]/000002.pack"; symlink("$outside/x.pack", "$_[0]/000002.pack") or die }],
        ['other-000001.pack', $NAME, sub { JobFixture::spew("$_[0]/other-000001.pack", $victim_text) }],
        ["$NAME-000001.pack/../000001.pack", $NAME, sub { }],
        ['000001.pack ', undef, sub { }],
    );
    my $n = 0;
    foreach my $case (@cases) {
        my ($entry, $name, $prepare) = @$case;
        # The job folder lies two levels below the outside folder, so
        # '../../x' names the outside file. The job's first batch has the
        # right form: a bad entry anywhere stops the whole job.
        my $dir = "$outside/job" . ++$n . '/cgi';
        File::Path::make_path($dir);
        my $job = JobFixture::new_job(addresses => [JobFixture::addresses(2)], pack => 1, dir => $dir,
            defined $name ? (name => $name) : (),
            entries => ['patch_count=2', '1=' . (defined $name ? "$name-" : '') . '000001.pack', "2=$entry"]);
        $prepare->($job->{dir});
        my $before = snapshot($job->{dir}, $outside);
        my $reply = JobFixture::request($job);
        my @lines = JobFixture::reply_lines($reply);
        like($lines[-1], qr/\AError: the job settings name a batch file that is not one of this job's/, "$entry: error reply");
        is(JobFixture::status_word($reply) =~ /\A(?:N?OK) /, '', "$entry: no status word");
        is(scalar(JobFixture::messages($job)), 0, "$entry: nobody mailed");
        is_deeply(snapshot($job->{dir}, $outside), $before, "$entry: every file byte-identical");
    }
};

# The current batch is read only as a number naming one of the job's batch
# entries, and the page only as the job's own page in the script folder:
# anything else stops the job before a file is touched or anyone mailed.
subtest 'a current batch or a page that is not the job\'s own changes nothing' => sub {
    my $outside = tempdir('qpout-XXXXXX', TMPDIR => 1, CLEANUP => 1);
    JobFixture::spew("$outside/x", JobFixture::batch_text("\r\n", 'intruder@example.net'));
    JobFixture::spew("$outside/x.html", "<HTML>not the letter</HTML>\r\n");
    # Each case: the name of the job (undef: the old fixed names), the
    # settings lines it changes ([key, value]), the start of the error line
    # and what it puts into the script folder first.
    my @cases = (
        [undef, [['current_patch', '1 ']], 'hold a current batch that is not a batch number', ['1 =../../x']],
        [undef, [['current_patch', '../../x']], 'hold a current batch that is not a batch number'],
        [undef, [['current_patch', '-1']], 'hold a current batch that is not a batch number'],
        [$NAME, [['current_patch', '2x']], 'hold a current batch that is not a batch number'],
        [undef, [['news_letter_mdl', '../../x.html']], 'name a page that is not this job\'s own index.html'],
        [undef, [['news_letter_mdl', "$outside/x.html"]], 'name a page that is not this job\'s own'],
        [$NAME, [['news_letter_mdl', 'index.html']], "name a page that is not this job's own $NAME.html"],
        [undef, [], 'name a page that is not this job\'s own', [],
            sub { unlink "$_[0]/index.html"; symlink("$outside/x.html", "$_[0]/index.html") or die }],
    );
    my $n = 0;
    foreach my $case (@cases) {
        my ($name, $changes, $error, $extra, $prepare) = @$case;
        my $dir = "$outside/job" . ++$n . '/cgi';
        File::Path::make_path($dir);
        my $job = JobFixture::new_job(addresses => [JobFixture::addresses(2)], pack => 2, dir => $dir,
            defined $name ? (name => $name) : ());
        my $ini = "$job->{dir}/$job->{ini}";
        my $text = JobFixture::slurp($ini);
        foreach my $change (@$changes) {
            my ($key, $value) = @$change;
            $text =~ s/^\Q$key\E=[^\r\n]*\r\n//m;
            $text .= "$key=$value\r\n";
        }
        $text .= "$_\r\n" foreach @{ $extra || [] };
        JobFixture::spew($ini, $text);
        $prepare->($job->{dir}) if $prepare;
        my $before = snapshot($job->{dir}, $outside);
        my $label = join(' ', map { "$_->[0]='$_->[1]'" } @$changes) || 'a page that is a link';
        my $reply = JobFixture::request($job);
        like((JobFixture::reply_lines($reply))[-1], qr/\AError: the job settings \Q$error\E/, "$label: error reply");
        is(JobFixture::status_word($reply) =~ /\A(?:N?OK) /, '', "$label: no status word");
        is(scalar(JobFixture::messages($job)), 0, "$label: nobody mailed");
        is_deeply(snapshot($job->{dir}, $outside), $before, "$label: every file byte-identical");
    }
};

subtest 'a job under its own name runs and keeps its state files under that name' => sub {
    my @addresses = JobFixture::addresses(5);
    my $job = JobFixture::new_job(addresses => \@addresses, pack => 2, name => $NAME,
        page => "<HTML>the page</HTML>\r\n");
    my @words;
    for (1 .. 5) {
        push @words, JobFixture::status_word(JobFixture::request($job));
        last if $words[-1] ne 'NOK 400 rock n roll';
    }
    is_deeply(\@words, ['NOK 400 rock n roll', 'NOK 400 rock n roll', 'OK 200'], 'status words')
        or diag($job->{last_errors});
    is_deeply([sort map { $_->{to} } JobFixture::messages($job)], [sort @addresses], 'each address once');
    like((JobFixture::messages($job))[0]{raw}, qr/the page/, 'the page of the job is the body');
    ok(-e "$job->{dir}/$NAME.lck", 'the lock file bears the job\'s name');
    ok(!-e "$job->{dir}/news.lck", 'no lock file of the fixed name');
    is(JobFixture::entries("$job->{dir}/$NAME.ini")->{completed}, '1', 'settings file completed');
};

subtest 'a wrong code is answered while another request holds the lock' => sub {
    foreach my $name (undef, $NAME) {
        my $job = JobFixture::new_job(addresses => [JobFixture::addresses(2)], pack => 1,
            defined $name ? (name => $name) : ());
        my $lockfile = defined $name ? "$job->{dir}/$name.lck" : "$job->{dir}/news.lck";
        open(my $lock, '>', $lockfile) or die;
        flock($lock, LOCK_EX) or die;
        my $before = snapshot($job->{dir});
        foreach my $body ('v=0100&send_ID=1', 'v=0100', 'v=0100&send_ID=' . $job->{code} . 'x') {
            # The lock stays held throughout: a request that waited for it
            # would never answer, and the alarm would end the test.
            my $reply = eval {
                local $SIG{ALRM} = sub { die "no answer\n" };
                alarm 60;
                my $r = JobFixture::request($job, body => $body);
                alarm 0;
                $r;
            };
            alarm 300;
            is(JobFixture::status_word(defined $reply ? $reply : ''), 'NOK 600', "$body: answered at once");
        }
        is_deeply(snapshot($job->{dir}), $before, 'nothing changed');
        close $lock;
        is(JobFixture::status_word(JobFixture::request($job)), 'NOK 400 rock n roll', 'the right code works');
    }
};

done_testing;
