package ZintelHtml;
1;

# Reply heads and small HTML writers. Every operation is called on the
# package name and ignores that first argument. Head lines end with CR LF
# and a head ends with an empty line.

use strict;
use warnings;
use ZintelCookie;

my $CRLF = "\r\n";
my $DOCTYPE = '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 3.2 Final//EN">';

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

# Windows-like systems want the status line from the script itself.
# darwin and cygwin hold "win" but run their web servers the Unix way.
sub is_windows_like {
    my $name = os_name();
    return 0 if $name =~ /darwin|cygwin/i;
    return $name =~ /win/i ? 1 : 0;
}

sub status_line {
    my ($text) = @_;
    print 'HTTP/1.1 ' . $text . $CRLF;
}

sub html_escape {
    my ($text) = @_;
    $text = '' unless defined $text;
    $text =~ s/&/&amp;/g;
    $text =~ s/</&lt;/g;
    $text =~ s/>/&gt;/g;
    $text =~ s/"/&quot;/g;
    return $text;
}

# The head of every reply of the send job.
sub document_ostext {
    status_line('200 OK') if is_windows_like();
    print 'Content-Type: text/plain' . $CRLF . $CRLF;
}

sub document_osheader {
    status_line('200 OK') if is_windows_like();
    print 'Pragma: no-cache' . $CRLF . 'Content-Type: text/html' . $CRLF . $CRLF;
}

sub document_osbinary {
    status_line('200 OK') if is_windows_like();
    print 'Content-Type: image/gif' . $CRLF . 'Pragma: no-cache' . $CRLF . $CRLF;
}

sub print_cookie_lines {
    my @cookies = @_;
    foreach my $cookie (@cookies) {
        last unless defined $cookie && length $cookie;
        print 'Set-Cookie: ' . $cookie . $CRLF;
    }
}

sub document_oscookie {
    my (undef, @cookies) = @_;
    status_line('200 OK') if is_windows_like();
    print_cookie_lines(@cookies);
    print 'Pragma: no-cache' . $CRLF . 'Content-type:text/html' . $CRLF . $CRLF;
}

sub document_osmulticookie {
    my (undef, @cookies) = @_;
    document_oscookie(undef, map { $_->get_value } @cookies);
}

sub document_osredirect {
    my (undef, $url) = @_;
    status_line('200 Moved Permanently') if is_windows_like();
    print 'Content-type:text/html' . $CRLF . 'Refresh: 0; URL=' . $url . $CRLF . $CRLF;
}

sub document_osredirect_multicookie {
    my (undef, $url, @cookies) = @_;
    status_line('200 Moved Permanently') if is_windows_like();
    print_cookie_lines(map { $_->get_value } @cookies);
    print 'Content-type:text/html' . $CRLF . 'Refresh: 0; URL=' . $url . $CRLF . $CRLF;
}

sub document_osmulticookieredirect {
    my (undef, $url, @cookies) = @_;
    document_osredirect_multicookie(undef, $url, @cookies);
}

sub os_flag {
    my ($os) = @_;
    return defined $os && $os eq '1';
}

sub document_html {
    my (undef, $os) = @_;
    status_line('200 OK') if os_flag($os);
    print 'Content-type:text/html' . $CRLF . $CRLF;
}

sub document_header {
    my (undef, $os) = @_;
    document_html(undef, $os);
}

sub document_text {
    my (undef, $os) = @_;
    status_line('200 OK') if os_flag($os);
    print 'Content-type:text/plain' . $CRLF . $CRLF;
}

# Reads the "os" value of a job settings file and prints a plain-text reply.
sub document_text_complete {
    my (undef, $settings, $body) = @_;
    require ZintelFile;
    my $file = ZintelFile->new($settings);
    document_text(undef, $file->get_value('os'));
    print defined $body ? $body : '';
}

sub document_cookie {
    my (undef, $os, @cookies) = @_;
    status_line('200 OK') if os_flag($os);
    print_cookie_lines(@cookies);
    print 'Content-type:text/html' . $CRLF . $CRLF;
}

sub document_cookie_redirect {
    my (undef, $os, $url, @cookies) = @_;
    status_line('200 OK') if os_flag($os);
    print_cookie_lines(@cookies);
    print 'Content-type:text/html' . $CRLF . 'Refresh: 0; URL=' . $url . $CRLF . $CRLF;
}

sub document_redirect {
    my (undef, $url, $os) = @_;
    status_line('200 Moved Permanently') if os_flag($os);
    print 'Content-type:text/html' . $CRLF . 'Refresh: 0; URL=' . $url . $CRLF . $CRLF;
}

sub document_redirect1 {
    my (undef, $url, $os) = @_;
    status_line('301 Moved Permanently') if os_flag($os);
    print 'Content-type:text/html' . $CRLF . 'Refresh: 0; URL=' . $url . $CRLF . $CRLF;
}

sub document_redirect2 {
    my (undef, $url, $os) = @_;
    document_redirect1(undef, $url, $os);
    print_empty_html();
}

sub document_redirect_time {
    my (undef, $url, $os, $seconds) = @_;
    $seconds = 0 unless defined $seconds;
    status_line('301 Moved Permanently') if os_flag($os);
    print 'Content-type:text/html' . $CRLF . 'Refresh: ' . $seconds . '; URL=' . $url . $CRLF . $CRLF;
}

sub document_location {
    my (undef, $url, $os) = @_;
    status_line('200 OK') if os_flag($os);
    print 'Location: ' . $url . $CRLF . $CRLF;
}

sub document_GIFimage {
    my (undef, $file, $os) = @_;
    status_line('200 OK') if os_flag($os);
    print 'Content-Type: image/gif' . $CRLF . 'Pragma: no-cache' . $CRLF . $CRLF;
    open(my $fh, '<', $file) or die 'Unable to open file: ' . $file . '!';
    binmode $fh;
    binmode STDOUT;
    local $/;
    my $bytes = <$fh>;
    close $fh;
    print defined $bytes ? $bytes : '';
}

sub print_empty_html {
    print $DOCTYPE . '<HTML><HEAD><TITLE></TITLE></HEAD><BODY></BODY></HTML>';
}

sub print_hidden {
    my (undef, $name, $value) = @_;
    return '<INPUT TYPE="hidden" NAME="' . html_escape($name)
        . '" VALUE="' . html_escape($value) . '">';
}

sub print_html_to_txt {
    my (undef, $file) = @_;
    open(my $fh, '<', $file) or die 'Unable to open file: ' . $!;
    while (my $line = <$fh>) {
        $line =~ s/<[^<>\n]*>//g;
        print $line;
    }
    close $fh;
}

sub html_head {
    my (undef, $title, $bgcolor, $text, $link, $background) = @_;
    my $body = '<BODY';
    $body .= ' bgcolor="' . html_escape($bgcolor) . '"' if defined $bgcolor && length $bgcolor;
    $body .= ' text="' . html_escape($text) . '"' if defined $text && length $text;
    $body .= ' link="' . html_escape($link) . '"' if defined $link && length $link;
    $body .= ' background="' . html_escape($background) . '"' if defined $background && length $background;
    $body .= '>';
    print $DOCTYPE . "\n" . '<HTML><HEAD><TITLE>' . html_escape($title) . '</TITLE></HEAD>' . "\n" . $body . "\n";
}

sub html_end {
    print '</BODY></HTML>' . "\n";
}

sub get_file_html {
    my (undef, $file) = @_;
    open(my $fh, '<', $file) or return '';
    local $/;
    my $text = <$fh>;
    close $fh;
    return defined $text ? $text : '';
}
