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
# or exits non-zero leaves its address pending: the batch stops there, the
# reply names the cause and ends "NOK 401 mailer fault", and the client asks
# again after its pause. Only an address that the mailer refuses (a non-zero
# exit) in three requests in a row is recorded as failed, with the mailer's
# exit status, so one bad address cannot hold the mailing for ever.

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
    my ($lockname, $progressname) = state_file_names($inifile);
    my $self = bless {
        data       => '',
        form       => '',
        recipients => '',
        sender     => '',
        server     => '',
        subject    => '',
        lock       => $lockname,
        progress   => $progressname,
        batchform  => batch_form($inifile),
        patch      => 0,
        addID      => '',
    }, $class;
    $self->{form} = ZintelForm->new;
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
    if (defined $self->foreign_batch_entry) {
        $self->print_document_header;
        $self->refuse_foreign_entry;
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

# The lock and progress files are named after the job settings file, so they
# share its unguessable name and go with the job at its clean-up. A job
# settings file of the old fixed name keeps the old fixed names.
sub state_file_names {
    my ($inifile) = @_;
    my $base = defined $inifile ? $inifile : '';
    return ('news.lck', 'news.progress') if $base eq 'vexsend.ini' || $base !~ s/\.ini\z//;
    return ($base . '.lck', $base . '.progress');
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

sub refuse_foreign_entry {
    my ($self) = @_;
    (my $entry = $self->foreign_batch_entry) =~ s/[\x00-\x1f]//g;
    $self->reply('Error: the job settings name a batch file that is not one of this job\'s: ' . $entry);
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
    if (defined $self->foreign_batch_entry) {
        $self->refuse_foreign_entry;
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
    my $current = $self->{data}->get_value('current_patch');
    $current = 1 unless defined $current && length $current;
    $current = $current + 0 if $current =~ /\A[0-9]+\z/;
    my $file = $self->{data}->get_value($current);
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

# The batch run on one batch file: 1 when the file is complete, 0 when not,
# undef when its progress could not be recorded.
sub send_patch {
    my ($self, $file) = @_;
    my $pack = ZintelFile->new($file);
    $self->{recipients} = $pack;
    return 1 if $self->get_recipient('completed') eq '1';

    my $next = $pack->get_value('next_start');
    my $i = 1;
    if (defined $next) {
        no warnings 'numeric';
        $i = int($next) + 1;
    }
    my $step = 1;
    my $size = $self->setting('send_max');
    my $count = $self->get_recipient('recipients_count');
    my $count_n = count_of($count);

    # A batch file whose next_start already stands at its end has nothing
    # left to mail.
    my $complete = handled_all($pack, $count_n, $i - 1);
    if (!$complete) {
        # Nothing is mailed unless both job files can be replaced and the
        # progress file is in place.
        return undef unless $self->save_data && $self->save_recipients
            && $self->start_progress($file, $i, $next);
    }

    my $first = $i;
    while (!$complete) {
        my $recipient = $self->get_recipient($i);
        my $status;
        if (ZintelBasic->check_emailaddr($recipient)) {
            $status = $self->send_email($recipient, $file, $i);
            # A mailer fault: this address stays pending, the batch stops.
            last unless defined $status;
        } else {
            $self->increase_failed;
            $status = '0 - incorrect email adress';
        }
        # From here on the address counts as handled.
        return undef unless $self->record_progress($i, $status);
        $self->set_recipient($recipient, $status);
        $self->reply('Divududezo (' . $i . ') sent to: ' . $recipient,
            'Status: ' . $status, $recipient . '=' . $status);

        my $ended = 0;
        if ($size eq "$step" && $size ne $count) {
            $ended = 1;
        } else {
            $step++;
        }
        if (handled_all($pack, $count_n, $i)) {
            $complete = 1;
            last;
        }
        last if $ended;
        $i++;
    }

    if ($complete) {
        # next_start stays as this request found it.
        $pack->set_value('completed', '1');
    } elsif (defined $self->{fault}) {
        # The last position handled is the one before the pending address.
        $pack->set_value('next_start', $i - 1) if $i > $first;
    } else {
        $pack->set_value('next_start', $i);
    }
    return undef unless $self->save_recipients;
    return $complete;
}

# The progress file: a head of key=value lines (the job code, the batch
# file, the two counters and next_start as the batch run found them, and
# its first position), the line "[progress]", then one line "position=status"
# per handled address, in order. The head is written whole under another
# name and renamed into place; a status line is one write of its own, so a
# request that is stopped leaves at most its last line unfinished, and a
# line without its line end does not count.
sub start_progress {
    my ($self, $file, $from, $next) = @_;
    my @head = (
        'send_id=' . $self->setting('send_id'),
        'file=' . $file,
        'send_succe=' . counter($self->get_data('send_succe')),
        'send_fail=' . counter($self->get_data('send_fail')),
        'from=' . $from,
    );
    push @head, 'next_start=' . $next if defined $next;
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
# Folding twice gives the same files, since every value written is computed
# from the progress file alone: so a request stopped half-way through the
# fold, or through the rewrites at the end of its own batch run, loses
# nothing and counts nothing twice. A progress file of another job (another
# job code) is dropped.
sub recover_progress {
    my ($self) = @_;
    my $path = $self->{progress};
    return 1 unless -e $path;
    my $fh;
    open($fh, '<', $path) or return $self->file_failure($path);
    binmode $fh;
    my %head;
    my $valid = 0;
    my @statuses;
    while (my $line = <$fh>) {
        if (!$valid) {
            if ($line eq "[progress]\n") {
                $valid = $self->head_valid(\%head, $self->{data}->get_value('send_id'));
                last unless $valid;
            } elsif ($line =~ /\A([a-z_]+)=([^\n]*)\n\z/) {
                $head{$1} = $2;
            } else {
                last;
            }
            next;
        }
        last unless $line =~ /\A([0-9]+)=(1|0|0 - [^\n]+)\n\z/
            && $1 == $head{from} + @statuses;
        push @statuses, $2;
    }
    close $fh;
    if ($valid && @statuses) {
        my $pack = ZintelFile->new($head{file});
        if ($pack->status) {
            my $last = $head{from} + @statuses - 1;
            for my $k (0 .. $#statuses) {
                my $recipient = $pack->get_value($head{from} + $k);
                $pack->set_value(defined $recipient ? $recipient : '', $statuses[$k]);
            }
            if (handled_all($pack, count_of($pack->get_value('recipients_count')), $last)) {
                $pack->set_value('completed', '1');
                if (defined $head{next_start}) {
                    $pack->set_value('next_start', $head{next_start});
                } else {
                    $pack->remove_value('next_start');
                }
            } else {
                $pack->set_value('next_start', $last);
            }
            return $self->file_failure(undef, $pack->error) unless $pack->print_object_alphabetical;
        }
        # A batch file that is gone has no statuses to take; its counters do.
        my $sent = grep { $_ eq '1' } @statuses;
        $self->set_data('send_succe', $head{send_succe} + $sent);
        $self->set_data('send_fail', $head{send_fail} + @statuses - $sent);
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
        next unless $base eq $ini || $base eq $self->{progress} || $base =~ /\.pack\z/;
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
    foreach my $key ('from', 'send_succe', 'send_fail') {
        return 0 unless defined $head->{$key} && $head->{$key} =~ /\A[0-9]+\z/;
    }
    return 1;
}

# Mails the page to the recipient at position $position of batch file
# $file: 1 when the mailer took it; the failed status when the mailer has
# now refused it in three requests in a row; undef, with the cause in the
# field fault, when the address stays pending.
sub send_email {
    my ($self, $recipient, $file, $position) = @_;
    my $mail = ZinMail->new($self->{subject}, $self->get_html, $self->setting('news_server'),
        $recipient, $self->{sender});
    if ($mail->get_status) {
        $self->increase_success;
        $self->forget_refusals;
        return 1;
    }
    my $fault = $mail->get_fault || { text => 'The mailer did not take the message' };
    if (defined $fault->{exit} && $self->count_refusal($file, $position) >= 3) {
        $self->increase_failed;
        $self->forget_refusals;
        return '0 - mailer exit status ' . $fault->{exit};
    }
    $self->{fault} = $fault->{text};
    return undef;
}

# The refusals of the pending address, in the job settings file as
# "<batch file> <position> <times>": a refusal of another address starts
# the count again.
sub count_refusal {
    my ($self, $file, $position) = @_;
    my $times = 1;
    my $stored = $self->get_data('mailer_refusals');
    if (defined $stored && $stored =~ /\A(\S+) ([0-9]+) ([0-9]+)\z/ && $1 eq $file && $2 == $position) {
        $times = $3 + 1;
    }
    $self->set_data('mailer_refusals', "$file $position $times");
    return $times;
}

sub forget_refusals {
    my ($self) = @_;
    $self->{data}->remove_value('mailer_refusals') if defined $self->get_data('mailer_refusals');
}

# The page named by news_letter_mdl, line by line and unchanged; a page that
# cannot be opened gives an empty text.
sub get_html {
    my ($self) = @_;
    my $fh;
    open($fh, '<', $self->setting('news_letter_mdl')) or return '';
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

sub increase_success {
    my ($self) = @_;
    $self->set_data('send_succe', counter($self->get_data('send_succe')) + 1);
}

sub increase_failed {
    my ($self) = @_;
    $self->set_data('send_fail', counter($self->get_data('send_fail')) + 1);
}

sub counter {
    my ($value) = @_;
    return (defined $value && $value =~ /\A[0-9]+\z/) ? $value : 0;
}
