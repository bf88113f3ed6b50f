package ZintelLock;
1;

# An exclusive advisory lock on a lock file, held from new() to unlock().
# A second process waits in lockit() until the first closes the file.
# A lock that cannot be taken is reported by taken(), never passed over.

use strict;
use warnings;
use Fcntl qw(:flock);
use File::Spec;

sub new {
    my ($class, $lockfile) = @_;
    my $self = bless {
        lockfile => $lockfile,
        lock     => '',
        locking  => locking_for(os_name()),
    }, $class;
    $self->lockit;
    return $self;
}

# The system name the interpreter reports, else the one it was built for.
sub os_name {
    my $name = $^O;
    if (!defined $name || $name eq '') {
        require Config;
        no warnings 'once';
        $name = $Config::Config{'osname'};
    }
    return defined $name ? $name : '';
}

# 1 when the system supports flock on the job folder, else 0.
sub locking_for {
    my ($name) = @_;
    $name = '' unless defined $name;
    return 1 if $name =~ /darwin|cygwin/i;
    return 0 if $name =~ /win/i;
    return 0 if $name =~ /vms/i;
    return 1 if $name =~ /bsdos/i;
    return 0 if $name =~ /dos/i;
    return 0 if $name =~ /\Amacos\z/i;
    return 0 if $name =~ /os2/i;
    return 1;
}

# Takes the lock: 1 when it is held (or this system does not lock), 0 when
# the lock file cannot be opened or locked. The caller must not go on
# without it.
sub lockit {
    my ($self) = @_;
    return 1 unless $self->{locking};
    my $fh;
    my $file = $self->{lockfile};
    my $opened = -e $file ? open($fh, '<', $file) : open($fh, '>', $file);
    return $self->failed unless $opened;
    if (!flock($fh, LOCK_EX)) {
        my $failed = $self->failed;
        close $fh;
        return $failed;
    }
    $self->{lock} = $fh;
    return 1;
}

# Why the lock was not taken: the lock file's full path and the system's
# reason; empty when it was.
sub error {
    my ($self) = @_;
    return defined $self->{error} ? $self->{error} : '';
}

sub failed {
    my ($self) = @_;
    $self->{error} = File::Spec->rel2abs($self->{lockfile}) . ': ' . $!;
    return 0;
}

# 1 when the request may go on: the lock is held, or this system does not
# lock.
sub taken {
    my ($self) = @_;
    return 1 unless $self->{locking};
    return ref $self->{lock} ? 1 : 0;
}

sub unlock {
    my ($self) = @_;
    return unless $self->{locking};
    if (ref $self->{lock}) {
        close($self->{lock});
    }
    $self->{lock} = '';
}
