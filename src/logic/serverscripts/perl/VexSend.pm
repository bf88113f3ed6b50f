package VexSend;
1;

# The server side of a send job. The start script creates one VexSend
# object with the name of the job settings file; the constructor does the
# whole request: it takes the job lock, checks the job code, mails the
# addresses that are due through ZinMail, records the progress in the batch
# files and in the job settings file, and prints the reply, whose last line
# is the status word.
#
# Nobody is lost, and a request that is stopped mails at most one address
# twice. An address counts as handled only once the mailer has accepted its
# message (or the address was refused for good) and a line for it stands in
# the progress file ("news.progress", or the job's own name): one short line
# appended per address, so the record costs the same for the first address
# of a batch as for the last. A request that is stopped before that line is
# written leaves the address to the next request, which mails it again. The
# progress file is folded into the batch files and the job settings file
# when the request ends, or, after a request was stopped, by the next
# request before it mails anyone; then it is removed.
#
# THE MAILING RULE
#
# State. Each batch file has a cursor (next_start: every position up to it
# has been tried) and a list of pending positions (pending: tried, neither
# mailed nor failed, each with the number of refusals counted against it).
# The job settings hold the current batch file (current_patch). Earlier
# batch files that still have pending positions stay open.
#
# Order. A request tries every pending position of the open batch files
# first, in batch and position order, then the positions after the cursor of
# the current batch file (fresh ones). The cursor passes every fresh
# position tried, whatever the mailer answered. While fresh positions wait,
# the pending ones get half the time of a request; they take turns
# (pending_next in the job settings names where the next request starts).
#
# Each call of the mailer ends in one of four ways:
#   taken      exit 0: the address is mailed (status "1");
#   refused    another exit status than 0 or 75: the address stays pending;
#   deferred   exit 75 (EX_TEMPFAIL), a mailer killed or stopped after the
#              time it may take, or a message not taken whole: the address
#              stays pending;
#   no mailer  the mailer cannot be started: the address stays pending.
# A refusal counts against its address only when the mailer takes another
# address later in the same request (fresh evidence that it works); the
# third counted refusal records the address as failed with the mailer's
# status ("0 - mailer exit status 67"). Nothing else ever makes an address
# fail, except an address that breaks the address rule.
#
# A request stops taking new addresses when
#   - the mailer cannot be started;
#   - three fresh positions in a row were not taken (the mailer looks down;
#     they are pending now, so the next request goes on past them);
#   - send_max addresses were mailed or failed (unless send_max is the whole
#     current batch file);
#   - TIME_BUDGET seconds have passed (the client waits 60);
#   - nothing is left to try.
# The current batch file becomes the next one once its cursor is at its end,
# pending positions or not; a batch file is complete when its cursor is at
# its end and nothing in it is pending.
#
# Reply (the last line):
#   "OK 200"       every batch file is complete;
#   "NOK 402 ..."  the job is not done, nothing is left after the cursor of
#                  the last batch file, the request did not stop for the
#                  mailer or send_max, and the mailer's last answer for
#                  every pending address was a refusal for good (kept in
#                  pending as ":status"): only addresses the mailer refuses
#                  are left. One line "Left (i) refused by the mailer:
#                  <address> - mailer exit status N" names each;
#   "NOK 401 ..."  an address of this request was not taken; the line before
#                  names the cause;
#   "NOK 400 ..."  otherwise.
#
# So a host-wide fault (exit 75 for everyone, no mailer, a killed or hanging
# one), wherever it starts and however long it lasts, and any exit 75, never
# make an address fail; an address refused on its own never holds back the
# others, which come after it in the order; once the mailer works, every
# request mails or fails someone or moves the cursor on, until the job is
# done or only addresses the mailer refuses are left.

use strict;
use warnings;
use File::Spec;
use ZintelFile;
use ZintelBasic;
use ZintelForm;
use ZintelHtml;
use ZintelLock;
use ZintelRecycleBin;
use ZinMail;

my $CRLF = "\r\n";

