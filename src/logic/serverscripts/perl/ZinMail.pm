package ZinMail;
1;

# One HTML mail to one recipient through the server's sendmail-compatible
# mailer. new() builds and sends the message at once; get_status() tells
# whether the mailer took it (1) or not (0).

use strict;
use warnings;
use feature 'state';
use ZintelBasic;
use ZintelHtml;

# $seconds, when given, is the time the mailer may take.
sub new {
    my ($class, $subject, $html, $server, $to, $from, $seconds) = @_;
    my $self = bless {
        html_mdl => defined $html ? $html : '',
        subject  => (defined $subject && length $subject) ? $subject : 'Empty subject line',
        to       => (defined $to && length $to) ? $to : 'Empty receiver',
        from     => (defined $from && length $from) ? $from : 'Empty sender',
        server   => defined $server ? $server : '',
        text     => '',
        output   => '200 OK',
        status   => 0,
        fault    => undef,
        seconds  => $seconds,
    }, $class;
    $self->process;
    return $self;
}

sub process {
    my ($self) = @_;
    $self->{status} = $self->send_mail;
}

sub get_status {
    my ($self) = @_;
    return $self->{status};
}

# A header value never carries a line break: it would start a header of its
# own.
sub header_value {
    my ($text) = @_;
    $text =~ s/[\r\n]+//g;
    return $text;
}

# The charset of a Windows text: ISO-8859-1 unless it holds one of the
# letters that only Windows-1252 has (euro sign, curly quotes, dashes ...).
sub charset_of {
    my ($text) = @_;
    return $text =~ /[\x80-\x9F]/ ? 'windows-1252' : 'iso-8859-1';
}

sub build_message {
    my ($self) = @_;
    my ($subject) = $self->encode_qp_headers(header_value($self->{subject}));
    my $body = $self->encode_qp($self->{html_mdl});
    my $boundary = $$ . ZintelBasic->generate_PWD(5 + int(rand(6))) . time
        . ZintelBasic->generate_PWD(10);
    return 'To: ' . header_value($self->{to}) . "\n"
        . 'From: ' . header_value($self->{from}) . "\n"
        . 'Subject: ' . $subject . "\n"
        . 'Date: ' . mail_date(time) . "\n"
        . 'Message-ID: ' . message_id($self->{from}) . "\n"
        . "Mime-Version: 1.0\n"
        . 'Content-Type: multipart/mixed; boundary=' . $boundary . "\n"
        . "\n"
        . "This is a MIME-encapsulated message.\n"
        . "\n"
        . '--' . $boundary . "\n"
        . 'Content-Type: text/html; charset=' . charset_of($self->{html_mdl}) . "\n"
        . "Content-Transfer-Encoding: quoted-printable\n"
        . "\n"
        . $body
        . "\n\n"
        . '--' . $boundary . "--\n";
}

# The date of RFC 5322 in universal time, e.g. "Thu, 17 Dec 2026 13:05:09
# +0000"; the names are English whatever the server's locale.
sub mail_date {
    my ($seconds) = @_;
    my @day = qw(Sun Mon Tue Wed Thu Fri Sat);
    my @month = qw(Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec);
    my ($sec, $min, $hour, $mday, $mon, $year, $wday) = gmtime($seconds);
    return sprintf('%s, %02d %s %04d %02d:%02d:%02d +0000',
        $day[$wday], $mday, $month[$mon], $year + 1900, $hour, $min, $sec);
}

# A message ID of its own for every mail: the time, the process, a count
# within the process and random letters, in the sender's domain (the host's
# name when the sender has none).
sub message_id {
    my ($from) = @_;
    state $made = 0;
    my $domain;
    if (defined $from && ZintelBasic->check_emailaddr($from)) {
        ($domain) = $from =~ /\@(.+)\z/;
    } else {
        require Sys::Hostname;
        $domain = eval { Sys::Hostname::hostname() };
        $domain = 'localhost' unless defined $domain && $domain =~ /\A[A-Za-z0-9.\-]+\z/;
    }
    $made++;
    return '<' . time . '.' . $$ . '.' . $made . '.' . ZintelBasic->generate_PWD(12) . '@'
        . $domain . '>';
}

