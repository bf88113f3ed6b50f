package VexSend;
1;

# The server side of a send job. The start script creates one VexSend
# object with the name of the job settings file; the constructor does the
# whole request: it takes the job lock, checks the job code, mails at most
# one batch of the current batch file through ZinMail, records the progress
# in the batch file and in the job settings file, and prints the reply,
# whose last line is the status word.
#
# Nobody is lost, and a request that is stopped mails at most one address
# twice. An address counts as handled only once the mailer has accepted its
# message (or the address was refused for good) and a line for it stands in
# the progress file
# "news.progress": one short line appended per address, so the record costs
# the same for the first address of a batch as for the last. A request that
# is stopped before that line is written leaves the address to the next
# request, which mails it again. The progress file is folded into the batch
# file and the job settings file when the batch run ends, or, after a
# request was stopped, by the next request before it mails anyone; then it
# is removed.
#
# A mailer fault is no delivery. A mailer that cannot be started, is killed
# or exits non-zero leaves its address pending, and a request that ends with
# an address pending this way names the cause in its reply, which ends
# "NOK 401 mailer fault"; the client asks again after its pause. A refusal
# (a non-zero exit) counts against its address only while the mailer is
# known to work for others (see send_patch); an address whose refusal counted
# in three requests is recorded as failed, with the mailer's exit status, so
# one bad address cannot hold the mailing for ever. While the mailer takes
# nobody, nothing counts, however long it lasts.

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

# One batch step: mails the next batch of the current batch file.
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
    # Refusals were once counted in the settings file.
    $self->{data}->remove_value('mailer_refusals');
    $self->reply('1');
    my $probe;
    if (!defined $file || !length $file || !open($probe, '<', $file)) {
        $self->reply('NOK 602 no patches, nothing to send');
        return;
    }
    close $probe;
    my $result = $self->send_patch($file);
    if (!defined $result) {
        # The progress could not be recorded; whatever the progress file
        # holds is taken up by the next request. No status word, so the
        # client asks again.
        $self->reply('Error: the job files in the script folder cannot be rewritten' . $self->file_error);
        return;
    }
    $self->reply('2', $result);
    my $last = 0;
    if ($result) {
        $last = same_number($count, $current);
        if ($last) {
            $self->set_data('completed', '1');
        } else {
            no warnings 'numeric';
            $self->set_data('current_patch', $current + 1);
        }
    } else {
        $self->set_data('current_patch', $current);
    }
    if (!$self->save_data) {
        $self->reply('Error: the job settings file cannot be rewritten' . $self->file_error);
        return;
    }
    if (!$self->end_progress) {
        $self->reply('Error: the progress file cannot be removed' . $self->file_error);
        return;
    }
    if ($last) {
        $self->reply('Job completed.', 'OK 200');
    } elsif (defined $self->{fault}) {
        $self->reply($self->{fault}, 'NOK 401 mailer fault');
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
    return (defined $count && $count =~ /\A[0-9]+\z/ && $count > 0) ? $count + 0 : undef;
}

# 1 when every position of the batch file has been handled once position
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

# The cursor of a batch file (its next_start): every position up to it is
# handled or pending.
sub cursor_of {
    my ($next) = @_;
    return 0 unless defined $next && $next =~ /\A[ \t]*([0-9]+)/;
    return $1 + 0;
}

# The pending addresses of a batch file, from its value "pending":
# "position:refusals" items, one for each position up to the cursor that the
# mailer has not taken yet, with the refusals counted against it. An item
# beyond the cursor is left to the run, which reaches it anyway.
sub parse_pending {
    my ($text, $cursor) = @_;
    my %pending;
    return %pending unless defined $text;
    foreach my $item (split /\s+/, $text) {
        next unless $item =~ /\A([0-9]{1,9}):([0-9]{1,9})\z/ && $1 >= 1 && $1 <= $cursor;
        $pending{$1 + 0} = $2 + 0;
    }
    return %pending;
}

sub pending_text {
    my (%pending) = @_;
    return join(' ', map { $_ . ':' . $pending{$_} } sort { $a <=> $b } keys %pending);
}

# The refusals that record an address as failed.
use constant REFUSALS_TO_FAIL => 3;

