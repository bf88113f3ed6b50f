package ZintelCookie;
1;

# A cookie value: the object is the cookie text itself (a blessed scalar).

use strict;
use warnings;

sub new {
    my ($class, $name, $value, $days) = @_;
    $name  = '' unless defined $name;
    $value = '' unless defined $value;
    my $text = $name . '=' . encode_cookie($class, $value) . ';';
    if (!defined $days || $days ne '0') {
        $text .= ' ' . expires_date($class, $days) . ';';
    }
    $text .= ' path=/';
    return bless \$text, $class;
}

sub get_value {
    my ($self) = @_;
    return $$self;
}

sub expires_date {
    my (undef, $days) = @_;
    $days = 0 unless defined $days && $days =~ /\A-?[0-9]+\z/;
    my @wday = qw(Sun Mon Tue Wed Thu Fri Sat);
    my @mon  = qw(Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec);
    my @t = gmtime(time + $days * 86400);
    my $year = substr(sprintf('%03d', $t[5]), 1, 2);
    return sprintf('expires=%s, %02d-%s-%02d %02d:%02d:%02d GMT',
        $wday[$t[6]], $t[3], $mon[$t[4]], $year, $t[2], $t[1], $t[0]);
}

sub encode_cookie {
    my (undef, $text) = @_;
    $text = '' unless defined $text;
    $text =~ s/([=; \n%])/sprintf('%%%02X', ord($1))/ge;
    return $text;
}
