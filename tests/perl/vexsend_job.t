# The send job over whole jobs: the status words, the job files as the server
# leaves them, the request check, the batch rules and the job lock.
use strict;
use warnings;
use FindBin;
use lib "$FindBin::Bin/lib";
use Test::More;
use Fcntl qw(:flock);
use JobFixture;

alarm 300;    # a lock that is never released must not hang the test run

sub run_until_done {
    my ($job, $limit) = @_;
    my @words;
    $job->{all_errors} = '';
    for (1 .. $limit) {
        push @words, JobFixture::status_word(JobFixture::request($job));
        $job->{all_errors} .= $job->{last_errors} // '';
        last if $words[-1] ne 'NOK 400 rock n roll';
    }
    return @words;
}

# A job of three batches, with the files as the program writes them (CR LF)
# and as a converting FTP server stores them (LF).
foreach my $variant (["\r\n", 'CR LF'], ["\n", 'LF']) {
    my ($eol, $label) = @$variant;
    subtest "whole job, $label files" => sub {
        my @addresses = JobFixture::addresses(7);
        my $job = JobFixture::new_job(addresses => \@addresses, pack => 3, eol => $eol);
        my @words = run_until_done($job, 10);
        is_deeply(\@words, ['NOK 400 rock n roll', 'NOK 400 rock n roll', 'OK 200'], 'status words')
            or diag($job->{last_errors});
        is($job->{all_errors}, '', 'no warnings in the error log');
        is(JobFixture::status_word(JobFixture::request($job)), 'NOK 601 job comlpleted already',
            'a request after the end');
        my @to = sort map { $_->{to} } JobFixture::messages($job);
        is_deeply(\@to, [sort @addresses], 'every address mailed exactly once');

        my $ini = JobFixture::entries("$job->{dir}/vexsend.ini");
        is($ini->{completed}, '1', 'job completed');
        is($ini->{current_patch}, '3', 'current batch');
        is($ini->{send_succe}, '7', 'sent counter');
        is($ini->{send_fail}, '0', 'failed counter');
        for my $n (1 .. 3) {
            my $pack = JobFixture::entries("$job->{dir}/" . JobFixture::batch_name($n));
            is($pack->{completed}, '1', "batch $n completed");
            ok(!exists $pack->{next_start}, "batch $n mailed in one request keeps no next_start");
        }
        my $pack3 = JobFixture::entries("$job->{dir}/000003.pack");
        is($pack3->{$addresses[6]}, '1', 'status of an address');

        # The settings file as the server rewrites it: head, sorted entries.
        my $text = JobFixture::slurp("$job->{dir}/vexsend.ini");
        my @keys = map { /^([^=]*)=/ ? $1 : () } split /\r?\n/, (split /\[newsletter\]\r?\n/, $text)[1];
        is_deeply(\@keys, [qw(1 2 3 completed current_patch news_letter_mdl news_report
            news_report_mode news_sender news_server news_subject patch_count send_fail send_id
            send_max send_mode send_succe sleep v)], 'settings file keys in character order');
        like($text, qr/\AThis is an automatically generated file\.${eol}It will be read and overwritten\.${eol}Do Not Edit!${eol}${eol}\[newsletter\]${eol}/,
            'head kept');
        unlike($text, qr/\r(?!\n)|(?<!\r)\n/, 'line ends stay uniform') if $eol eq "\r\n";
    };
}

subtest 'reply of one request' => sub {
    my $job = JobFixture::new_job(addresses => ['a@example.org', 'not an address', 'b@example.org'], pack => 3);
    my @lines = JobFixture::reply_lines(JobFixture::request($job));
    is_deeply(\@lines, [
        'Content-Type: text/plain', '', 'Mode: 2', '1',
        'Divududezo (1) sent to: a@example.org', 'Status: 1', 'a@example.org=1',
        'Divududezo (2) sent to: not an address', 'Status: 0 - incorrect email adress',
        'not an address=0 - incorrect email adress',
        'Divududezo (3) sent to: b@example.org', 'Status: 1', 'b@example.org=1',
        '2', '1', 'Job completed.', 'OK 200'], 'lines');
    is(scalar(JobFixture::messages($job)), 2, 'the bad address is not mailed');
    my $ini = JobFixture::entries("$job->{dir}/vexsend.ini");
    is("$ini->{send_succe}/$ini->{send_fail}", '2/1', 'counters');
};

