#!/usr/bin/perl
# The mailing rule of the send job script against every kind of mailer a
# host can have. The real modules run in this process, request after
# request, against a job folder; the mailer is scripted and keeps its own
# log of every call: whom it took, whom it refused and how. A schedule
# gives the mailer bad addresses it always refuses (exit 67 or 1), random
# temporary refusals (exit 75), outages of random start and length (exit 75
# for everyone, no mailer, a killed or hanging one; starting at any
# address, the last of a batch file or of the job among them), slowness
# (the module's clock is moved, no real time passes) and requests killed
# before or after the mailer took a message. A driver posts as the client
# does; after the schedule the mailer is mended and the driver goes on.
# Then:
#   - every good address is mailed, at least once and at most once more per
#     request killed after the mailer took it; none is recorded as failed;
#   - every bad address is never mailed and either failed after three
#     refusals with its exit status, or named as left by "NOK 402";
#   - the end is reached within a bound of requests once the mailer works;
#   - no request takes longer than the client waits;
#   - the counters and status lines agree with the mailer's log.
#
# QP_SIMULATION_SEEDS picks the random schedules: "N" (seeds 1 to N),
# "A-B" or "a,b,c"; without it a fixed set runs. A failing seed prints the
# line that replays it.
use strict;
use warnings;
use FindBin;
use lib "$FindBin::Bin/../lib";
use Cwd qw(getcwd);
use File::Temp qw(tempdir);
use Test::More;
use JobFixture;
use lib $JobFixture::MODULE_DIR;
use VexSend;
use ZinMail;

my $CLIENT_WAIT = 60;        # seconds the client waits for a reply
my $CLIENT_TRIES = 5;        # failed requests in a row after which it stops
my $SCHEDULE_REQUESTS = 40;  # requests played while the schedule runs

# ------------------------------------------------------------ random numbers
# A generator of its own: the modules reseed Perl's.
sub rng_new {
    my ($seed) = @_;
    my $x = ($seed * 2654435761 + 12345) & 0xFFFFFFFF;
    $x = 1 unless $x;
    my $rng = { x => $x };
    rng($rng) for 1 .. 8;
    return $rng;
}

sub rng {
    my ($r) = @_;
    my $x = $r->{x};
    $x ^= ($x << 13) & 0xFFFFFFFF;
    $x ^= $x >> 17;
    $x ^= ($x << 5) & 0xFFFFFFFF;
    $r->{x} = $x;
    return $x / 4294967296;
}

sub pick { my ($r, @list) = @_; return $list[int(rng($r) * @list)]; }
sub upto { my ($r, $n) = @_; return 1 + int(rng($r) * $n); }

# ------------------------------------------------------------ the schedule
# A schedule: addresses (in job order), size (batch file size), send_max,
# bad (address => exit status), invalid (address => 1), temp (chance of a
# random exit 75), outages ([{ at => address, kind => 75|nostart|killed|
# hang, calls => length }]), slow (chance of a slow call), delay (its
# seconds), kill_before / kill_after (chance per call), rng.
sub random_schedule {
    my ($seed) = @_;
    my $r = rng_new($seed);
    my $size = upto($r, 12);
    my $batches = upto($r, 4);
    my $n = $size * ($batches - 1) + upto($r, $size);
    my @addresses;
    my (%bad, %invalid);
    my $p_bad = pick($r, 0, 0.05, 0.15, 0.3);
    my $p_invalid = pick($r, 0, 0, 0, 0.05);
    foreach my $k (1 .. $n) {
        my $address = sprintf('reader%03d@example.org', $k);
        if (rng($r) < $p_invalid) {
            $address = sprintf('reader%03d@@example', $k);
            $invalid{$address} = 1;
        } elsif (rng($r) < $p_bad) {
            $bad{$address} = pick($r, 67, 1);
        }
        push @addresses, $address;
    }
    my @outages;
    foreach (1 .. pick($r, 0, 1, 1, 2)) {
        my $where = pick($r, 'any', 'batch end', 'job end', 'first');
        my $at = $where eq 'job end' ? $n
            : $where eq 'first' ? 1
            : $where eq 'batch end' ? $size * upto($r, $batches)
            : upto($r, $n);
        $at = $n if $at > $n;
        push @outages, { at => $addresses[$at - 1], kind => pick($r, 75, 75, 'nostart', 'killed', 'hang'),
            calls => pick($r, 1, 2, 3, upto($r, 10), upto($r, 40), 1000) };
    }
    my $send_max = pick($r, 'size', 'size', 'small', 'large', 'empty');
    $send_max = $send_max eq 'size' ? $size : $send_max eq 'small' ? upto($r, $size)
        : $send_max eq 'large' ? $size + upto($r, 20) : '';
    return {
        name => "seed $seed", seed => $seed, rng => $r, addresses => \@addresses, size => $size,
        send_max => $send_max, bad => \%bad, invalid => \%invalid, outages => \@outages,
        temp => pick($r, 0, 0, 0.1, 0.3), slow => pick($r, 0, 0, 0.3, 1), delay => pick($r, 1, 3, 8, 12),
        kill_before => pick($r, 0, 0, 0.03, 0.1), kill_after => pick($r, 0, 0, 0.03, 0.1),
    };
}

