package VexSend;
1;

# The server side of a send job. The start script creates one VexSend
# object with the name of the job settings file; the constructor does the
# whole request: it takes the job lock, checks the job code, mails at most
# one batch of the current batch file through ZinMail, records the progress
# in the batch file and in the job settings file, and prints the reply,
# whose last line is the status word.
#
# Nobody is mailed twice: before an address is handed to the mailer the
# batch file records it as handled (next_start), so a request that dies in
# the middle of a batch is taken up after that address by the next one.

use strict;
use warnings;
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
    my $self = bless {
        data       => '',
        form       => '',
        recipients => '',
        sender     => '',
        server     => '',
        subject    => '',
        lock       => 'news.lck',
        patch      => 0,
        addID      => '',
    }, $class;
    $self->{form} = ZintelForm->new;
    # The lock is held before the job state is read, so two requests never
    # work on the same state. Without it nothing is read, mailed or written,
    # and the reply carries no status word, so the client asks again.
    my $lock = ZintelLock->new($self->{lock});
    if (!$lock->taken) {
        $self->print_document_header;
        $self->reply('Error: the job lock ' . $self->{lock} . ' cannot be taken');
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
        # Without a record of the progress nothing may be mailed; no status
        # word, so the client asks again.
        $self->reply('Error: the job files in the script folder cannot be rewritten');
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
        $self->reply('Error: the job settings file cannot be rewritten');
        return;
    }
    if ($last) {
        $self->reply('Job completed.', 'OK 200');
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

# The batch run on one batch file: 1 when the file is complete, 0 when not,
# undef when its progress could not be recorded.
sub send_patch {
    my ($self, $file) = @_;
    my $pack = ZintelFile->new($file);
    $self->{recipients} = $pack;
    return 1 if $self->get_recipient('completed') eq '1';

    my $next = $pack->get_value('next_start');
    my $had_next = defined $next;
    my $i = 1;
    if ($had_next) {
        no warnings 'numeric';
        $i = int($next) + 1;
    }
    my $step = 1;
    my $size = $self->setting('send_max');
    my $count = $self->get_recipient('recipients_count');
    my $count_n = ($count =~ /\A[0-9]+\z/ && $count > 0) ? $count + 0 : undef;
    my $complete = 0;

    # A request that died after handing over the last address leaves
    # next_start at the end: nothing is left to mail.
    $complete = 1 if defined $count_n && $i > $count_n;

    while (!$complete) {
        # Without a usable count the file ends at its first missing position.
        if (!defined $count_n && !defined $pack->get_value($i)) {
            $complete = 1;
            last;
        }
        my $recipient = $self->get_recipient($i);
        $pack->set_value('next_start', $i);
        # The settings file first: a batch file that names this address as
        # handled while the request cannot go on would lose it for good.
        return undef unless $self->save_data && $self->save_recipients;

        my $status;
        if (ZintelBasic->check_emailaddr($recipient)) {
            $status = $self->send_email($recipient);
        } else {
            $self->increase_failed;
            $status = '0 - incorrect email adress';
        }
        $self->set_recipient($recipient, $status);
        $self->reply('Divududezo (' . $i . ') sent to: ' . $recipient,
            'Status: ' . $status, $recipient . '=' . $status);

        my $ended = 0;
        if ($size eq "$step" && $size ne $count) {
            $ended = 1;
        } else {
            $step++;
        }
        if (defined $count_n && $i == $count_n) {
            $complete = 1;
            last;
        }
        last if $ended;
        $i++;
    }

    if ($complete) {
        $pack->set_value('completed', '1');
        # The file ends as a plain run would leave it: next_start as it was
        # when this request began.
        if ($had_next) {
            $pack->set_value('next_start', $next);
        } else {
            $pack->remove_value('next_start');
        }
    } else {
        $pack->set_value('next_start', $i);
    }
    return undef unless $self->save_recipients;
    return $complete;
}

# Mails the page to one recipient: 1 when the mailer took it, else 0.
sub send_email {
    my ($self, $recipient) = @_;
    my $mail = ZinMail->new($self->{subject}, $self->get_html, $self->setting('news_server'),
        $recipient, $self->{sender});
    my $status = $mail->get_status ? 1 : 0;
    if ($status) {
        $self->increase_success;
    } else {
        $self->increase_failed;
    }
    return $status;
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
    return $self->{data}->print_object_alphabetical;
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
    return $self->{recipients}->print_object_alphabetical;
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