# The batch run on one batch file: 1 when the file is complete, 0 when not,
# undef when its progress could not be recorded.
#
# A refusal of the mailer (a non-zero exit) is not taken at its word: the
# run goes on with the next address. When the mailer takes that one, the
# refusals before it were their addresses' own: each counts against its
# address, which stays pending (before the cursor, in "pending"), and the
# third counted refusal records the address as failed with the mailer's exit
# status. When the mailer refuses the next address too (one it has not
# refused before), or cannot be started, or is killed, the fault is the
# host's: nothing counts and the run stops there. Refused addresses with
# nobody after them count only while the mailer is known to work: it took an
# address of the job since it was last found taking nobody (mailer_works in
# the job settings). So a host whose mailer takes nobody loses nobody,
# however long it lasts.
sub send_patch {
    my ($self, $file) = @_;
    my $pack = ZintelFile->new($file);
    $self->{recipients} = $pack;
    return 1 if $self->get_recipient('completed') eq '1';

    my $next = $pack->get_value('next_start');
    my $found = $pack->get_value('pending');
    my $cursor = cursor_of($next);
    my %pending = parse_pending($found, $cursor);
    my $size = $self->setting('send_max');
    my $count = $self->get_recipient('recipients_count');
    my $end = last_position($pack, count_of($count), $cursor);
    my $head = {
        file       => $file,
        send_succe => counter($self->get_data('send_succe')),
        send_fail  => counter($self->get_data('send_fail')),
        defined $next  ? (next_start => one_line($next))  : (),
        defined $found ? (pending    => one_line($found)) : (),
    };

    # A batch file with nobody pending and the cursor at its end has nothing
    # left to mail.
    if (%pending || $cursor < $end) {
        # Nothing is mailed unless both job files can be replaced and the
        # progress file is in place.
        return undef unless $self->save_data && $self->save_recipients && $self->start_progress($head);
    }

    my @events;
    # The order of the run: pending addresses first, then the positions
    # after the cursor; the address a host fault stopped at last time goes
    # last, so that two addresses that refuse on their own next to each
    # other cannot hold the file for ever.
    my @order = sort { $a <=> $b } keys %pending;
    my $suspect = $self->suspect_in($file);
    my $forward = $cursor + 1;
    my $next_position = sub {
        while (1) {
            my $position = @order ? shift @order : $forward <= $end ? $forward++ : undef;
            if (!defined $position) {
                return undef unless defined $suspect;
                ($position, $suspect) = ($suspect, undef);
                return ($position <= $end && ($position > $cursor || exists $pending{$position}))
                    ? $position : undef;
            }
            return $position unless defined $suspect && $position == $suspect;
        }
    };
    # At most send_max addresses are handled, unless it is the whole file.
    my $limit = ($size =~ /\A[1-9][0-9]{0,8}\z/ && $size ne $count) ? $size : undef;
    my $handled = 0;
    my $limited = 0;
    my (@undecided, $host_fault);
    while (defined(my $position = $next_position->())) {
        my $recipient = $self->get_recipient($position);
        if (!ZintelBasic->check_emailaddr($recipient)) {
            return undef unless $self->handled($position, $recipient, '0 - incorrect email adress', \@events);
            $handled++;
        } else {
            my $fault = $self->call_mailer($recipient);
            if (defined $fault && !defined $fault->{exit}) {
                # The mailer cannot start or was killed: the host's fault.
                $host_fault = $fault->{text};
                last;
            }
            if (defined $fault) {
                # A refusal after another one, of an address never refused
                # before: the mailer takes nobody. (An address refused
                # before tells nothing by refusing again.)
                if (@undecided && !$pending{$position}) {
                    $host_fault = $fault->{text};
                    $self->set_data('mailer_suspect', $file . ' ' . $undecided[0][0]);
                    last;
                }
                push @undecided, [$position, $recipient, $fault];
                next;
            }
            # The mailer works: the refusals before this address were their
            # addresses' own.
            $self->set_data('mailer_works', '1');
            foreach my $refused (@undecided) {
                my $failed = $self->count_refusal($refused, \%pending, \@events);
                return undef unless defined $failed;
                $handled += $failed;
            }
            @undecided = ();
            return undef unless $self->handled($position, $recipient, '1', \@events);
            $handled++;
        }
        if (defined $limit && $handled >= $limit) {
            $limited = 1;
            last;
        }
    }
    # Refused addresses with nobody after them in this run count when the
    # mailer is known to work for others: it took an address since it was
    # last found taking nobody.
    if (@undecided && !defined $host_fault && !$limited) {
        if ($self->setting('mailer_works') eq '1') {
            foreach my $refused (@undecided) {
                return undef unless defined $self->count_refusal($refused, \%pending, \@events);
            }
        } else {
            $host_fault = $undecided[-1][2]{text};
        }
    }
    $self->set_data('mailer_works', '0') if defined $host_fault;

    my $complete = $self->fold_run($pack, $head, \@events);
    return undef unless $self->save_recipients;
    if (defined $host_fault) {
        $self->{fault} = $host_fault;
    } elsif (!$complete && !$limited && defined $self->{refusal}) {
        # Only addresses that refused on their own are left in this file.
        $self->{fault} = $self->{refusal};
    }
    return $complete;
}