sub new {
    my ($class, $inifile) = @_;
    # A client that goes away must not stop the batch half-recorded.
    local $SIG{PIPE} = 'IGNORE';
    binmode STDOUT;
    my $form = ZintelForm->new;
    # One start script serves every job in its folder: without a settings
    # file named, the request's code finds its job's.
    $inifile = job_settings_for($form->get_value('send_ID')) unless defined $inifile && length $inifile;
    my ($lockname, $progressname, $pagename) = state_file_names($inifile);
    my $self = bless {
        data       => '',
        form       => '',
        recipients => '',
        sender     => '',
        server     => '',
        subject    => '',
        lock       => $lockname,
        progress   => $progressname,
        page       => $pagename,
        batchform  => batch_form($inifile),
        patch      => 0,
        addID      => '',
    }, $class;
    $self->{form} = $form;
    # A request with a wrong code is answered at once, without waiting for
    # the lock: the settings file is only ever replaced whole, so reading it
    # unlocked gives the old text or the new one.
    $self->{data} = ZintelFile->new($inifile);
    if (!$self->check_request) {
        $self->print_document_header;
        $self->reply('NOK 600');
        return $self;
    }
    # Settings that name a file that is not one of this job's stop the job
    # before any file is made, the lock file included.
    if (defined $self->foreign_entry) {
        $self->print_document_header;
        $self->reply($self->foreign_entry);
        return $self;
    }
    # The lock is held before the job state is read, so two requests never
    # work on the same state. Without it nothing is read, mailed or written,
    # and the reply carries no status word, so the client asks again.
    my $lock = ZintelLock->new($self->{lock});
    if (!$lock->taken) {
        $self->print_document_header;
        $self->reply('Error: the job lock cannot be taken: ' . $lock->error);
        return $self;
    }
    $self->{data} = ZintelFile->new($inifile);
    $self->{sender}  = $self->setting('news_sender');
    $self->{server}  = $self->setting('news_server');
    $self->{subject} = $self->setting('news_subject');
    $self->process;
    $lock->unlock;
    return $self;
}

# The settings file of the job whose code `$asked` is, or '' when no job of
# the folder has it. Every settings file is read and its code compared in
# full, so neither the time taken nor the answer tells another job's code.
sub job_settings_for {
    my ($asked) = @_;
    my $code = digits_of($asked);
    return '' unless defined $code;
    my $dh;
    opendir($dh, '.') or return '';
    my @names = sort grep { /\A(?:[a-z0-9]{16,64}|vexsend)\.ini\z/ && -f $_ && !-l $_ } readdir($dh);
    closedir $dh;
    my $found = '';
    foreach my $name (@names) {
        my $job = digits_of(ZintelFile->new($name)->get_value('send_id'));
        my $same = defined $job && same_code($code, $job);
        $found = $name if $same && $found eq '';
    }
    return $found;
}

# Two codes compared without stopping at the first difference.
sub same_code {
    my ($x, $y) = @_;
    my $diff = length($x) == length($y) ? 0 : 1;
    $diff |= $_ foreach unpack('C*', $x ^ $y);
    return $diff == 0;
}

# The lock and progress files are named after the job settings file, so they
# share its unguessable name and go with the job at its clean-up; so is the
# page, which the program uploads under that name. A job settings file of the
# old fixed name keeps the old fixed names.
sub state_file_names {
    my ($inifile) = @_;
    my $base = defined $inifile ? $inifile : '';
    return ('news.lck', 'news.progress', 'index.html') if $base eq 'vexsend.ini' || $base !~ s/\.ini\z//;
    return ($base . '.lck', $base . '.progress', $base =~ /\A[A-Za-z0-9]+\z/ ? $base . '.html' : 'index.html');
}

# The only batch file names this job reads: six digits and ".pack", after the
# name of the job settings file and a hyphen when that name is the job's own.
sub batch_form {
    my ($inifile) = @_;
    my $base = defined $inifile ? $inifile : '';
    if ($base ne 'vexsend.ini' && $base =~ s/\.ini\z// && $base =~ /\A[A-Za-z0-9]+\z/) {
        return qr/\A(?:\Q$base\E-)?[0-9]{6}\.pack\z/;
    }
    return qr/\A[0-9]{6}\.pack\z/;
}

# A batch entry names a batch file of this job when it has the program's own
# form; the name then cannot leave the script folder. A link is not one.
sub own_batch_file {
    my ($self, $name) = @_;
    return 0 unless defined $name && $name =~ $self->{batchform};
    return 0 if -l $name;
    return 1;
}

# The error line for settings that name a file that is not one of this
# job's: a batch entry of another form, or a page other than the job's own
# page in the script folder; undef when there is none. The job then stops
# before a file is touched or anyone is mailed.
sub foreign_entry {
    my ($self) = @_;
    my $entry = $self->foreign_batch_entry;
    my $what = 'name a batch file that is not one of this job\'s';
    if (!defined $entry && !defined $self->current_batch) {
        ($entry, $what) = ($self->setting('current_patch'), 'hold a current batch that is not a batch number');
    }
    if (!defined $entry) {
        my $page = $self->setting('news_letter_mdl');
        return undef if $page eq $self->{page} && !-l $page;
        ($entry, $what) = ($page, 'name a page that is not this job\'s own ' . $self->{page});
    }
    $entry =~ s/[\x00-\x1f]//g;
    return 'Error: the job settings ' . $what . ': ' . $entry;
}

# The number of the current batch: current_patch as plain digits (1 when it
# is missing or empty), or undef when it is anything else.
sub current_batch {
    my ($self) = @_;
    my $current = $self->{data}->get_value('current_patch');
    return 1 unless defined $current && length $current;
    return $current =~ /\A0*([1-9][0-9]{0,8})\z/ ? $1 + 0 : undef;
}