# Hands the message to "<mailer> -t -i", started without a shell. The
# result is 1 only when the mailer read the whole message and exited with
# status 0. A mailer that dies early cannot kill this script with SIGPIPE.
# Any other end leaves the fault: a line that names the cause, and the
# mailer's exit status when it refused the message with one, or nostart
# when there is no mailer to start.
sub send_mail {
    my ($self) = @_;
    my $message = $self->build_message;
    my $server = $self->{server};
    $self->{fault} = undef;
    if (!length $server) {
        $self->{fault} = { text => 'No mailer is set for the job (news_server is empty)', nostart => 1 };
        return 0;
    }
    my $run = run_mailer($server, $message, $self->{seconds});
    if (!$run->{started}) {
        $self->{fault} = { text => 'The mailer ' . $server . ' could not be started: ' . $run->{error}, nostart => 1 };
        return 0;
    }
    my $wait = $run->{wait};
    return 1 if $run->{written} && !$run->{late} && $wait == 0;
    if ($run->{late}) {
        $self->{fault} = { text => 'The mailer ' . $server . ' did not end within ' . $self->{seconds}
            . ' seconds and was stopped' };
    } elsif ($wait & 127) {
        $self->{fault} = { text => 'The mailer ' . $server . ' was stopped by signal ' . ($wait & 127) };
    } elsif ($wait >> 8) {
        $self->{fault} = { text => 'The mailer ' . $server . ' ended with exit status ' . ($wait >> 8),
            exit => $wait >> 8 };
    } else {
        $self->{fault} = { text => 'The mailer ' . $server . ' did not take the whole message: '
            . $run->{error} };
    }
    return 0;
}

# Runs the mailer on the message: { started, error (why it did not start or
# did not take the whole message), written, wait (its wait status), late
# (it ran longer than $seconds and was stopped) }. A mailer that is still
# running after $seconds (when given) is killed.
sub run_mailer {
    my ($server, $message, $seconds) = @_;
    my ($mailer, $pid) = start_mailer($server);
    return { started => 0, error => "$!" } if !$mailer;
    local $SIG{PIPE} = 'IGNORE';
    binmode $mailer;
    my ($written, $write_error, $wait, $late) = (0, '', -1, 0);
    my $ok = eval {
        local $SIG{ALRM} = sub { die "late\n" };
        alarm($seconds) if $seconds;
        $written = print {$mailer} $message;
        $write_error = $written ? '' : "$!";
        my $closed = close($mailer);
        $write_error = "$!" if !$closed && !length $write_error && !$?;
        $wait = $?;
        alarm(0);
        1;
    };
    if (!$ok) {
        alarm(0);
        $late = 1;
        kill('KILL', $pid) if $pid;
        close($mailer);
        waitpid($pid, 0) if $pid;
    }
    return { started => 1, error => $write_error, written => $written, wait => $wait, late => $late };
}

# undef when the mailer took the message; else { text => the cause, and
# exit => the mailer's exit status when it refused the message with one }.
sub get_fault {
    my ($self) = @_;
    return $self->{fault};
}

# Starts the mailer with a pipe to its standard input: the open pipe and
# the mailer's process number, or undef when it does not start. The list form of open forks and starts the
# program at once, with no shell and no Perl code in the child, which keeps
# the start cheap. The mailer must not write into the reply, so while it
# starts, standard output is the error log, which the mailer keeps; and it
# starts with the default SIGPIPE handling, whatever this script uses.
sub start_mailer {
    my ($server) = @_;
    my $saved;
    my $kept = open($saved, '>&', \*STDOUT);
    open(STDOUT, '>&', \*STDERR) if $kept;
    my $mailer;
    my $started;
    {
        local $SIG{PIPE} = 'DEFAULT';
        no warnings 'exec';
        $started = open($mailer, '|-', $server, '-t', '-i');
    }
    my $error = $!;
    if ($kept) {
        open(STDOUT, '>&', $saved);
        close $saved;
        # The reply is written with its own line ends.
        binmode STDOUT;
    }
    # The cause of a failed start, whatever restoring the output did to $!.
    $! = $error;
    return $started ? ($mailer, $started) : (undef, undef);
}