# The cases that were seen on hosts, as fixed schedules.
sub table_schedules {
    my @a25 = map { sprintf('reader%02d@example.com', $_) } 1 .. 25;
    my @a20 = @a25[0 .. 19];
    my %base = (size => 10, bad => {}, invalid => {}, outages => [], temp => 0, slow => 0, delay => 0,
        kill_before => 0, kill_after => 0);
    my @rows = (
        { %base, name => 'exit 75 for everyone from the last address of batch file 1 of 3', addresses => \@a25,
          outages => [{ at => $a25[9], kind => 75, calls => 40 }] },
        { %base, name => 'exit 75 for everyone from the last address of the job', addresses => \@a25,
          outages => [{ at => $a25[24], kind => 75, calls => 40 }] },
        { %base, name => 'no mailer from the last address of batch file 1, until mended', addresses => \@a25,
          outages => [{ at => $a25[9], kind => 'nostart', calls => 1000 }] },
        { %base, name => 'a hanging mailer from the last address of batch file 2', addresses => \@a25,
          outages => [{ at => $a25[19], kind => 'hang', calls => 3 }] },
        { %base, name => 'two addresses refused on their own at the end of batch file 1 of 2', addresses => \@a20,
          bad => { $a20[8] => 67, $a20[9] => 67 }, expect_left => 2 },
        { %base, name => 'the same two in the middle of batch file 1', addresses => \@a20,
          bad => { $a20[3] => 67, $a20[4] => 67 } },
        { %base, name => 'three refused on their own at the end of the job', addresses => \@a25,
          bad => { map { $a25[$_] => 1 } 22 .. 24 }, expect_left => 3 },
        { %base, name => 'refused addresses at the start of every batch file', addresses => \@a25,
          bad => { map { $a25[$_] => 67 } 0, 1, 2, 10, 11, 12, 20, 21, 22 } },
        { %base, name => 'a request killed after the mailer took the address after a refusal and a broken address',
          addresses => [@a20[0 .. 2], 'broken@@x', @a20[4 .. 19]], invalid => { 'broken@@x' => 1 },
          bad => { $a20[1] => 67 }, kill_at => { $a20[4] => 'after', $a20[12] => 'before' } },
        { %base, name => '8 seconds per message, batch files of 9', addresses => \@a25, size => 9, slow => 1,
          delay => 8, no_fault => 1 },
        { %base, name => '1.2 seconds per message, batch files of 50',
          addresses => [map { sprintf('reader%03d@example.com', $_) } 1 .. 120], size => 50, slow => 1,
          delay => 1.2, no_fault => 1 },
    );
    # A temporary refusal for 30 % of the calls, in six sends of 25.
    push @rows, map { { %base, name => "exit 75 at random for 30 % of the calls, send $_", addresses => \@a25,
        temp => 0.3, seed => 900 + $_ } } 1 .. 6;
    foreach my $row (@rows) {
        $row->{send_max} = $row->{size} unless exists $row->{send_max};
        $row->{rng} = rng_new($row->{seed} || 7);
    }
    return @rows;
}

