package ZintelRecycleBin;
1;

# Removal of expired files: at most every two days, every entry of a folder
# whose name matches a pattern and whose age in days is above a limit is
# deleted. The time of the last run is kept in "recycle.bin".

use strict;
use warnings;
use Fcntl qw(:flock);

sub new {
    my ($class, $pattern, $path, $expired) = @_;
    my $self = bless {
        pattern  => $pattern,
        path     => $path,
        expired  => $expired,
        binfile  => 'recycle.bin',
        lockfile => 'recycle.lock',
        lock     => '',
        os       => is_windows_like() ? '3' : '',
    }, $class;
    $self->recycle unless $self->{os} eq '3';
    return $self;
}

sub os_name {
    my $name = $^O;
    if (!defined $name || $name eq '') {
        require Config;
        no warnings 'once';
        $name = $Config::Config{'osname'};
    }
    return defined $name ? $name : '';
}

sub is_windows_like {
    my $name = os_name();
    return 0 if $name =~ /darwin|cygwin/i;
    return $name =~ /win/i ? 1 : 0;
}

sub recycle {
    my ($self) = @_;
    my $bin = $self->{binfile};
    my $age = 0;
    if (-e $bin) {
        $age = -M $bin;
    } elsif (open(my $fh, '>', $bin)) {
        close $fh;
    }
    $self->lockit;
    if ($age > 2) {
        if (open(my $fh, '>', $bin)) {
            print $fh time . "\n";
            close $fh;
        }
        $self->recycle_objects;
    }
    $self->unlock;
}

sub recycle_objects {
    my ($self) = @_;
    my $pattern = $self->{pattern};
    my $dir = $self->{path};
    return unless defined $pattern && defined $dir;
    my $limit = defined $self->{expired} ? $self->{expired} : 0;
    opendir(my $dh, $dir) or return;
    my @entries = readdir($dh);
    closedir $dh;
    foreach my $entry (@entries) {
        next if $entry eq '.' || $entry eq '..';
        next unless $entry =~ /$pattern/i;
        my $full = $dir . '/' . $entry;
        # Files and links only; a link is removed, never what it points at.
        next if -d $full && !-l $full;
        my $age = -l $full ? (time - (lstat $full)[9]) / 86400 : -M $full;
        unlink $full if defined $age && $age > $limit;
    }
}

sub lockit {
    my ($self) = @_;
    return if $self->{os} eq '3';
    my $fh;
    my $file = $self->{lockfile};
    my $opened = -e $file ? open($fh, '<', $file) : open($fh, '>', $file);
    return unless $opened;
    $self->{lock} = $fh;
    flock($fh, LOCK_EX);
}

sub unlock {
    my ($self) = @_;
    return if $self->{os} eq '3';
    close($self->{lock}) if ref $self->{lock};
    $self->{lock} = '';
}
