package ZintelBasic;
1;

# Validators, date and time texts and random strings for the server scripts.
# Every operation is called on the package name and ignores that first
# argument: ZintelBasic->check_emailaddr($address).

use strict;
use warnings;

# The alphabet of generate_PWD: a-z, 0-9, A-Z (positions 1 to 62).
sub pwd_alphabet {
    return ('a' .. 'z', '0' .. '9', 'A' .. 'Z');
}

# The top-level domains that check_TLD accepts.
sub tld_list {
    return qw(aero biz com coop info museum name net org pro gov edu mil int
        af al dz as ad ao ai aq ag ar am aw au at az bs bh bd bb by be bz bj
        bm bt bo ba bw bv br io bn bg bf bi kh cm ca cv ky cf td cl cn cx cc
        co km cg cd ck cr ci hr cu cy cz dk dj dm do tp ec eg sv gq er ee et
        fk fo fj fi fr gf pf tf ga gm ge de gh gi gr gl gd gp gu gt gn gw gy
        ht hm va hn hk hu is in id ir iq ie il it jm jp jo kz ke ki kp kr kw
        kg la lv lb ls lr ly li lt lu mo mk mg mw my mv ml mt mh mq mr mu yt
        mx fm md mc mn ms ma mz mm na nr np nl an nc nz ni ne ng nu nf mp no
        om pk pw ps pa pg py pe ph qa re ro ru rw sh kn lc pm vc ws sm st sa
        sn sc sl sg sk si sb so za gs es lk sd sr sj sz se ch sy tw tj tz th
        tg tk to tt tn tr tm tc tv ug ua ae gb us um uy uz vu ve vn vg vi wf
        eh ye yu zm zw);
}