# The first batch entry of the job settings that is not of the program's own
# form, or undef when there is none.
sub foreign_batch_entry {
    my ($self) = @_;
    my $table = $self->{data}->get_table;
    foreach my $key (sort keys %$table) {
        next unless $key =~ /\A[0-9]+\z/;
        return $table->{$key} unless $self->own_batch_file($table->{$key});
    }
    return undef;
}

sub setting {
    my ($self, $key) = @_;
    my $value = $self->{data}->get_value($key);
    return defined $value ? $value : '';
}

sub reply {
    my ($self, @lines) = @_;
    print map { $_ . $CRLF } @lines;
}

sub process {
    my ($self) = @_;
    if ($self->check_request) {
        $self->{addID} = $self->setting('send_id');
        my $patch = $self->{form}->get_value('patch');
        $patch = $self->{data}->get_value('patch') unless defined $patch;
        $self->{patch} = $patch if defined $patch;
        $self->print_document_header;
        my $mode = $self->{data}->get_value('send_mode');
        $mode = '1' unless defined $mode;
        if ($mode eq '2') {
            $self->reply('Mode: 2');
            $self->send_process;
        } elsif ($mode eq '1' || $mode eq '3') {
            $self->reply('Mode: ' . $mode);
        }
    } else {
        $self->print_document_header;
        $self->reply('NOK 600');
    }
}

sub check_request {
    my ($self) = @_;
    my $method = defined $ENV{'REQUEST_METHOD'} ? $ENV{'REQUEST_METHOD'} : '';
    return 0 unless lc($method) eq 'post';
    return $self->check_send_id;
}

# The job code is a string of decimal digits, too long for a Perl number:
# it is compared as digits, leading blanks and zeros aside.
sub check_send_id {
    my ($self) = @_;
    my $asked = digits_of($self->{form}->get_value('send_ID'));
    my $job   = digits_of($self->{data}->get_value('send_id'));
    return 0 unless defined $asked && defined $job;
    return $asked eq $job ? 1 : 0;
}

sub digits_of {
    my ($text) = @_;
    return undef unless defined $text && $text =~ /\A[ \t]*([0-9]+)\z/;
    (my $digits = $1) =~ s/\A0+(?=[0-9])//;
    return $digits;
}

sub print_document_header {
    ZintelHtml->document_ostext;
}

sub send_process {
    my ($self) = @_;
    $self->send_email_patches_process;
}

# The refusals that record an address as failed.
use constant REFUSALS_TO_FAIL => 3;
# Fresh positions in a row not taken after which the mailer looks down.
use constant FRESH_FAULTS_TO_STOP => 3;
# Seconds after which a request takes no new address, well inside the 60
# the client waits for its reply; and the second by which a mailer call
# that still runs is stopped.
use constant TIME_BUDGET     => 40;
use constant MAILER_DEADLINE => 50;

# The clock of a request, in seconds. A test can put another in its place.
our $CLOCK = sub { return time; };

sub now { return $CLOCK->(); }

# One batch step: mails what is due (see THE MAILING RULE above).
sub send_email_patches_process {
    my ($self) = @_;
    # A job whose settings name any other file stops here, before a file is
    # touched or anyone mailed.
    if (defined $self->foreign_entry) {
        $self->reply($self->foreign_entry);
        return;
    }
    # What a request that was stopped left in the progress file goes into
    # the job files before anything else is read from them.
    $self->remove_stale_temporaries;
    if (!$self->recover_progress) {
        $self->reply('Error: the job files in the script folder cannot be rewritten' . $self->file_error);
        return;
    }
    if ($self->setting('completed') eq '1') {
        $self->reply('NOK 601 job comlpleted already');
        return;
    }
    my $count = $self->{data}->get_value('patch_count');
    if (defined $count && $count eq '0') {
        $self->reply('NOK 602 no patches, nothing to send');
        return;
    }
    # The current batch is a number (foreign_entry), and its entry one of
    # this job's batch files, or nothing is read.
    my $current = $self->current_batch;
    my $file = $self->{data}->get_value($current);
    if (defined $file && length $file && !$self->own_batch_file($file)) {
        $file =~ s/[\x00-\x1f]//g;
        $self->reply('Error: the job settings name a batch file that is not one of this job\'s: ' . $file);
        return;
    }
    # Older versions kept the mailer's state in the settings file.
    $self->{data}->remove_value($_) foreach qw(mailer_refusals mailer_works mailer_suspect);
    $self->reply('1');
    my $probe;
    if (!defined $file || !length $file || !open($probe, '<', $file)) {
        $self->reply('NOK 602 no patches, nothing to send');
        return;
    }
    close $probe;
    my $run = $self->run_job($current, $count);
    if (!defined $run) {
        # A damaged batch file, or progress that could not be recorded;
        # whatever the progress file holds is taken up by the next request.
        # No status word, so the client asks again.
        $self->reply(defined $self->{damaged} ? $self->{damaged}
            : 'Error: the job files in the script folder cannot be rewritten' . $self->file_error);
        return;
    }
    $self->reply('2', $run->{complete});
    if ($run->{done}) {
        $self->set_data('completed', '1');
    } else {
        $self->set_data('current_patch', $run->{current});
    }
    if (!$self->save_data) {
        $self->reply('Error: the job settings file cannot be rewritten' . $self->file_error);
        return;
    }
    if (!$self->end_progress) {
        $self->reply('Error: the progress file cannot be removed' . $self->file_error);
        return;
    }
    if ($run->{done}) {
        $self->reply('Job completed.', 'OK 200');
    } elsif ($run->{left}) {
        $self->reply((map { 'Left (' . $_->[0] . ') refused by the mailer: ' . $_->[1] . ' - ' . $_->[2] }
            @{ $run->{left} }), defined $run->{fault} ? $run->{fault} : 'The mailer refuses the addresses that are left',
            'NOK 402 only addresses the mailer refuses are left');
    } elsif (defined $run->{fault}) {
        $self->reply($run->{fault}, 'NOK 401 mailer fault');
    } else {
        $self->reply('NOK 400 rock n roll');
    }
}

