package ZintelFile;
1;

# A job file of key=value lines: the lines before the first line that holds
# "[" are the pretext, that line is the header, every later line one entry.
# A rewrite keeps pretext and header as read and writes the entries sorted
# by character code.
#
# The file may have LF or CR LF line ends (an FTP upload in text mode may or
# may not convert them): a CR before the LF is not part of a value, and a
# rewrite ends its entry lines like the header line.

use strict;
use warnings;
use File::Spec;

sub new {
    my ($class, $path) = @_;
    my $filename = defined $path ? $path : '';
    my $pretext  = '';
    my $header   = '';
    my $self = bless {
        filename => \$filename,
        pretext  => \$pretext,
        header   => \$header,
        table    => {},
        status   => 0,
        eol      => "\n",
    }, $class;
    $self->read_file if length $filename;
    return $self;
}

sub read_file {
    my ($self) = @_;
    my $fh;
    open($fh, '<', ${ $self->{filename} }) or return;
    binmode $fh;
    my $table = $self->{table};
    while (my $line = <$fh>) {
        if (!$self->{status}) {
            if (index($line, '[') >= 0) {
                ${ $self->{header} } = $line;
                $self->{status} = 1;
                $self->{eol} = "\r\n" if $line =~ /\r\n\z/;
            } else {
                ${ $self->{pretext} } .= $line;
            }
            next;
        }
        # A line ends at CR LF or LF; a lone CR belongs to the value.
        $line =~ s/\r?\n\z//;
        my $eq = index($line, '=');
        # A line without "=" (an empty line) carries no entry.
        next if $eq < 0;
        my $key   = substr($line, 0, $eq);
        my $value = substr($line, $eq + 1);
        my $old = $table->{$key};
        if (defined $old && $old ne '' && $old ne '0') {
            $table->{$key} = $old . "\n" . $value;
        } else {
            $table->{$key} = $value;
        }
    }
    close $fh;
}

sub status       { return $_[0]->{status}; }
sub get_filename { return ${ $_[0]->{filename} }; }
sub get_pretext  { return ${ $_[0]->{pretext} }; }
sub get_header   { return ${ $_[0]->{header} }; }

sub set_filename { my ($self, $v) = @_; $self->{filename} = \$v; }
sub set_pretext  { my ($self, $v) = @_; $self->{pretext}  = \$v; }
sub set_header   { my ($self, $v) = @_; $self->{header}   = \$v; }

sub get_ivalue {
    my ($self, $name) = @_;
    return undef unless defined $name && ref $self->{$name} eq 'SCALAR';
    return ${ $self->{$name} };
}

sub set_ivalue {
    my ($self, $name, $value) = @_;
    return unless defined $name && ($name eq 'filename' || $name eq 'pretext' || $name eq 'header');
    $self->{$name} = \$value;
}

sub get_value {
    my ($self, $key) = @_;
    return undef unless defined $key;
    return $self->{table}->{$key};
}

sub get_tablevalue { return get_value(@_); }

sub set_value {
    my ($self, $key, $value) = @_;
    return unless defined $key;
    $self->{table}->{$key} = defined $value ? $value : '';
}

sub set_tablevalue { set_value(@_); }
sub add_value      { set_value(@_); }

sub remove_value {
    my ($self, $key) = @_;
    delete $self->{table}->{$key} if defined $key;
}

sub get_table {
    my ($self) = @_;
    return { %{ $self->{table} } };
}

sub set_tableref {
    my ($self, $table) = @_;
    $self->{table} = $table if ref $table eq 'HASH';
}

# Rewrites the file with the entries in character-code order: 1, or 0 when
# it cannot be written, in which case the file stays as it was.
sub print_object_alphabetical {
    my ($self) = @_;
    return $self->write_entries([ sort { $a cmp $b } keys %{ $self->{table} } ]);
}

sub write_object {
    my ($self) = @_;
    return $self->write_entries([ keys %{ $self->{table} } ]);
}

# The new text goes to a temporary file beside the old one, which is then
# renamed over it: a reader sees the old file or the new one, never a part.
sub write_entries {
    my ($self, $keys) = @_;
    my $file = ${ $self->{filename} };
    return 0 unless length $file;
    my $eol = $self->{eol};
    my $table = $self->{table};
    my @lines;
    foreach my $key (@$keys) {
        my $value = $table->{$key};
        $value = '' unless defined $value;
        # A value that holds line breaks (a repeated key) is written as one
        # line per part; reading them back joins them again with LF.
        push @lines, map { $key . '=' . $_ } ($value eq '' ? ('') : split(/\n/, $value, -1));
    }
    # A part that ends in CR keeps it only before a CR LF line end.
    $eol = "\r\n" if grep { /\r\z/ } @lines;
    my $text = ${ $self->{pretext} } . ${ $self->{header} }
        . join('', map { $_ . $eol } @lines);
    my $tmp = $file . '.tmp' . $$;
    my $fh;
    open($fh, '>', $tmp) or return $self->failed($tmp);
    binmode $fh;
    my $ok = print {$fh} $text;
    $ok = close($fh) && $ok;
    return $self->failed($tmp, 1) unless $ok;
    my @st = stat($file);
    chmod($st[2] & 07777, $tmp) if @st;
    return $self->failed($file, 1, $tmp) unless rename($tmp, $file);
    delete $self->{error};
    return 1;
}

# Why the last write failed: the file's full path and the system's reason;
# empty after a write that worked.
sub error {
    my ($self) = @_;
    return defined $self->{error} ? $self->{error} : '';
}

sub failed {
    my ($self, $path, $remove, $tmp) = @_;
    my $reason = "$!";
    unlink(defined $tmp ? $tmp : $path) if $remove;
    $self->{error} = File::Spec->rel2abs($path) . ': ' . $reason;
    return 0;
}

sub open_to_add {
    my ($self) = @_;
    my $fh;
    open($fh, '>>', ${ $self->{filename} }) or return 0;
    return $fh;
}

sub add_subheader {
    my ($self, $fh, $name) = @_;
    print {$fh} "\n[" . $name . "]\n";
}

sub add_value2 {
    my ($self, $fh, $key, $value) = @_;
    print {$fh} $key . '=' . $value . "\n";
}

sub close_object {
    my ($self, $fh) = @_;
    close $fh;
}

# A copy of this object named "copyof" followed by the file's own name, in
# the same folder; it is not written until the caller rewrites it.
sub copy {
    my ($self) = @_;
    my $file = ${ $self->{filename} };
    my $slash = rindex($file, '/');
    my $name = substr($file, 0, $slash + 1) . 'copyof' . substr($file, $slash + 1);
    my $copy = ZintelFile->new('');
    $copy->set_filename($name);
    $copy->set_pretext(${ $self->{pretext} });
    $copy->set_header(${ $self->{header} });
    $copy->{table}  = { %{ $self->{table} } };
    $copy->{status} = $self->{status};
    $copy->{eol}    = $self->{eol};
    return $copy;
}