subtest 'request check' => sub {
    my $code = '48213950176633092817';
    my @cases = (
        ['GET with the right code', method => 'GET', query => "v=0100&send_ID=$code", body => ''],
        ['wrong code', body => 'v=0100&send_ID=48213950176633092818'],
        ['missing code', body => 'v=0100'],
        ['not a number', body => 'v=0100&send_ID=abc'],
        ['digits with a tail', body => "v=0100&send_ID=${code}x"],
        ['same as a floating-point number', body => 'v=0100&send_ID=4.8213950176633092817e19'],
        ['empty body', body => ''],
        ['body over the size limit', body => "v=0100&send_ID=$code&pad=" . ('x' x 70000)],
        ['lower-case post with a body', method => 'post'],
    );
    foreach my $case (@cases) {
        my ($name, %o) = @$case;
        my $job = JobFixture::new_job(addresses => ['a@example.org'], code => $code);
        my $before = JobFixture::slurp("$job->{dir}/vexsend.ini");
        my $reply = JobFixture::request($job, %o);
        is($reply, "Content-Type: text/plain\r\n\r\nNOK 600\r\n", $name);
        is(JobFixture::slurp("$job->{dir}/vexsend.ini"), $before, "$name changes nothing");
        is(scalar(JobFixture::messages($job)), 0, "$name mails nothing");
    }
    foreach my $asked ("00$code", "++$code", "%2B$code") {
        my $job = JobFixture::new_job(addresses => ['a@example.org'], code => $code);
        my $word = JobFixture::status_word(JobFixture::request($job, body => "v=0100&send_ID=$asked"));
        my $expect = $asked =~ /^%/ ? 'NOK 600' : 'OK 200';
        is($word, $expect, "code written as '$asked'");
    }
    my $job = JobFixture::new_job(addresses => ['a@example.org'], code => '');
    is(JobFixture::status_word(JobFixture::request($job, body => 'v=0100&send_ID=')), 'NOK 600',
        'a job without a code lets nothing pass');
};