sub same_number {
    my ($x, $y) = @_;
    return 0 unless defined $x && defined $y;
    no warnings 'numeric';
    return ($x + 0) == ($y + 0) ? 1 : 0;
}

# recipients_count as a number, or undef when it is missing, 0 or not plain
# digits.
sub count_of {
    my ($count) = @_;
    return (defined $count && $count =~ /\A[0-9]{1,9}\z/ && $count > 0) ? $count + 0 : undef;
}

# 1 when every position of the batch file has been tried once position
# $last has: the count is reached, or, without a usable count, the next
# position holds no entry.
sub handled_all {
    my ($pack, $count_n, $last) = @_;
    return $last >= $count_n ? 1 : 0 if defined $count_n;
    return defined $pack->get_value($last + 1) ? 0 : 1;
}

# The last position of a batch file: its count, or without a usable count
# the last of the positions that follow each other after $from.
sub last_position {
    my ($pack, $count_n, $from) = @_;
    return $count_n if defined $count_n;
    my $k = $from;
    $k++ while defined $pack->get_value($k + 1);
    return $k;
}

# The cursor of a batch file (its next_start): 0 when there is none, undef
# when it is damaged (not a position).
sub cursor_of {
    my ($next) = @_;
    return 0 unless defined $next && length $next;
    return undef unless $next =~ /\A[ \t]*([0-9]{1,9})[ \t]*\z/;
    return $1 + 0;
}

# The pending addresses of a batch file, from its value "pending":
# "position:refusals" items, one for each position up to the cursor that the
# mailer has not taken yet, with the refusals counted against it, and
# ":status" after them when the mailer's last answer for it was a refusal
# for good with that exit status. Returns position => [refusals, status or
# '']. An item beyond the cursor is left to the run, which reaches it
# anyway.
sub parse_pending {
    my ($text, $cursor) = @_;
    my %pending;
    return %pending unless defined $text;
    foreach my $item (split /\s+/, $text) {
        next unless $item =~ /\A([0-9]{1,9}):([0-9]{1,9})(?::([0-9]{1,3}))?\z/ && $1 >= 1 && $1 <= $cursor;
        $pending{$1 + 0} = [$2 + 0, defined $3 ? $3 + 0 : ''];
    }
    return %pending;
}

sub pending_text {
    my (%pending) = @_;
    return join(' ', map { $_ . ':' . $pending{$_}[0] . (length $pending{$_}[1] ? ':' . $pending{$_}[1] : '') }
        sort { $a <=> $b } keys %pending);
}

# The batch files a request works on: every earlier one that is still open
# and the current one. Each is { k, name, pack, next, found, cursor, end,
# pending }. undef when a batch file is damaged ($self->{damaged} says how).
sub open_batches {
    my ($self, $current) = @_;
    my @batches;
    foreach my $k (1 .. $current) {
        my $name = $self->{data}->get_value($k);
        next unless defined $name && length $name;
        next if $k != $current && !($self->own_batch_file($name) && -f $name);
        my $pack = ZintelFile->new($name);
        next if $k != $current && !$pack->status;
        my $done = (defined $pack->get_value('completed') && $pack->get_value('completed') eq '1');
        next if $done && $k != $current;
        my $next = $pack->get_value('next_start');
        my $cursor = cursor_of($next);
        if (!defined $cursor) {
            (my $shown = $next) =~ s/[\x00-\x1f]//g;
            $self->{damaged} = 'Error: the batch file ' . $name . ' is damaged: next_start=' . $shown;
            return undef;
        }
        my $found = $pack->get_value('pending');
        my $count = count_of($pack->get_value('recipients_count'));
        push @batches, {
            k => $k, name => $name, pack => $pack, done => $done,
            next => $next, found => $found, cursor => $cursor,
            end => last_position($pack, $count, $cursor), count => $pack->get_value('recipients_count'),
            pending => { parse_pending($found, $cursor) },
        };
    }
    return \@batches;
}

