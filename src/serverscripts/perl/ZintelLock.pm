package ZintelLock;
1;

# An exclusive advisory lock on a lock file, held from new() to unlock().
# A second process waits in lockit() until the first closes the file.

use strict;
use warnings;
use Fcntl qw(:flock);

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

sub lockit {
    my ($self) = @_;
    return unless $self->{locking};
    my $fh;
    my $file = $self->{lockfile};
    my $opened = -e $file ? open($fh, '<', $file) : open($fh, '>', $file);
    return unless $opened;
    $self->{lock} = $fh;
    flock($fh, LOCK_EX);
}

sub unlock {
    my ($self) = @_;
    return unless $self->{locking};
    if (ref $self->{lock}) {
        close($self->{lock});
    }
    $self->{lock} = '';
}