# ------------------------------------------------------------ the mailer
# The scripted mailer behind ZinMail's run of the mailer; the clock the
# module reads.
my ($sim, $now);
$VexSend::CLOCK = sub { return $now; };
{
    no warnings 'redefine';
    *ZinMail::run_mailer = sub { return mailer_call(@_); };
}

package Killed { sub new { return bless {}, shift } }

sub mailer_call {
    my ($server, $message, $seconds) = @_;
    my ($to) = $message =~ /^To: (.*)$/m;
    my $s = $sim;
    my $log = $s->{log};
    my $call = { to => $to };
    push @$log, $call;
    my $mended = $s->{mended};
    if (!$mended) {
        foreach my $o (@{ $s->{outages} }) {
            $o->{left} = $o->{calls} if !defined $o->{left} && $to eq $o->{at};
        }
    }
    my ($outage) = $mended ? () : grep { defined $_->{left} && $_->{left} > 0 } @{ $s->{outages} };
    my $kill = $mended ? '' : ($s->{kill_at} || {})->{$to};
    if ($kill && !$s->{killed_at}{$to}++) {
        # as given
    } elsif (!$mended) {
        my $k = rng($s->{rng});
        $kill = $k < $s->{kill_before} ? 'before' : $k < $s->{kill_before} + $s->{kill_after} ? 'after' : '';
        $kill = '' if $s->{kills} >= 6;
    }
    if ($kill eq 'before') {
        $s->{kills}++;
        $call->{what} = 'killed request';
        die Killed->new;
    }
    my $delay = rng($s->{rng}) < $s->{slow} ? $s->{delay} : 0;
    my $result;
    if ($outage) {
        $outage->{left}--;
        $call->{what} = 'outage ' . $outage->{kind};
        if ($outage->{kind} eq 'nostart') {
            $! = 2;
            return { started => 0, error => "$!" };
        }
        $result = $outage->{kind} eq 75 ? { started => 1, written => 1, wait => 75 << 8, error => '' }
            : $outage->{kind} eq 'killed' ? { started => 1, written => 1, wait => 9, error => '' }
            : undef;
        $delay = 10_000 if $outage->{kind} eq 'hang';
    } elsif (exists $s->{bad}{$to}) {
        $call->{what} = 'refused ' . $s->{bad}{$to};
        $result = { started => 1, written => 1, wait => $s->{bad}{$to} << 8, error => '' };
    } elsif (!$mended && rng($s->{rng}) < $s->{temp}) {
        $call->{what} = 'refused 75';
        $result = { started => 1, written => 1, wait => 75 << 8, error => '' };
    }
    if (defined $seconds && $delay > $seconds) {
        # Still running when its time is up: stopped, nothing sent.
        $now += $seconds;
        $call->{what} = 'stopped late';
        return { started => 1, written => 1, wait => 9, late => 1, error => '' };
    }
    $now += $delay;
    return $result if $result;
    $call->{what} = 'taken';
    $s->{delivered}{$to}++;
    if ($kill eq 'after') {
        $s->{kills}++;
        $s->{extra}{$to}++;
        die Killed->new;
    }
    return { started => 1, written => 1, wait => 0, error => '' };
}

