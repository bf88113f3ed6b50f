package ZintelForm;
1;

# The fields of a CGI request: the query string of a GET or the body of a
# POST, URL-decoded into name and value pairs.

use strict;
use warnings;

# Name under which the raw request text is kept.
my $RAW_KEY = '500x861y083z789o457';

# A job request is a few dozen bytes; a longer body is not read at all.
my $MAX_BODY = 65536;

sub new {
    my ($class) = @_;
    my $self = bless {}, $class;
    my $method = defined $ENV{'REQUEST_METHOD'} ? $ENV{'REQUEST_METHOD'} : '';
    my $raw = '';
    if ($method eq 'GET') {
        $raw = defined $ENV{'QUERY_STRING'} ? $ENV{'QUERY_STRING'} : '';
    } elsif ($method eq 'POST') {
        $raw = read_body();
    }
    $self->{$RAW_KEY} = $raw;
    my $text = $raw;
    $text =~ tr/+/ /;
    my @pieces = split /[&=]/, $text;
    foreach my $piece (@pieces) {
        $piece =~ s/%([0-9A-Fa-f]{2})/chr(hex($1))/ge;
    }
    for (my $i = 0; $i + 1 < @pieces; $i += 2) {
        my ($name, $value) = ($pieces[$i], $pieces[$i + 1]);
        my $old = $self->{$name};
        if (defined $old && $old ne '' && $old ne '0') {
            $self->{$name} = $old . "\n" . $value;
        } else {
            $self->{$name} = $value;
        }
    }
    return $self;
}

# CONTENT_LENGTH bytes of standard input, or an empty text when the length
# is missing, not a number or above the limit.
sub read_body {
    my $length = $ENV{'CONTENT_LENGTH'};
    return '' unless defined $length && $length =~ /\A[0-9]+\z/;
    return '' if $length == 0 || $length > $MAX_BODY;
    binmode STDIN;
    my $body = '';
    while (length($body) < $length) {
        my $got = read(STDIN, $body, $length - length($body), length($body));
        last unless $got;
    }
    return $body;
}

sub get_value {
    my ($self, $name) = @_;
    return undef unless defined $name;
    return $self->{$name};
}

sub set_value {
    my ($self, $name, $value) = @_;
    $self->{$name} = $value if defined $name;
}

sub get_buffer {
    my ($self) = @_;
    return $self->{$RAW_KEY};
}

sub get_form {
    my ($self) = @_;
    return { %$self };
}

# Writes the fields into <folder>formobject<seconds>.obj: 1, or 0 when the
# file cannot be created.
sub write_form {
    my ($self, $folder) = @_;
    $folder = '' unless defined $folder;
    my $file = $folder . 'formobject' . time . '.obj';
    my $fh;
    open($fh, '>', $file) or return 0;
    binmode $fh;
    print {$fh} "This is an automatically generated file.\n";
    print {$fh} "It will be read and overwritten.\n";
    print {$fh} "Do Not Edit!\n";
    print {$fh} join('', map { "\x03" . $_ } 'AOrig', 'OrigName:Zintel Form Object',
        'OrigVer=0100', 'OrigID=ZorbForm.0100') . "\n";
    print {$fh} "\n[]\nv=0100\n";
    foreach my $name (keys %$self) {
        my $value = defined $self->{$name} ? $self->{$name} : '';
        print {$fh} $name . '=' . $value . "\n";
    }
    close $fh;
    return 1;
}