# Quoted-printable body: no line longer than 76 characters, every line
# ending with LF, escapes never cut.
sub encode_qp {
    my ($self, $text) = @_;
    $text = '' unless defined $text;
    $text =~ s{([^ \t\n\x21-\x3C\x3E-\x7E])}{sprintf('=%02X', ord($1))}ge;
    $text =~ s{([ \t]+)(?=\n|\z)}{join('', map { sprintf('=%02X', ord($_)) } split(//, $1))}ge;
    my $out = '';
    while (length $text) {
        if ($text =~ /\A([^\n]{73}[^=]{0,2})/) {
            my $taken = $1;
            $out .= $taken . "=\n";
            substr($text, 0, length $taken) = '';
        } else {
            $text =~ s/\A([^\n]*)\n?//;
            $out .= $1 . "\n";
        }
    }
    return $out;
}

# Header encoding of each text, as RFC 2047 wants it for the Subject line
# ("Subject: " and the result). The text is split at its blanks into words.
# A word of visible ASCII stays as it is; a run of words that cannot (other
# bytes, "=?", or a word too long for a line) goes out as encoded words,
# together with the blanks between its words, so an encoded word always
# stands as a whole word between blanks. Blanks that a reader would lose
# (at the ends, or doubled) are taken into a neighbouring encoded word.
# Encoded words hold at most 75 characters, and the line is folded at
# blanks so that no line is longer than 78 characters.
sub encode_qp_headers {
    my ($self, @texts) = @_;
    my @encoded;
    foreach my $text (@texts) {
        $text = '' unless defined $text;
        push @encoded, fold_header_words(length('Subject: '), header_words($text));
    }
    return @encoded;
}

# The first line holds the header's name, whose length is given.
use constant { LINE_MAX => 78, WORD_MAX => 75 };

# A word that may stand as it is. A word that begins or ends with a
# parenthesis or a backslash is encoded too: at a fold next to an encoded
# word, readers take such a character for the blank and drop the real one.
sub plain_word {
    my ($word) = @_;
    return length($word) && length($word) <= LINE_MAX - 1 - length('Subject: ')
        && $word =~ /\A[\x21-\x7E]+\z/ && index($word, '=?') < 0 && $word !~ /\A[()\\]|[()\\]\z/;
}

# The header's tokens in order: plain words and encoded words. Between two
# tokens stands one blank (or a fold); between the encoded words of one run
# the reader drops it.
sub header_words {
    my ($text) = @_;
    my @words = split / /, $text, -1;
    my @plain = map { plain_word($_) ? 1 : 0 } @words;
    # A blank that stands at an end or next to another blank lives inside an
    # encoded word: the empty word it leaves takes a neighbour with it.
    for my $i (0 .. $#words) {
        next if length $words[$i];
        if ($i > 0) {
            $plain[$i - 1] = 0;
        } elsif ($i < $#words) {
            $plain[$i + 1] = 0;
        }
    }
    my @tokens;
    my $i = 0;
    while ($i < @words) {
        if ($plain[$i]) {
            push @tokens, $words[$i++];
            next;
        }
        my $j = $i;
        $j++ while $j + 1 < @words && !$plain[$j + 1];
        push @tokens, encoded_words(join(' ', @words[$i .. $j]), $i == 0, charset_of($text));
        $i = $j + 1;
    }
    return @tokens;
}

# Encoded words ("Q" encoding) for one run of text, each at most 75
# characters; the first word of a header is shorter, so that it fits the
# first line behind the header's name. The charset is that of the whole
# text's bytes (charset_of).
sub encoded_words {
    my ($text, $first, $charset) = @_;
    my $head = '=?' . $charset . '?Q?';
    my @words;
    my $word = '';
    my $room = ($first ? LINE_MAX - length('Subject: ') : WORD_MAX) - length($head) - 2;
    foreach my $c (split //, $text) {
        my $q = $c eq ' ' ? '_'
            : $c =~ /[A-Za-z0-9!*+\-\/]/ ? $c
            : sprintf('=%02X', ord($c));
        if (length($word) + length($q) > $room) {
            push @words, $head . $word . '?=';
            $word = '';
            $room = WORD_MAX - length($head) - 2;
        }
        $word .= $q;
    }
    push @words, $head . $word . '?=' if length $word || !@words;
    return @words;
}

# The tokens joined by blanks, a blank becoming a fold wherever the line
# would grow beyond 78 characters.
sub fold_header_words {
    my ($used, @tokens) = @_;
    my $out = '';
    my $line = $used;
    foreach my $k (0 .. $#tokens) {
        my $token = $tokens[$k];
        if ($k == 0) {
            $out = $token;
            $line += length $token;
        } elsif ($line + 1 + length($token) <= LINE_MAX) {
            $out .= ' ' . $token;
            $line += 1 + length $token;
        } else {
            $out .= "\n " . $token;
            $line = 1 + length $token;
        }
    }
    return $out;
}

# Never called by the send job: the text of the file named by the body field.
sub evaluate_html {
    my ($self) = @_;
    my $fh;
    open($fh, '<', $self->{html_mdl}) or return '';
    my $text = '';
    while (my $line = <$fh>) {
        $text .= $line;
    }
    close $fh;
    return $text;
}

sub print_mail {
    my ($self) = @_;
    print $self->evaluate_html;
}
