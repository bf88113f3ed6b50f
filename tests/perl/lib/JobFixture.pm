package JobFixture;

# A send job folder as the web server holds it: the nine modules from the
# source tree, the start script, the job settings file, the batch files, the
# page and a capture mailer that stores every message it is given.
# Files are written with CR LF like the program writes them, or with LF like
# an FTP server that converts text uploads stores them.

use strict;
use warnings;
use Cwd qw(abs_path);
use File::Basename qw(dirname);
use File::Temp qw(tempdir);
use File::Copy qw(copy);
use IPC::Open3 qw(open3);
use Symbol qw(gensym);

our $ROOT = abs_path(dirname(__FILE__) . '/../../..');
our $MODULE_DIR = "$ROOT/src/logic/serverscripts/perl";

sub module_names {
    return qw(ZintelBasic.pm ZintelCookie.pm ZintelFile.pm ZintelForm.pm ZintelHtml.pm
        ZintelLock.pm ZintelRecycleBin.pm ZinMail.pm VexSend.pm);
}

sub slurp {
    my ($path) = @_;
    open(my $fh, '<', $path) or die "cannot read $path: $!";
    binmode $fh;
    local $/;
    my $text = <$fh>;
    close $fh;
    return $text;
}

sub spew {
    my ($path, $text, $mode) = @_;
    open(my $fh, '>', $path) or die "cannot write $path: $!";
    binmode $fh;
    print {$fh} $text;
    close $fh;
    chmod($mode, $path) if defined $mode;
}

# Joins lines with the job's line end; every line ends with one.
sub lines {
    my ($eol, @lines) = @_;
    return join('', map { $_ . $eol } @lines);
}

my @HEAD = ('This is an automatically generated file.', 'It will be read and overwritten.', 'Do Not Edit!');

sub batch_name { return sprintf('%06d.pack', $_[0]); }

sub batch_text {
    my ($eol, @addresses) = @_;
    my $k = 0;
    return lines($eol, @HEAD, '[]', 'v=0100', 'recipients_count=' . scalar(@addresses),
        (map { ++$k . '=' . $_ } @addresses), 'completed=0');
}

sub packindex_lines {
    my ($count, $prefix) = @_;
    return ('patch_count=' . $count, map { $_ . '=' . $prefix . batch_name($_) } 1 .. $count);
}

# The job settings file as the program writes it: 19 lines, the pack index
# and one empty line.
sub ini_text {
    my (%o) = @_;
    $o{page} = 'index.html' unless defined $o{page};
    $o{prefix} = '' unless defined $o{prefix};
    return lines($o{eol}, @HEAD, '', '[newsletter]', 'v=0100', 'send_id=' . $o{code},
        'sleep=15', 'send_mode=2', 'send_max=' . $o{send_max}, 'send_fail=0', 'send_succe=0',
        'news_sender=' . $o{sender}, 'news_letter_mdl=' . $o{page}, 'news_server=' . $o{mailer},
        'news_subject=' . $o{subject}, 'news_report_mode=0', 'news_report=' . $o{sender},
        'completed=0', $o{entries} ? @{ $o{entries} } : packindex_lines($o{batches}, $o{prefix}), '');
}

# The start script: interpreter line, the line that makes the script find
# its modules in its own folder, and the job object. With $ini '' it names
# no settings file: the request's code finds its job (the program's form).
sub script_text {
    my ($eol, $interpreter, $ini) = @_;
    $ini = 'vexsend.ini' unless defined $ini;
    my $object = length $ini ? "VexSend->new('$ini')" : 'VexSend->new()';
    return lines($eol, $interpreter, '', 'use FindBin; use lib $FindBin::Bin;', 'use VexSend;', '',
        "my \$object = $object;", '', 'undef $object;', '');
}

sub capture_mailer_text {
    my ($capture) = @_;
    return <<"SH";
#!/bin/sh
# Stores the message of each call in its own file, the arguments beside it.
d='$capture'
n=\$\$
set -C
while ! : 2>/dev/null > "\$d/msg.\$n"; do n="\$n.x"; done
printf '%s\\n' "\$*" > "\$d/args.\$n"
exec cat >> "\$d/msg.\$n"
SH
}