sub one_line {
    my ($text) = @_;
    $text =~ s/[\r\n]+/ /g;
    return $text;
}

# Records a handled address: its line in the progress file, then the reply.
sub handled {
    my ($self, $position, $recipient, $status, $events) = @_;
    return 0 unless $self->record_progress($position, $status);
    push @$events, [$position, $status];
    $self->reply('Divududezo (' . $position . ') sent to: ' . $recipient,
        'Status: ' . $status, $recipient . '=' . $status);
    return 1;
}

# Counts a refusal of the address of $refused ([position, address, fault])
# once the mailer is known to work for others: 1 when it has now failed for
# good, 0 when it stays pending, undef when the progress could not be
# recorded.
sub count_refusal {
    my ($self, $refused, $pending, $events) = @_;
    my ($position, $recipient, $fault) = @$refused;
    my $times = ($pending->{$position} || 0) + 1;
    if ($times >= REFUSALS_TO_FAIL) {
        return undef unless $self->handled($position, $recipient, '0 - mailer exit status ' . $fault->{exit}, $events);
        return 1;
    }
    return undef unless $self->record_progress($position, 'refused');
    push @$events, [$position, 'refused'];
    $self->{refusal} = $fault->{text};
    $self->reply('Refused (' . $position . ') by the mailer: ' . $recipient . ', ' . $times . ' of '
        . REFUSALS_TO_FAIL . ' times: ' . $fault->{text});
    return 0;
}