# The run of one request over the job (THE MAILING RULE): undef when a batch
# file is damaged or the progress could not be recorded, else
# { complete => the current batch file is complete (1 or 0), done => the
# job is done, current => the next current batch, left => [[position,
# address, reason], ...] when only addresses the mailer refuses are left,
# fault => the cause line }.
sub run_job {
    my ($self, $current, $count) = @_;
    my $started = now();
    my $batches = $self->open_batches($current);
    return undef unless defined $batches;
    my ($this) = grep { $_->{k} == $current } @$batches;
    # A complete current batch file is passed over and not rewritten.
    @$batches = grep { !$_->{done} } @$batches;

    my (@order, @fresh);
    foreach my $bf (@$batches) {
        push @order, map { [$bf, $_, 0] } sort { $a <=> $b } keys %{ $bf->{pending} };
    }
    # The pending addresses take turns: the run starts with the one after
    # the last that the run before had time for.
    my $from = $self->setting('pending_next');
    if ($from =~ /\A([0-9]{1,9}):([0-9]{1,9})\z/) {
        my ($k, $p) = ($1, $2);
        my $turn = grep { $_->[0]{k} < $k || ($_->[0]{k} == $k && $_->[1] < $p) } @order;
        push @order, splice(@order, 0, $turn);
    }
    $self->{data}->remove_value('pending_next');
    foreach my $bf (@$batches) {
        push @fresh, map { [$bf, $_, 1] } $bf->{cursor} + 1 .. $bf->{end};
    }
    my $pending_count = @order;
    push @order, @fresh;
    my $head = {
        send_succe => counter($self->get_data('send_succe')),
        send_fail  => counter($self->get_data('send_fail')),
        map { my $bf = $_; (
            'file.' . $bf->{k} => $bf->{name},
            defined $bf->{next}  ? ('next_start.' . $bf->{k} => one_line($bf->{next}))  : (),
            defined $bf->{found} ? ('pending.' . $bf->{k}    => one_line($bf->{found})) : (),
        ) } @$batches,
    };
    if (@order) {
        # Nothing is mailed unless every job file can be replaced and the
        # progress file is in place.
        return undef unless $self->save_data;
        foreach my $bf (@$batches) {
            return undef unless $self->save_pack($bf->{pack});
        }
        return undef unless $self->start_progress($head);
    }

    # At most send_max addresses are handled, unless it is the whole file.
    my $size = $self->setting('send_max');
    my $count_text = defined $this && defined $this->{count} ? $this->{count} : '';
    my $limit = ($size =~ /\A[1-9][0-9]{0,8}\z/ && $size ne $count_text) ? $size : undef;
    my (%events, @undecided, $stop, $fault);
    my ($handled, $streak, $tried) = (0, 0, 0);
    for (my $n = 0; $n < @order; $n++) {
        my ($bf, $position, $fresh) = @{ $order[$n] };
        if (defined $limit && $handled >= $limit) {
            $stop = 'limit';
        } elsif (now() - $started >= TIME_BUDGET) {
            $stop = 'time';
        }
        # The pending addresses leave half the time to the fresh ones.
        my $skip = !$fresh && @fresh && now() - $started >= TIME_BUDGET / 2;
        if (!$fresh && (defined $stop || $skip)) {
            $self->set_data('pending_next', $bf->{k} . ':' . $position);
        }
        last if defined $stop;
        if ($skip) {
            $n = $pending_count - 1;
            next;
        }
        my $recipient = $bf->{pack}->get_value($position);
        $recipient = '' unless defined $recipient;
        my $events = $events{ $bf->{k} } ||= [];
        if (!ZintelBasic->check_emailaddr($recipient)) {
            return undef unless $self->handled($bf, $position, $recipient, '0 - incorrect email adress', $events);
            $handled++;
            next;
        }
        my $refusal = $self->call_mailer($recipient, MAILER_DEADLINE - (now() - $started));
        if (!defined $refusal) {
            # The mailer works: the refusals before this address were their
            # addresses' own.
            foreach my $refused (@undecided) {
                my $failed = $self->count_refusal($refused, \%events);
                return undef unless defined $failed;
                $handled += $failed;
            }
            @undecided = ();
            return undef unless $self->handled($bf, $position, $recipient, '1', $events);
            $handled++;
            $streak = 0;
            next;
        }
        $fault = $refusal->{text};
        my $for_good = defined $refusal->{exit} && $refusal->{exit} != 75;
        my $what = $for_good ? 'declined ' . $refusal->{exit} : 'held';
        return undef unless $self->record_progress($bf->{k}, $position, $what);
        push @$events, [$position, $what];
        push @undecided, [$bf, $position, $recipient, $refusal] if $for_good;
        if ($refusal->{nostart} || ($fresh && ++$streak >= FRESH_FAULTS_TO_STOP)) {
            $stop = 'mailer';
            $self->set_data('pending_next', $order[$n + 1][0]{k} . ':' . $order[$n + 1][1])
                if $n + 1 < $pending_count;
            last;
        }
    }

    my ($sent, $failed, $done) = (0, 0, same_number($count, $current));
    my ($complete, $exhausted, @left) = (!defined $this || $this->{done}) ? (1, 1) : (0, 0);
    my $all_refused = 1;
    foreach my $bf (@$batches) {
        my $fold = fold_run($bf->{pack}, $bf->{next}, $bf->{found}, $events{ $bf->{k} } || []);
        $sent += $fold->{sent};
        $failed += $fold->{failed};
        $done = 0 unless $fold->{complete};
        ($complete, $exhausted) = ($fold->{complete}, $fold->{exhausted}) if defined $this && $bf == $this;
        foreach my $position (sort { $a <=> $b } keys %{ $fold->{pending} }) {
            my $status = $fold->{pending}{$position}[1];
            if (!length $status) {
                $all_refused = 0;
                next;
            }
            my $recipient = $bf->{pack}->get_value($position);
            push @left, [$position, defined $recipient ? $recipient : '', 'mailer exit status ' . $status];
        }
        return undef unless $self->save_pack($bf->{pack});
    }
    $self->set_data('send_succe', $head->{send_succe} + $sent);
    $self->set_data('send_fail', $head->{send_fail} + $failed);
    $done = 0 unless $exhausted;
    my $run = {
        complete => $complete ? 1 : 0,
        done     => $done,
        current  => ($exhausted && !same_number($count, $current)) ? $current + 1 : $current,
        fault    => $fault,
    };
    $run->{left} = \@left
        if !$done && (!defined $stop || $stop eq 'time') && $exhausted && same_number($count, $current) && @left
            && $all_refused;
    return $run;
}