# ------------------------------------------------------------ the job
sub make_job {
    my ($s, $dir) = @_;
    my $eol = "\r\n";
    my @addresses = @{ $s->{addresses} };
    my $batches = 0;
    while (my @chunk = splice(@addresses, 0, $s->{size})) {
        $batches++;
        JobFixture::spew("$dir/" . JobFixture::batch_name($batches), JobFixture::batch_text($eol, @chunk));
    }
    JobFixture::spew("$dir/vexsend.ini", JobFixture::ini_text(eol => $eol, code => '48213950176633092817',
        send_max => $s->{send_max}, sender => 'news@example.org', mailer => '/usr/sbin/sendmail',
        subject => 'Spring letter', batches => $batches, page => 'index.html'));
    JobFixture::spew("$dir/index.html", "<HTML><BODY><P>Hello readers</P></BODY></HTML>\r\n");
    return $batches;
}

# One request, as the web server runs the start script: the reply, and
# whether the request was killed.
sub request {
    my $body = 'v=0100&send_ID=48213950176633092817';
    local $ENV{REQUEST_METHOD} = 'POST';
    local $ENV{CONTENT_LENGTH} = length $body;
    local $ENV{QUERY_STRING} = '';
    close STDIN;
    open(STDIN, "<", \$body) or die "cannot give the request body: $!";
    my $reply = '';
    open(my $out, '>', \$reply) or die;
    my $old = select($out);
    my $start = $now;
    my $killed = 0;
    if (!eval { VexSend->new('vexsend.ini'); 1 }) {
        die $@ unless ref $@ eq 'Killed';
        $killed = 1;
    }
    select($old);
    close $out;
    my $took = $now - $start;
    $sim->{longest} = $took if $took > $sim->{longest};
    $now += 15;    # the client's pause
    push @{ $sim->{replies} }, $reply;
    return ($reply, $killed);
}

# Posts as the client does until a reply ends the mailing, the client gives
# up after failed requests in a row, or $cap requests were made: the last
# status word ("gave up" or "cap" for the last two).
sub client_send {
    my ($cap) = @_;
    my $failures = 0;
    while ($sim->{requests} < $cap) {
        $sim->{requests}++;
        my ($reply, $killed) = request();
        my @lines = JobFixture::reply_lines($reply);
        my $word = @lines ? $lines[-1] : '';
        $word =~ s/^(N?OK \d+).*/$1/;
        $sim->{faults}++ if $word eq 'NOK 401';
        return $word if $word =~ /^(OK 200|NOK 60[0-2])$/;
        if ($word eq 'NOK 402') {
            $sim->{left} = [map { /^Left \((\d+)\) refused by the mailer: (\S*) - (.*)$/ ? [$2, $3] : () } @lines];
            return $word;
        }
        my $mailed = grep { $_ eq 'Status: 1' } @lines;
        if ($word eq 'NOK 400') {
            $failures = 0;
        } elsif ($word eq 'NOK 401' && $mailed) {
            $failures = 1;
        } elsif (++$failures >= $CLIENT_TRIES) {
            return 'gave up';
        }
    }
    return 'cap';
}