# Options: addresses (list), pack (batch size, default 30), send_max
# (default pack), eol ("\r\n" or "\n", default "\r\n"), code, subject,
# sender, page, interpreter, mailer (path; default the capture mailer),
# skip (module names left out), dir, name (the job's own name: its files
# are then <name>.ini, <name>.html and <name>-NNNNNN.pack, as the program
# names them; without it the old fixed names), entries (the batch entry
# lines of the settings file in place of the job's own), shared (the start
# script names no settings file, as the program writes it: several jobs
# can share the folder).
sub new_job {
    my (%o) = @_;
    my $dir = $o{dir} || tempdir('qpjob-XXXXXX', TMPDIR => 1, CLEANUP => 1);
    my $eol = exists $o{eol} ? $o{eol} : "\r\n";
    my @addresses = @{ $o{addresses} || [] };
    my $pack = $o{pack} || 30;
    my $capture = "$dir.capture";
    mkdir $capture;
    my $mailer = $o{mailer};
    if (!defined $mailer) {
        $mailer = "$capture.mailer.sh";
        spew($mailer, capture_mailer_text($capture), 0755);
    }
    my %skip = map { $_ => 1 } @{ $o{skip} || [] };
    foreach my $name (module_names()) {
        next if $skip{$name};
        my $text = slurp("$MODULE_DIR/$name");
        $text =~ s/\r\n/\n/g if $eol eq "\n";
        spew("$dir/$name", $text);
    }
    my $prefix = defined $o{name} ? "$o{name}-" : '';
    my $ini = defined $o{name} ? "$o{name}.ini" : 'vexsend.ini';
    my $pagename = defined $o{name} ? "$o{name}.html" : 'index.html';
    my $batches = 0;
    while (my @chunk = splice(@addresses, 0, $pack)) {
        $batches++;
        spew("$dir/" . $prefix . batch_name($batches), batch_text($eol, @chunk));
    }
    my $code = defined $o{code} ? $o{code} : '48213950176633092817';
    my %job = (
        dir => $dir, capture => $capture, eol => $eol, code => $code, batches => $batches,
        mailer => $mailer, ini => $ini, prefix => $prefix, pagename => $pagename,
    );
    spew("$dir/$ini", ini_text(entries => $o{entries}, prefix => $prefix, page => $pagename,
        eol => $eol, code => $code, send_max => defined $o{send_max} ? $o{send_max} : $pack,
        sender => defined $o{sender} ? $o{sender} : 'news@example.org', mailer => $mailer,
        subject => defined $o{subject} ? $o{subject} : 'Spring letter', batches => $batches));
    my $page = defined $o{page} ? $o{page}
        : lines($eol, '<HTML><BODY>', '<P>Hello readers</P>', '</BODY></HTML>');
    spew("$dir/$pagename", $page) unless $o{no_page};
    # With CR LF kept, the kernel would look for an interpreter named with a
    # trailing CR; an argument after the path takes the CR instead.
    my $interpreter = $o{interpreter} || ($eol eq "\n" ? "#!$^X" : "#!$^X --");
    spew("$dir/vexsend.pl", script_text($eol, $interpreter, $o{shared} ? '' : $ini), 0755);
    return \%job;
}

# Runs the start script the way a CGI server does: executed by its own first
# line, in its folder, with the request in the environment and on stdin.
# Returns the reply.
sub request {
    my ($job, %o) = @_;
    my $method = exists $o{method} ? $o{method} : 'POST';
    my $body = exists $o{body} ? $o{body} : 'v=0100&send_ID=' . $job->{code};
    local $ENV{REQUEST_METHOD} = $method;
    local $ENV{CONTENT_LENGTH} = exists $o{length} ? $o{length} : length($body);
    local $ENV{QUERY_STRING} = exists $o{query} ? $o{query} : '';
    local $ENV{PERL5LIB};
    delete $ENV{PERL5LIB};
    my $old = Cwd::getcwd();
    chdir $job->{dir} or die;
    my $err = gensym;
    my $pid = open3(my $in, my $out, $err, $o{script} || './vexsend.pl');
    chdir $old;
    binmode $in;
    binmode $out;
    local $SIG{PIPE} = "IGNORE";
    print {$in} $body;
    close $in;
    local $/;
    my $reply = <$out>;
    my $errors = <$err>;
    waitpid($pid, 0);
    $job->{last_errors} = $errors;
    $job->{last_exit} = $?;
    return defined $reply ? $reply : '';
}

sub reply_lines {
    my ($reply) = @_;
    return split /\r\n/, $reply;
}

sub status_word {
    my @lines = reply_lines($_[0]);
    return @lines ? $lines[-1] : '';
}

# The captured messages: list of { raw, args, to }.
sub messages {
    my ($job) = @_;
    opendir(my $dh, $job->{capture}) or die;
    my @files = sort grep { /^msg\./ } readdir($dh);
    closedir $dh;
    my @messages;
    foreach my $f (@files) {
        (my $a = $f) =~ s/^msg/args/;
        my $raw = slurp("$job->{capture}/$f");
        my ($to) = $raw =~ /^To: (.*)$/m;
        my $args = -e "$job->{capture}/$a" ? slurp("$job->{capture}/$a") : '';
        push @messages, { raw => $raw, args => $args, to => $to };
    }
    return @messages;
}

# key => value of a job file as the server left it (any line end).
sub entries {
    my ($path) = @_;
    my $text = slurp($path);
    my (undef, $body) = split /^[^\n]*\[[^\n]*\n/m, $text, 2;
    my %e;
    foreach my $line (split /\r?\n/, defined $body ? $body : '') {
        next unless $line =~ /^([^=]*)=(.*)$/;
        $e{$1} = $2;
    }
    return \%e;
}

sub addresses {
    my ($n, $domain) = @_;
    $domain ||= 'example.org';
    return map { sprintf('reader%03d@%s', $_, $domain) } 1 .. $n;
}

1;