# 1 when the address may be handed to the mailer, else 0. The program's one
# address rule: ASCII only; the local part a dot-atom of RFC 5322 atext, no
# leading, trailing or doubled dot; a domain of at least two labels of
# letters, digits and inner hyphens, each at most 63 characters, the last of
# two or more letters or an "xn--" label; at most 254 characters in all.
# Nothing else (no blank, quote, bracket or line break) reaches a mail
# header or the mailer.
sub check_emailaddr {
    my (undef, $addr) = @_;
    return 0 unless defined $addr && length($addr) && length($addr) <= 254;
    my $atext = qr{[A-Za-z0-9!#\$%&'*+\-/=?^_`{|}~]};
    my $label = qr{[A-Za-z0-9](?:[A-Za-z0-9\-]{0,61}[A-Za-z0-9])?};
    return 0 unless $addr =~ /\A$atext+(?:\.$atext+)*\@((?:$label\.)+)($label)\z/;
    my $last = $2;
    return 0 unless $last =~ /\A(?:[A-Za-z]{2,}|[Xx][Nn]--.*)\z/s;
    return 1;
}

sub check_email {
    my ($class, $addr, $mode) = @_;
    return 0 unless check_emailaddr($class, $addr);
    if (defined $mode && $mode eq '1') {
        return check_TLD($class, $addr);
    }
    return 1;
}

sub check_num {
    my (undef, $text) = @_;
    $text = '' unless defined $text;
    return $text =~ /\A[0-9]*\z/ ? 1 : 0;
}

sub check_uschar {
    my (undef, $text) = @_;
    $text = '' unless defined $text;
    return $text =~ /\A[A-Za-z0-9\-_]*\z/ ? 1 : 0;
}

sub check_URL {
    my (undef, $text) = @_;
    return 0 unless defined $text && length $text;
    return $text =~ m{http://.}s ? 1 : 0;
}

sub check_file_URL {
    my (undef, $text) = @_;
    return 0 unless defined $text && length $text;
    return 0 unless $text =~ m{http://[^/]+(/.+)\z}s;
    my $after_host = $1;
    return index($after_host, '.') >= 0 ? 1 : 0;
}

sub check_postnr {
    my (undef, $text) = @_;
    return 0 unless defined $text && $text =~ /\A[0-9 ]+\z/;
    return $text =~ /[0-9] ?[0-9]/ ? 1 : 0;
}

sub check_phonr {
    my (undef, $text) = @_;
    return 0 unless defined $text;
    my $digits = () = $text =~ /[0-9]/g;
    return 0 if $digits < 3;
    return 0 unless $text =~ /\A\+?[0-9 \-()]*\z/;
    my $open  = () = $text =~ /\(/g;
    my $close = () = $text =~ /\)/g;
    return 0 if $open > 1 || $close > 1 || $open != $close;
    return 0 if $open == 1 && $text !~ /\([0-9]+\)/;
    foreach my $bad ('((', '))', '--', '++', '+(', '- ', ' -', '+ ') {
        return 0 if index($text, $bad) >= 0;
    }
    return 0 if $text =~ /-[0-9]* ?[0-9]*-/;
    return 1;
}

sub check_validyear {
    my (undef, $text) = @_;
    return 0 unless defined $text && $text =~ /\A[0-9]+\z/;
    my $year = (localtime(time))[5] + 1900;
    return $text >= $year ? 1 : 0;
}

sub check_validmonth {
    my (undef, $text) = @_;
    return 0 unless defined $text && $text =~ /\A[0-9]+\z/;
    return ($text >= 1 && $text <= 12) ? 1 : 0;
}

# Swedish personal identity number: YYMMDD-NNNC or ten digits; the last
# digit is the check digit of the first nine (weights 2, 1, 2, ...).
sub check_ponr {
    my (undef, $text) = @_;
    return 0 unless defined $text && $text =~ /\A([0-9]{6})-?([0-9]{4})\z/;
    my @d = split //, $1 . $2;
    my $sum = 0;
    for my $k (0 .. 8) {
        my $p = $d[$k] * ($k % 2 == 0 ? 2 : 1);
        $sum += $p > 9 ? $p - 9 : $p;
    }
    my $check = (10 - $sum % 10) % 10;
    return $check == $d[9] ? 1 : 0;
}

sub modify_ponr {
    my (undef, $text) = @_;
    return $text unless defined $text && $text =~ /\A[0-9]{6}-[0-9]{4}\z/;
    return substr($text, 0, 6) . substr($text, 7, 4);
}

sub get_date_lang {
    my (undef, $time, @names) = @_;
    my @months = @names[0 .. 11];
    my @days   = @names[12 .. 18];
    my @t = localtime(defined $time ? $time : time);
    my $day   = defined $days[$t[6]]   ? $days[$t[6]]   : '';
    my $month = defined $months[$t[4]] ? $months[$t[4]] : '';
    return $day . ', ' . $t[3] . ' ' . $month . ', ' . ($t[5] + 1900);
}

sub get_time_lang {
    my (undef, $time) = @_;
    my @t = localtime(defined $time ? $time : time);
    return sprintf('%02d:%02d', $t[2], $t[1]);
}

sub get_date {
    my (undef, $time) = @_;
    my @t = localtime($time ? $time : time);
    return sprintf('%04d-%02d-%02d', $t[5] + 1900, $t[4] + 1, $t[3]);
}

sub get_longtime {
    my @t = localtime(time);
    return sprintf('%02d%02d%02d', $t[2], $t[1], $t[0]);
}

sub get_timehhmmss {
    my (undef, $time) = @_;
    my @t = localtime($time ? $time : time);
    return sprintf('%02d:%02d:%02d', $t[2], $t[1], $t[0]);
}

sub get_timehhmmss_m {
    my (undef, $time) = @_;
    my @t = localtime($time ? $time : time);
    return sprintf('%02d-%02d-%02d', $t[2], $t[1], $t[0]);
}

# The day and month name lists of this text were never filled, so the names
# come out empty.
sub get_lang_date {
    my @t = localtime(time);
    my (@days, @months);
    my $day   = defined $days[$t[6]]   ? $days[$t[6]]   : '';
    my $month = defined $months[$t[4]] ? $months[$t[4]] : '';
    return $day . ', ' . $month . ' ' . $t[3] . ', ' . ($t[5] + 1900)
        . ' klockan ' . sprintf('%02d:%02d:%02d', $t[2], $t[1], $t[0]);
}

# A random string of letters and digits; a length below 6 gives 8 characters.
sub generate_PWD {
    my (undef, $length) = @_;
    $length = 8 unless defined $length && $length =~ /\A[0-9]+\z/ && $length >= 6;
    srand();
    my @alphabet = pwd_alphabet();
    my $pwd = '';
    for (1 .. $length) {
        $pwd = $alphabet[int(rand(62))] . $pwd;
    }
    return $pwd;
}

sub generate_random_ID {
    my ($class) = @_;
    return generate_PWD($class, 8) . time;
}

sub check_TLD {
    my (undef, $addr) = @_;
    return 0 unless defined $addr;
    my $pos = rindex($addr, '.');
    my $tld = lc($pos >= 0 ? substr($addr, $pos + 1) : $addr);
    foreach my $known (tld_list()) {
        return 1 if $tld eq $known;
    }
    return 0;
}
