# One start script serves every job in its folder: each request runs the job
# whose code it carries, so two jobs in one folder, asked in any order,
# stopped or removed half-way, never read, mail or end each other.
use strict;
use warnings;
use FindBin;
use lib "$FindBin::Bin/lib";
use Test::More;
use File::Temp qw(tempdir);
use JobFixture;

alarm 300;

my ($NAME_A, $NAME_B) = ('a1a1a1a1a1a1a1a1a1a1', 'b2b2b2b2b2b2b2b2b2b2');
my ($CODE_A, $CODE_B) = ('11112222333344445555', '11112222333344445556');

sub two_jobs {
    my $dir = tempdir('qpshared-XXXXXX', TMPDIR => 1, CLEANUP => 1);
    my $a = JobFixture::new_job(dir => $dir, name => $NAME_A, code => $CODE_A, shared => 1, pack => 2,
        addresses => [JobFixture::addresses(5, 'a.example')]);
    # The second job's upload writes the same shared start script and modules.
    my $b = JobFixture::new_job(dir => $dir, name => $NAME_B, code => $CODE_B, shared => 1, pack => 2,
        mailer => $a->{mailer}, addresses => [JobFixture::addresses(4, 'b.example')]);
    $b->{capture} = $a->{capture};
    return ($dir, $a, $b);
}

# The files of one job (name => content).
sub files_of {
    my ($dir, $name) = @_;
    opendir(my $dh, $dir) or die;
    my %files = map { $_ => JobFixture::slurp("$dir/$_") } grep { index($_, $name) == 0 } readdir($dh);
    closedir $dh;
    return \%files;
}

sub mailed_to {
    my ($job) = @_;
    my %count;
    $count{ $_->{to} }++ foreach JobFixture::messages($job);
    return \%count;
}

subtest 'two jobs asked in turn each mail their own addresses once' => sub {
    my ($dir, $a, $b) = two_jobs();
    my %done;
    my @order = qw(a b b a a b a b a b);
    foreach my $which (@order) {
        my ($job, $other) = $which eq 'a' ? ($a, $b) : ($b, $a);
        my $other_name = $which eq 'a' ? $NAME_B : $NAME_A;
        my $before = files_of($dir, $other_name);
        my $reply = JobFixture::request($job);
        my $word = JobFixture::status_word($reply);
        like($word, qr/\A(?:NOK 400 rock n roll|OK 200|NOK 601 job comlpleted already)\z/, "job $which: $word");
        is_deeply(files_of($dir, $other_name), $before, "job $which leaves the other job's files as they were");
        $done{$which} = 1 if $word eq 'OK 200';
    }
    ok($done{a} && $done{b}, 'both jobs completed');
    my %want = map { $_ => 1 } JobFixture::addresses(5, 'a.example'), JobFixture::addresses(4, 'b.example');
    is_deeply(mailed_to($a), \%want, 'every address of both jobs mailed once');
    is(JobFixture::entries("$dir/$NAME_A.ini")->{send_succe}, 5, 'job A counts its own');
    is(JobFixture::entries("$dir/$NAME_B.ini")->{send_succe}, 4, 'job B counts its own');
};

subtest 'a request runs only the job whose code it carries' => sub {
    my ($dir, $a, $b) = two_jobs();
    my $before = { %{ files_of($dir, $NAME_A) }, %{ files_of($dir, $NAME_B) } };
    foreach my $code ('11112222333344445557', '1111222233334444555', '111122223333444455555', '', 'x',
        $CODE_A . 'x', '-' . $CODE_A) {
        my $reply = JobFixture::request($a, body => 'v=0100&send_ID=' . $code);
        is(JobFixture::status_word($reply), 'NOK 600', "code '$code' reaches no job");
    }
    my $reply = JobFixture::request($a, body => 'v=0100');
    is(JobFixture::status_word($reply), 'NOK 600', 'no code reaches no job');
    is_deeply({ %{ files_of($dir, $NAME_A) }, %{ files_of($dir, $NAME_B) } }, $before, 'nothing changed');
    is(scalar(JobFixture::messages($a)), 0, 'nobody mailed');
    # Leading zeros and blanks do not matter, as for a job's own settings file.
    $reply = JobFixture::request($b, body => 'v=0100&send_ID=%20000' . $CODE_B);
    is(JobFixture::status_word($reply), 'NOK 400 rock n roll', 'the code with leading zeros reaches job B');
    is_deeply([sort keys %{ mailed_to($a) }], [sort +(JobFixture::addresses(4, 'b.example'))[0, 1]],
        'job B mailed its first batch');
};

subtest 'one job removed or stopped half-way leaves the other whole' => sub {
    my ($dir, $a, $b) = two_jobs();
    is(JobFixture::status_word(JobFixture::request($a)), 'NOK 400 rock n roll', 'job A runs');
    # Job A stopped while it replaced a batch file: its temporary stays for
    # its own next request, whatever job B's requests do.
    JobFixture::spew("$dir/$NAME_A-000002.pack.tmp99999", "half\n");
    is(JobFixture::status_word(JobFixture::request($b)), 'NOK 400 rock n roll', 'job B runs');
    ok(-e "$dir/$NAME_A-000002.pack.tmp99999", 'job B leaves job A\'s temporary alone');
    # Job B ended (its clean-up removes its own files only).
    unlink glob("$dir/$NAME_B*");
    is(JobFixture::status_word(JobFixture::request($b)), 'NOK 600', 'job B is gone');
    my $word = '';
    for (1 .. 5) {
        $word = JobFixture::status_word(JobFixture::request($a));
        last if $word eq 'OK 200';
    }
    is($word, 'OK 200', 'job A completes after job B was removed');
    ok(!-e "$dir/$NAME_A-000002.pack.tmp99999", 'job A cleared its own temporary');
    my %count = %{ mailed_to($a) };
    is(scalar(grep { /a\.example/ } keys %count), 5, 'all of job A mailed');
    is(scalar(grep { $count{$_} != 1 } keys %count), 0, 'nobody twice');
};

subtest 'a job with the old fixed names runs under the shared start script' => sub {
    my $job = JobFixture::new_job(shared => 1, pack => 3, addresses => [JobFixture::addresses(3)]);
    is(JobFixture::status_word(JobFixture::request($job)), 'OK 200', 'vexsend.ini is found by its code');
};

done_testing;
