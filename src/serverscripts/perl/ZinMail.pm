package ZinMail;
1;

# One HTML mail to one recipient through the server's sendmail-compatible
# mailer. new() builds and sends the message at once; get_status() tells
# whether the mailer took it (1) or not (0).

use strict;
use warnings;
use ZintelBasic;
use ZintelHtml;

sub new {
    my ($class, $subject, $html, $server, $to, $from) = @_;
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

# Hands the message to "<mailer> -t -i", started without a shell. The
# result is 1 only when the mailer read the whole message and exited with
# status 0. A mailer that dies early cannot kill this script with SIGPIPE.
# Any other end leaves the fault: a line that names the cause, and the
# mailer's exit status when it refused the message with one.
sub send_mail {
    my ($self) = @_;
    my $message = $self->build_message;
    my $server = $self->{server};
    $self->{fault} = undef;
    if (!length $server) {
        $self->{fault} = { text => 'No mailer is set for the job (news_server is empty)' };
        return 0;
    }
    my $mailer = start_mailer($server);
    if (!$mailer) {
        $self->{fault} = { text => 'The mailer ' . $server . ' could not be started: ' . $! };
        return 0;
    }
    local $SIG{PIPE} = 'IGNORE';
    binmode $mailer;
    my $written = print {$mailer} $message;
    my $write_error = $written ? '' : "$!";
    my $closed = close($mailer);
    my $wait = $?;
    return 1 if $written && $closed && $wait == 0;
    if ($wait & 127) {
        $self->{fault} = { text => 'The mailer ' . $server . ' was stopped by signal ' . ($wait & 127) };
    } elsif ($wait >> 8) {
        $self->{fault} = { text => 'The mailer ' . $server . ' ended with exit status ' . ($wait >> 8),
            exit => $wait >> 8 };
    } else {
        $self->{fault} = { text => 'The mailer ' . $server . ' did not take the whole message: '
            . (length $write_error ? $write_error : "$!") };
    }
    return 0;
}

# undef when the mailer took the message; else { text => the cause, and
# exit => the mailer's exit status when it refused the message with one }.
sub get_fault {
    my ($self) = @_;
    return $self->{fault};
}

# Starts the mailer with a pipe to its standard input: the open pipe, or
# undef when it does not start. The list form of open forks and starts the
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
    return $started ? $mailer : undef;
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

# Header encoding of each text. Letters, blanks and most punctuation stay;
# digits, the signs from '"' to ';' and the letters above 127 become encoded
# words of their own. A text that readers could not decode from that form
# (leading or trailing blanks, control characters, "=" or "?", Windows-only
# letters, or a very long line) goes out whole in standard RFC 2047 encoded
# words instead, as does a text with blanks between two characters that
# become encoded words.
sub encode_qp_headers {
    my ($self, @texts) = @_;
    my @encoded;
    foreach my $text (@texts) {
        $text = '' unless defined $text;
        if (word_encodable($text)) {
            (my $e = $text) =~ s{([^ \t\n!=<\x3E-\x7E])}{sprintf('=?iso-8859-1?Q?=%02X?=', ord($1))}ge;
            if (length($e) <= 900) {
                push @encoded, $e;
                next;
            }
        }
        push @encoded, rfc2047_words($text);
    }
    return @encoded;
}

sub word_encodable {
    my ($text) = @_;
    return 0 if $text =~ /[^\x20-\x7E\xA0-\xFF]/;
    return 0 if $text =~ /[=?]/;
    return 0 if $text =~ /\A | \z/;
    # Blanks between two encoded words do not count when a reader decodes.
    return 0 if $text =~ /[^ \t\n!=<\x3E-\x7E][ \t]+[^ \t\n!=<\x3E-\x7E]/;
    return 1;
}

# Standard encoded words of at most 75 characters, folded one to a line.
sub rfc2047_words {
    my ($text) = @_;
    my $charset = charset_of($text);
    my $head = '=?' . $charset . '?Q?';
    my $room = 75 - length($head) - 2;
    my @words;
    my $word = '';
    foreach my $c (split //, $text) {
        my $q = $c eq ' ' ? '_'
            : $c =~ /[A-Za-z0-9!*+\-\/]/ ? $c
            : sprintf('=%02X', ord($c));
        if (length($word) + length($q) > $room) {
            push @words, $head . $word . '?=';
            $word = '';
        }
        $word .= $q;
    }
    push @words, $head . $word . '?=' if length $word || !@words;
    return join("\n ", @words);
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