sub one_line {
    my ($text) = @_;
    $text =~ s/[\r\n]+/ /g;
    return $text;
}

sub save_pack {
    my ($self, $pack) = @_;
    return 1 if $pack->print_object_alphabetical;
    return $self->file_failure(undef, $pack->error);
}

# Records a handled address: its line in the progress file, then the reply.
sub handled {
    my ($self, $bf, $position, $recipient, $status, $events) = @_;
    return 0 unless $self->record_progress($bf->{k}, $position, $status);
    push @$events, [$position, $status];
    $self->reply('Divududezo (' . $position . ') sent to: ' . $recipient,
        'Status: ' . $status, $recipient . '=' . $status);
    return 1;
}

# Counts a refusal ([batch, position, address, refusal]) now that the mailer
# took another address after it: 1 when the address has now failed for good,
# 0 when it stays pending, undef when the progress could not be recorded.
sub count_refusal {
    my ($self, $refused, $events) = @_;
    my ($bf, $position, $recipient, $refusal) = @$refused;
    my $list = $events->{ $bf->{k} } ||= [];
    my $times = ($bf->{pending}{$position} ? $bf->{pending}{$position}[0] : 0) + 1;
    if ($times >= REFUSALS_TO_FAIL) {
        return undef unless $self->handled($bf, $position, $recipient, '0 - mailer exit status ' . $refusal->{exit}, $list);
        return 1;
    }
    return undef unless $self->record_progress($bf->{k}, $position, 'refused');
    push @$list, [$position, 'refused'];
    $self->reply('Refused (' . $position . ') by the mailer: ' . $recipient . ', ' . $times . ' of '
        . REFUSALS_TO_FAIL . ' times: ' . $refusal->{text});
    return 0;
}

# Puts the events of a run on one batch file ([position, status, "refused",
# "held" or "declined <exit status>"], in the order they happened) into the batch file, starting
# from its next_start and pending as the run found them. Every value is
# computed from those and the events alone, so folding the same run twice
# gives the same file. Returns { sent, failed, complete, exhausted (the
# cursor is at the end), pending (position => refusals) }.
sub fold_run {
    my ($pack, $next, $found, $events) = @_;
    my $cursor = cursor_of($next);
    $cursor = 0 unless defined $cursor;
    my %pending = parse_pending($found, $cursor);
    my (%status, %refused, %answer);
    my $top = $cursor;
    foreach my $event (@$events) {
        my ($position, $what) = @$event;
        if ($what eq 'refused') {
            $refused{$position}++;
        } elsif ($what eq 'held') {
            $answer{$position} = '';
        } elsif ($what =~ /\Adeclined ([0-9]+)\z/) {
            $answer{$position} = $1;
        } else {
            $status{$position} = $what;
        }
        $top = $position if $position > $top && !exists $pending{$position};
    }
    # The cursor passes every position the run tried; one it left behind
    # unhandled stays pending.
    foreach my $position ($cursor + 1 .. $top) {
        $pending{$position} = [0, ''] unless exists $status{$position};
    }
    foreach my $position (keys %pending) {
        my ($times, $last) = @{ $pending{$position} };
        $times += $refused{$position} || 0;
        $last = $answer{$position} if exists $answer{$position};
        $pending{$position} = [$times, $last];
    }
    delete @pending{ keys %status };
    my %address = map { $_ => $pack->get_value($_) } keys %status;
    foreach my $position (sort { $a <=> $b } keys %status) {
        $pack->set_value(defined $address{$position} ? $address{$position} : '', $status{$position});
    }
    my $sent = grep { $_ eq '1' } values %status;
    my $exhausted = handled_all($pack, count_of($pack->get_value('recipients_count')), $top);
    my $complete = !%pending && $exhausted;
    if ($complete) {
        # next_start stays as the run found it.
        $pack->set_value('completed', '1');
        if (defined $next) {
            $pack->set_value('next_start', $next);
        } else {
            $pack->remove_value('next_start');
        }
        $pack->remove_value('pending');
    } else {
        $pack->set_value('next_start', $top) if $top > $cursor;
        if (%pending) {
            $pack->set_value('pending', pending_text(%pending));
        } else {
            $pack->remove_value('pending');
        }
    }
    return { sent => $sent, failed => keys(%status) - $sent, complete => $complete ? 1 : 0,
        exhausted => $exhausted, pending => \%pending };
}