# ------------------------------------------------------------ one schedule
# Runs a schedule; the list of what went wrong (empty when all is well).
sub play {
    my ($s, $root) = @_;
    my $dir = tempdir('sim-XXXXXX', DIR => $root, CLEANUP => 1);
    my $batches = make_job($s, $dir);
    $sim = { %$s, log => [], delivered => {}, extra => {}, kills => 0, requests => 0, replies => [],
        longest => 0, faults => 0, mended => 0, outages => [map { {%$_} } @{ $s->{outages} }] };
    $now = 1_000_000;
    my $old = getcwd();
    chdir $dir or die;
    my @wrong;
    my $word = '';
    # The schedule: the user resumes a send the client gave up.
    while ($sim->{requests} < $SCHEDULE_REQUESTS) {
        $word = client_send($SCHEDULE_REQUESTS);
        last if $word =~ /^(OK 200|NOK 601)$/;
    }
    # The mailer mended: the send is resumed until it ends.
    $sim->{mended} = 1;
    my $n = @{ $s->{addresses} };
    my $bound = 3 * $n + 3 * $batches + 10;
    my $first = $sim->{requests};
    while ($word !~ /^(OK 200|NOK 601|NOK 402)$/ && $sim->{requests} - $first < $bound) {
        $word = client_send($first + $bound);
    }
    my $used = $sim->{requests} - $first;
    push @wrong, "the job did not end within $bound requests after the mailer was mended (last: $word)"
        unless $word =~ /^(OK 200|NOK 601|NOK 402)$/;
    my %left = map { $_->[0] => $_->[1] } @{ $sim->{left} || [] };
    if ($word eq 'NOK 402') {
        # The job stays as it is until the user ends it.
        my $again = client_send($sim->{requests} + 1);
        push @wrong, "a request after NOK 402 answered $again" unless $again eq 'NOK 402';
        my %again = map { $_->[0] => $_->[1] } @{ $sim->{left} || [] };
        push @wrong, 'the addresses left changed on the next request'
            unless join(',', sort keys %again) eq join(',', sort keys %left);
    } else {
        %left = ();
    }

    # What the job files say.
    my (%status, $ini);
    foreach my $k (1 .. $batches) {
        my $pack = JobFixture::entries(JobFixture::batch_name($k));
        $status{$_} = $pack->{$_} foreach grep { /@/ } keys %$pack;
        push @wrong, "batch file $k is not completed" if $word eq 'OK 200' && ($pack->{completed} || '') ne '1';
    }
    $ini = JobFixture::entries('vexsend.ini');
    if ($ENV{QP_SIMULATION_VERBOSE}) {
        diag("$_: " . JobFixture::slurp($_)) foreach 'vexsend.ini', map { JobFixture::batch_name($_) } 1 .. $batches;
    }
    opendir(my $dh, '.') or die;
    my @stray = grep { /progress|\.tmp/ } readdir $dh;
    closedir $dh;
    chdir $old;
    push @wrong, "files left: @stray" if @stray;

    my (%refusals, $mailed_total, $failed_total);
    foreach my $call (@{ $sim->{log} }) {
        $refusals{ $call->{to} }{$1}++ if ($call->{what} || '') =~ /^refused (\d+)$/;
    }
    ($mailed_total, $failed_total) = (0, 0);
    foreach my $address (@{ $s->{addresses} }) {
        my $got = $status{$address};
        my $times = $sim->{delivered}{$address} || 0;
        if ($s->{invalid}{$address}) {
            push @wrong, "$address breaks the address rule but has the status " . ($got // 'none')
                unless ($got // '') eq '0 - incorrect email adress';
            push @wrong, "$address breaks the address rule but was given to the mailer"
                if grep { $_->{to} eq $address } @{ $sim->{log} };
            $failed_total++;
        } elsif (exists $s->{bad}{$address}) {
            my $code = $s->{bad}{$address};
            push @wrong, "bad address $address was mailed" if $times;
            if (defined $got) {
                if ($got ne "0 - mailer exit status $code") {
                    push @wrong, "bad address $address has the status $got";
                } elsif (($refusals{$address}{$code} || 0) < 3) {
                    push @wrong, "bad address $address failed after " . ($refusals{$address}{$code} || 0)
                        . ' refusals';
                }
                $failed_total++;
            } elsif (!exists $left{$address}) {
                push @wrong, "bad address $address neither failed nor named as left";
            } elsif ($left{$address} ne "mailer exit status $code") {
                push @wrong, "bad address $address left with the reason $left{$address}";
            }
        } else {
            my $allowed = 1 + ($sim->{extra}{$address} || 0);
            push @wrong, "good address $address was mailed $times times (at most $allowed)"
                if $times < 1 || $times > $allowed;
            push @wrong, "good address $address has the status " . ($got // 'none') unless ($got // '') eq '1';
            push @wrong, "good address $address is named as left" if exists $left{$address};
            $mailed_total++;
        }
    }
    push @wrong, "not every batch file is done, yet the job answered $word"
        if $word eq 'OK 200' && %left;
    push @wrong, "send_succe is $ini->{send_succe}, the mailer took $mailed_total addresses"
        unless $ini->{send_succe} eq $mailed_total;
    push @wrong, "send_fail is $ini->{send_fail}, $failed_total addresses failed"
        unless $ini->{send_fail} eq $failed_total;
    push @wrong, 'the job ended without any bad address left, yet answered NOK 402'
        if $word eq 'NOK 402' && !%left;
    push @wrong, "expected $s->{expect_left} addresses left, got " . scalar(keys %left)
        if defined $s->{expect_left} && keys(%left) != $s->{expect_left};
    push @wrong, "a request took $sim->{longest} seconds, the client waits $CLIENT_WAIT"
        if $sim->{longest} >= $CLIENT_WAIT - 5;
    push @wrong, "a slow mailer answered NOK 401 $sim->{faults} times" if $s->{no_fault} && $sim->{faults};
    # Every status line of a reply agrees with the mailer's log.
    foreach my $reply (@{ $sim->{replies} }) {
        foreach my $line (JobFixture::reply_lines($reply)) {
            next unless $line =~ /^(\S+)=(1|0 - mailer exit status (\d+))$/;
            my ($address, $code) = ($1, $3);
            if (!defined $code) {
                push @wrong, "a reply says $address was mailed, the mailer never took it"
                    unless $sim->{delivered}{$address};
            } elsif (($refusals{$address}{$code} || 0) < 3) {
                push @wrong, "a reply says $address failed with $code, the mailer refused it fewer than 3 times";
            }
        }
    }
    if ($ENV{QP_SIMULATION_VERBOSE}) {
        require Data::Dumper;
        no warnings "once";
        local $Data::Dumper::Sortkeys = 1;
        diag(Data::Dumper::Dumper({ map { $_ => $s->{$_} } grep { $_ ne 'rng' } keys %$s }));
        diag("-- reply $_\n" . $sim->{replies}[$_]) foreach 0 .. $#{ $sim->{replies} };
        diag(join("\n", map { "call $_->{to} " . ($_->{what} || "") } @{ $sim->{log} }));
    }
    $s->{used} = $used;
    return @wrong;
}

# ------------------------------------------------------------ the runs
sub seeds_from {
    my ($text) = @_;
    return 1 .. $1 if $text =~ /\A\s*([0-9]+)\s*\z/;
    return $1 .. $2 if $text =~ /\A\s*([0-9]+)\s*-\s*([0-9]+)\s*\z/;
    return grep { length } map { /([0-9]+)/ ? $1 : () } split /,/, $text;
}

# The request body comes through STDIN, which may be closed here.
open(STDIN, "<", "/dev/null");
# Job folders in memory where the system has such a folder: the requests
# rewrite their files many times.
my $root = tempdir('qp-mailer-sim-XXXXXX', CLEANUP => 1,
    (-d '/dev/shm' && -w '/dev/shm') ? (DIR => '/dev/shm') : (TMPDIR => 1));
my $script = "tests/perl/simulation/mailer_simulation.pl";

foreach my $row ($ENV{QP_SIMULATION_VERBOSE} ? () : table_schedules()) {
    my @wrong = play($row, $root);
    ok(!@wrong, $row->{name}) or diag(join("\n", @wrong));
}

my @seeds = defined $ENV{QP_SIMULATION_SEEDS} ? seeds_from($ENV{QP_SIMULATION_SEEDS}) : (1 .. 300);
my ($failed, $most) = (0, 0);
foreach my $seed (@seeds) {
    my $s = random_schedule($seed);
    my @wrong = play($s, $root);
    $most = $s->{used} if $s->{used} > $most;
    next unless @wrong;
    $failed++;
    diag("seed $seed failed; replay: QP_SIMULATION_SEEDS=$seed-$seed perl $script\n  " . join("\n  ", @wrong));
    last if $failed >= 20;
}
ok(!$failed, scalar(@seeds) . " random schedules keep the rule ($failed failed)");
note("most requests after the mailer was mended: $most");

done_testing;