subtest 'nothing to send' => sub {
    my $job = JobFixture::new_job(addresses => []);
    is(JobFixture::status_word(JobFixture::request($job)), 'NOK 602 no patches, nothing to send', 'no batches');
    is(JobFixture::status_word(JobFixture::request($job)), 'NOK 602 no patches, nothing to send', 'and again');

    $job = JobFixture::new_job(addresses => [JobFixture::addresses(4)], pack => 2);
    unlink "$job->{dir}/000001.pack";
    my $before = JobFixture::slurp("$job->{dir}/vexsend.ini");
    my @lines = JobFixture::reply_lines(JobFixture::request($job));
    is_deeply([@lines[2 .. $#lines]], ['Mode: 2', '1', 'NOK 602 no patches, nothing to send'], 'missing batch file');
    is(JobFixture::slurp("$job->{dir}/vexsend.ini"), $before, 'settings unchanged');
};

subtest 'batch rules' => sub {
    # send_max below the batch size: two requests for one batch file.
    my $job = JobFixture::new_job(addresses => [JobFixture::addresses(5)], pack => 5, send_max => 2);
    my @words = run_until_done($job, 10);
    is_deeply(\@words, [('NOK 400 rock n roll') x 2, 'OK 200'], 'send_max 2 on a batch of 5');
    my $pack = JobFixture::entries("$job->{dir}/000001.pack");
    is($pack->{next_start}, '4', 'next_start kept from the last partial batch');
    is($pack->{completed}, '1', 'completed');
    is(scalar(JobFixture::messages($job)), 5, 'five mails');

    $job = JobFixture::new_job(addresses => [JobFixture::addresses(5)], pack => 5, send_max => 2);
    JobFixture::request($job);
    $pack = JobFixture::entries("$job->{dir}/000001.pack");
    is($pack->{next_start}, '2', 'after the first request');
    ok(!exists $pack->{completed} || $pack->{completed} eq '0', 'not complete yet');
    is(JobFixture::entries("$job->{dir}/vexsend.ini")->{current_patch}, '1', 'same batch file next');

    foreach my $max ('', '0', '02', 'x', '2 ') {
        my $job = JobFixture::new_job(addresses => [JobFixture::addresses(5)], pack => 5, send_max => $max);
        is(JobFixture::status_word(JobFixture::request($job)), 'OK 200', "send_max '$max' mails the whole batch");
        is(scalar(JobFixture::messages($job)), 5, "send_max '$max': five mails");
    }

    # A batch file that is already complete is passed over.
    $job = JobFixture::new_job(addresses => [JobFixture::addresses(4)], pack => 2);
    my $first = "$job->{dir}/000001.pack";
    my $text = JobFixture::slurp($first);
    $text =~ s/completed=0/completed=1/;
    JobFixture::spew($first, $text);
    my @lines = JobFixture::reply_lines(JobFixture::request($job));
    is_deeply([@lines[2 .. $#lines]], ['Mode: 2', '1', '2', '1', 'NOK 400 rock n roll'], 'complete batch passed over');
    is(scalar(JobFixture::messages($job)), 0, 'nothing mailed');

    # An address twice in one batch file is mailed twice and has one status.
    $job = JobFixture::new_job(addresses => ['a@example.org', 'b@example.org', 'a@example.org'], pack => 3);
    JobFixture::request($job);
    is(scalar(grep { $_->{to} eq 'a@example.org' } JobFixture::messages($job)), 2, 'duplicate mailed twice');
    my $raw = JobFixture::slurp("$job->{dir}/000001.pack");
    is(scalar(() = $raw =~ /^a\@example\.org=/mg), 1, 'one status entry');

    # A batch file without a usable count ends at its last entry.
    $job = JobFixture::new_job(addresses => [JobFixture::addresses(3)], pack => 3, send_max => 2);
    $text = JobFixture::slurp("$job->{dir}/000001.pack");
    $text =~ s/recipients_count=3\r\n//;
    JobFixture::spew("$job->{dir}/000001.pack", $text);
    @words = run_until_done($job, 5);
    is_deeply(\@words, ['NOK 400 rock n roll', 'OK 200'], 'missing recipients_count still ends');
    is(scalar(JobFixture::messages($job)), 3, 'each entry mailed once');
};

subtest 'mailer results' => sub {
    my $dir = File::Temp::tempdir(CLEANUP => 1);
    JobFixture::spew("$dir/failing", "#!/bin/sh\ncat >/dev/null\nexit 1\n", 0755);
    # A mailer fault is no delivery: nothing recorded, the cause named. A
    # mailer that refuses everybody for good leaves only addresses it
    # refuses: they are named, not failed.
    foreach my $case (
        ['failing', ['Left (1) refused by the mailer: a@example.org - mailer exit status 1',
            'Left (2) refused by the mailer: b@example.org - mailer exit status 1',
            "The mailer $dir/failing ended with exit status 1", 'NOK 402 only addresses the mailer refuses are left']],
        ['missing', ["The mailer $dir/missing could not be started: No such file or directory", 'NOK 401 mailer fault']],
    ) {
        my ($name, $end) = @$case;
        my $job = JobFixture::new_job(addresses => ['a@example.org', 'b@example.org'], mailer => "$dir/$name");
        my @lines = JobFixture::reply_lines(JobFixture::request($job));
        is_deeply([@lines[-2 - @$end .. -1]], ['2', '0', @$end], "a $name mailer") or diag(join("\n", @lines));
        ok(!grep({ /^Status: / } @lines), 'no address handled');
        my $ini = JobFixture::entries("$job->{dir}/vexsend.ini");
        is("$ini->{send_succe}/$ini->{send_fail}/$ini->{completed}", '0/0/0', 'nothing counted');
    }

    # What the mailer prints does not reach the reply.
    JobFixture::spew("$dir/chatty", "#!/bin/sh\ncat >/dev/null\necho 'OK 200 from the mailer'\n", 0755);
    my $job = JobFixture::new_job(addresses => ['a@example.org', 'b@example.org'], pack => 1, mailer => "$dir/chatty");
    my $reply = JobFixture::request($job);
    unlike($reply, qr/from the mailer/, 'mailer output kept out of the reply');
    is(JobFixture::status_word($reply), 'NOK 400 rock n roll', 'status word of the script');

    # The mailer path is never given to a shell.
    $job = JobFixture::new_job(addresses => ['a@example.org'], mailer => "$dir/failing; touch $dir/owned");
    JobFixture::request($job);
    ok(!-e "$dir/owned", 'no shell');

    # A missing page gives mails with an empty body.
    $job = JobFixture::new_job(addresses => ['a@example.org'], no_page => 1);
    is(JobFixture::status_word(JobFixture::request($job)), 'OK 200', 'job without a page');
    like((JobFixture::messages($job))[0]{raw}, qr/quoted-printable\n\n\n\n--\w+--\n\z/, 'empty body');
};

subtest 'a missing module stops the script before any reply' => sub {
    foreach my $name (JobFixture::module_names()) {
        my $job = JobFixture::new_job(addresses => ['a@example.org'], skip => [$name]);
        is(JobFixture::request($job), '', "without $name");
    }
};

subtest 'the job lock holds a second request off' => sub {
    my $job = JobFixture::new_job(addresses => [JobFixture::addresses(2)], pack => 1);
    open(my $lock, '>', "$job->{dir}/news.lck") or die;
    flock($lock, LOCK_EX) or die;
    my $pid = open(my $child, '-|');
    die unless defined $pid;
    if (!$pid) {
        close $lock;    # the lock belongs to the parent alone
        print JobFixture::request($job);
        exit 0;
    }
    sleep 1;
    is(scalar(JobFixture::messages($job)), 0, 'nothing mailed while the lock is held');
    like(JobFixture::slurp("$job->{dir}/vexsend.ini"), qr/^completed=0\r$/m, 'job state untouched');
    close $lock;
    my $reply = do { local $/; <$child> };
    close $child;
    is(JobFixture::status_word($reply), 'NOK 400 rock n roll', 'the request goes on once the lock is free');
    is(scalar(JobFixture::messages($job)), 1, 'and mails its batch');
    ok(-e "$job->{dir}/news.lck", 'the lock file stays');
};

done_testing;