# The progress file: a head of key=value lines (the job code, the two
# counters, and for each batch file k of the run its name "file.k" and its
# next_start and pending as the run found them), the line "[progress]",
# then one line per event of the run, in order: "k:position=status" for a
# handled address, "k:position=refused" for a refusal counted against a
# pending one, "k:position=held" for an address the mailer did not take for
# now, "k:position=declined <exit status>" for one it refused for good. The head is written whole under another name and renamed into
# place; an event line is one write of its own, so a request that is
# stopped leaves at most its last line unfinished, and a line without its
# line end does not count.
sub start_progress {
    my ($self, $head) = @_;
    my @head = ('send_id=' . $self->setting('send_id'),
        map { $_ . '=' . $head->{$_} } sort grep { defined $head->{$_} } keys %$head);
    my $text = join('', map { $_ . "\n" } @head, '[progress]');
    my $path = $self->{progress};
    my $tmp = $path . '.tmp' . $$;
    my $fh;
    open($fh, '>', $tmp) or return $self->file_failure($tmp);
    binmode $fh;
    my $ok = print {$fh} $text;
    $ok = close($fh) && $ok;
    $ok = $ok ? rename($tmp, $path) || $self->file_failure($path) : $self->file_failure($tmp);
    if (!$ok) {
        unlink $tmp;
        return 0;
    }
    my $log;
    open($log, '>>', $path) or return $self->file_failure($path);
    binmode $log;
    $self->{progress_log} = $log;
    return 1;
}

sub record_progress {
    my ($self, $k, $position, $status) = @_;
    my $line = $k . ':' . $position . '=' . $status . "\n";
    my $written = syswrite($self->{progress_log}, $line);
    return 1 if defined $written && $written == length $line;
    return $self->file_failure($self->{progress});
}

# After the job files hold the run's progress, the progress file has served
# its purpose.
sub end_progress {
    my ($self) = @_;
    close($self->{progress_log}) if ref $self->{progress_log};
    delete $self->{progress_log};
    my $path = $self->{progress};
    return (unlink($path) || !-e $path) ? 1 : $self->file_failure($path);
}

# Folds the progress file of a request that was stopped into the batch
# files and the job settings file, then removes it: 1, or 0 when a job file
# could not be rewritten (the progress file then stays for the next
# request). Folding twice gives the same files (see fold_run): so a request
# stopped half-way through the fold, or through the rewrites at the end of
# its own run, loses nothing and counts nothing twice. A progress file of
# another job (another job code) is dropped.
sub recover_progress {
    my ($self) = @_;
    my $path = $self->{progress};
    return 1 unless -e $path;
    my $fh;
    open($fh, '<', $path) or return $self->file_failure($path);
    binmode $fh;
    my %head;
    my $valid = 0;
    my (%events, %seen);
    my $any = 0;
    while (my $line = <$fh>) {
        if (!$valid) {
            if ($line eq "[progress]\n") {
                $valid = $self->head_valid(\%head, $self->{data}->get_value('send_id'));
                last unless $valid;
            } elsif ($line =~ /\A([a-z_]+(?:\.[0-9]{1,9})?)=([^\n]*)\n\z/) {
                $head{$1} = $2;
            } else {
                last;
            }
            next;
        }
        # An event names a batch file of the head and a position in it; an
        # address is handled once.
        last unless $line =~ /\A([0-9]{1,9}):([0-9]{1,9})=(1|0|0 - [^\n]+|refused|held|declined [0-9]{1,3})\n\z/;
        my ($k, $position, $what) = ($1 + 0, $2 + 0, $3);
        last unless defined $head{ 'file.' . $k } && $position >= 1;
        my $handled = $what !~ /\A(?:refused|held|declined)/;
        last if $handled && $seen{"$k:$position"}++;
        push @{ $events{$k} }, [$position, $what];
        $any = 1;
    }
    close $fh;
    if ($valid && $any) {
        my ($sent, $failed) = (0, 0);
        foreach my $k (sort { $a <=> $b } keys %events) {
            my $pack = ZintelFile->new($head{ 'file.' . $k });
            # A batch file that is gone has no statuses to take; its counters do.
            my $fold = fold_run($pack, $head{ 'next_start.' . $k }, $head{ 'pending.' . $k }, $events{$k});
            $sent += $fold->{sent};
            $failed += $fold->{failed};
            if ($pack->status) {
                return $self->file_failure(undef, $pack->error) unless $pack->print_object_alphabetical;
            }
        }
        $self->set_data('send_succe', $head{send_succe} + $sent);
        $self->set_data('send_fail', $head{send_fail} + $failed);
        return 0 unless $self->save_data;
    }
    return (unlink($path) || !-e $path) ? 1 : $self->file_failure($path);
}