# Puts the events of a batch run ([position, status or "refused"], in the
# order they happened) into the batch file and the counters of the job
# settings, starting from the state in $head as the run found it: the
# statuses, the cursor, the pending addresses with their refusals and
# "completed". 1 when the batch file is complete. Every value is computed
# from $head and the events alone, so folding the same run twice gives the
# same files.
sub fold_run {
    my ($self, $pack, $head, $events) = @_;
    my $cursor = cursor_of($head->{next_start});
    my %pending = parse_pending($head->{pending}, $cursor);
    my (%status, %refused);
    my $top = $cursor;
    foreach my $event (@$events) {
        my ($position, $what) = @$event;
        if ($what eq 'refused') {
            $refused{$position}++;
        } else {
            $status{$position} = $what;
        }
        $top = $position if $position > $top;
    }
    # The cursor passes every position the run reached; one it left behind
    # unhandled stays pending.
    foreach my $position ($cursor + 1 .. $top) {
        $pending{$position} = 0 unless exists $status{$position};
    }
    foreach my $position (keys %refused) {
        $pending{$position} += $refused{$position} if exists $pending{$position};
    }
    delete @pending{ keys %status };
    my %address = map { $_ => $pack->get_value($_) } keys %status;
    foreach my $position (sort { $a <=> $b } keys %status) {
        $pack->set_value(defined $address{$position} ? $address{$position} : '', $status{$position});
    }
    my $sent = grep { $_ eq '1' } values %status;
    $self->set_data('send_succe', $head->{send_succe} + $sent);
    $self->set_data('send_fail', $head->{send_fail} + keys(%status) - $sent);

    my $complete = !%pending && handled_all($pack, count_of($pack->get_value('recipients_count')), $top);
    if ($complete) {
        # next_start stays as the run found it.
        $pack->set_value('completed', '1');
        if (defined $head->{next_start}) {
            $pack->set_value('next_start', $head->{next_start});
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
    return $complete ? 1 : 0;
}

# The progress file: a head of key=value lines (the job code, the batch
# file, the two counters, and next_start and pending as the batch run found
# them), the line "[progress]", then one line per event of the run, in
# order: "position=status" for a handled address, "position=refused" for a
# refusal counted against a pending one. The head is written whole under
# another name and renamed into place; an event line is one write of its
# own, so a request that is stopped leaves at most its last line unfinished,
# and a line without its line end does not count.
sub start_progress {
    my ($self, $head) = @_;
    my @head = ('send_id=' . $self->setting('send_id'),
        map { $_ . '=' . $head->{$_} } grep { defined $head->{$_} }
            qw(file send_succe send_fail next_start pending));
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
    my ($self, $position, $status) = @_;
    my $line = $position . '=' . $status . "\n";
    my $written = syswrite($self->{progress_log}, $line);
    return 1 if defined $written && $written == length $line;
    return $self->file_failure($self->{progress});
}

# After both job files hold the batch run's progress, the progress file has
# served its purpose.
sub end_progress {
    my ($self) = @_;
    close($self->{progress_log}) if ref $self->{progress_log};
    delete $self->{progress_log};
    my $path = $self->{progress};
    return (unlink($path) || !-e $path) ? 1 : $self->file_failure($path);
}

# Folds the progress file of a request that was stopped into the batch file
# and the job settings file, then removes it: 1, or 0 when a job file could
# not be rewritten (the progress file then stays for the next request).
# Folding twice gives the same files (see fold_run): so a request stopped
# half-way through the fold, or through the rewrites at the end of its own
# batch run, loses nothing and counts nothing twice. A progress file of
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
    my (@events, %seen, %pending, $cursor);
    while (my $line = <$fh>) {
        if (!$valid) {
            if ($line eq "[progress]\n") {
                $valid = $self->head_valid(\%head, $self->{data}->get_value('send_id'));
                last unless $valid;
                $cursor = cursor_of($head{next_start});
                %pending = parse_pending($head{pending}, $cursor);
            } elsif ($line =~ /\A([a-z_]+)=([^\n]*)\n\z/) {
                $head{$1} = $2;
            } else {
                last;
            }
            next;
        }
        # An event names a position the run could take, handled once: a
        # pending one, or one after the cursor that the run could have
        # reached with the calls it recorded.
        last unless $line =~ /\A([0-9]{1,9})=(1|0|0 - [^\n]+|refused)\n\z/;
        my ($position, $what) = ($1 + 0, $2);
        last unless $position >= 1 && !$seen{$position}
            && (exists $pending{$position} || ($position > $cursor && $position <= $cursor + @events + 2));
        $seen{$position} = 1 unless $what eq 'refused';
        push @events, [$position, $what];
    }
    close $fh;
    if ($valid && @events) {
        my $pack = ZintelFile->new($head{file});
        # A batch file that is gone has no statuses to take; its counters do.
        $self->fold_run($pack, \%head, \@events);
        if ($pack->status) {
            return $self->file_failure(undef, $pack->error) unless $pack->print_object_alphabetical;
        }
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
    return 0 unless defined $head->{file} && length $head->{file};
    return 0 unless $self->own_batch_file($head->{file});
    foreach my $key ('send_succe', 'send_fail') {
        return 0 unless defined $head->{$key} && $head->{$key} =~ /\A[0-9]+\z/;
    }
    return 1;
}

# Hands the page for the recipient to the mailer: undef when the mailer
# took it, else the fault (ZinMail::get_fault).
sub call_mailer {
    my ($self, $recipient) = @_;
    my $mail = ZinMail->new($self->{subject}, $self->get_html, $self->setting('news_server'),
        $recipient, $self->{sender});
    return undef if $mail->get_status;
    return $mail->get_fault || { text => 'The mailer did not take the message' };
}

# The position in batch file $file where a host fault stopped the last run
# ("<batch file> <position>" in mailer_suspect), or undef.
sub suspect_in {
    my ($self, $file) = @_;
    my $suspect = $self->setting('mailer_suspect');
    return ($suspect =~ /\A(\S+) ([0-9]{1,9})\z/ && $1 eq $file) ? $2 + 0 : undef;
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