# A request stopped while it replaced a job file leaves the new text under
# a temporary name (the file's name, ".tmp" and a process number). Under the
# job lock no other request is writing, so such a file is a leftover.
sub remove_stale_temporaries {
    my ($self) = @_;
    my $dh;
    opendir($dh, '.') or return;
    my @names = readdir($dh);
    closedir $dh;
    my $ini = $self->{data}->get_filename;
    foreach my $name (@names) {
        next unless $name =~ /\A(.+)\.tmp[0-9]+\z/;
        my $base = $1;
        # Another job's temporaries are that job's business.
        next unless $base eq $ini || $base eq $self->{progress} || $self->own_batch_file($base);
        unlink $name if -f $name && !-l $name;
    }
}

sub head_valid {
    my ($self, $head, $send_id) = @_;
    my $job = digits_of($send_id);
    my $own = digits_of($head->{send_id});
    return 0 unless defined $job && defined $own && $own eq $job;
    my @files = grep { /\Afile\.[0-9]+\z/ } keys %$head;
    return 0 unless @files;
    foreach my $key (@files) {
        return 0 unless length $head->{$key} && $self->own_batch_file($head->{$key});
        (my $k = $key) =~ s/\Afile\.//;
        return 0 unless defined cursor_of($head->{ 'next_start.' . $k });
    }
    foreach my $key ('send_succe', 'send_fail') {
        return 0 unless defined $head->{$key} && $head->{$key} =~ /\A[0-9]{1,15}\z/;
    }
    return 1;
}

# Hands the page for the recipient to the mailer, which may take at most
# $seconds: undef when the mailer took it, else the refusal
# (ZinMail::get_fault).
sub call_mailer {
    my ($self, $recipient, $seconds) = @_;
    $seconds = 1 if $seconds < 1;
    my $mail = ZinMail->new($self->{subject}, $self->get_html, $self->setting('news_server'),
        $recipient, $self->{sender}, $seconds);
    return undef if $mail->get_status;
    return $mail->get_fault || { text => 'The mailer did not take the message' };
}

# The job's own page, line by line and unchanged; a page that cannot be
# opened gives an empty text. The settings were checked to name no other
# file (foreign_entry).
sub get_html {
    my ($self) = @_;
    my $fh;
    return '' if -l $self->{page};
    open($fh, '<', $self->{page}) or return '';
    binmode $fh;
    my $text = '';
    while (my $line = <$fh>) {
        $text .= $line;
    }
    close $fh;
    return $text;
}

sub get_data {
    my ($self, $key) = @_;
    return $self->{data}->get_value($key);
}

sub set_data {
    my ($self, $key, $value) = @_;
    $self->{data}->set_value($key, $value);
}

sub save_data {
    my ($self) = @_;
    return 1 if $self->{data}->print_object_alphabetical;
    return $self->file_failure(undef, $self->{data}->error);
}

sub get_recipient {
    my ($self, $key) = @_;
    my $value = $self->{recipients}->get_value($key);
    return defined $value ? $value : '';
}

sub set_recipient {
    my ($self, $key, $value) = @_;
    $self->{recipients}->set_value($key, $value);
}

sub save_recipients {
    my ($self) = @_;
    return 1 if $self->{recipients}->print_object_alphabetical;
    return $self->file_failure(undef, $self->{recipients}->error);
}

# Remembers the first job file of this request that could not be written or
# removed, with the system's reason, for the reply; always 0. Called right
# after the failing step, so $! is still its reason.
sub file_failure {
    my ($self, $path, $why) = @_;
    $why = File::Spec->rel2abs($path) . ': ' . $! if defined $path;
    $self->{file_error} = $why unless defined $self->{file_error};
    return 0;
}

# ": " and that file and reason, for an error line of the reply.
sub file_error {
    my ($self) = @_;
    return defined $self->{file_error} && length $self->{file_error} ? ': ' . $self->{file_error} : '';
}

sub counter {
    my ($value) = @_;
    return (defined $value && $value =~ /\A[0-9]+\z/) ? $value : 0;
}
