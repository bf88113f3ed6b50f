# The server modules' address rule against the table the program's own rule
# is tested with: the same verdict for every row.
use strict;
use warnings;
use FindBin;
use lib "$FindBin::Bin/lib";
use Test::More;
use JobFixture;
use lib $JobFixture::MODULE_DIR;
use ZintelBasic;

my $table = "$FindBin::Bin/../data/address_rule_cases.tsv";
open(my $fh, '<:raw', $table) or die "$table: $!";
my %escape = (t => "\t", r => "\r", n => "\n", '\\' => '\\');
my $rows = 0;
while (my $line = <$fh>) {
    chomp $line;
    next if $line =~ /\A#/ || $line eq '';
    my ($verdict, $address, $about) = split /\t/, $line, -1;
    die "bad row: $line" unless defined $about && $verdict =~ /\A(?:ok|bad)\z/;
    $address =~ s/\\([trn\\])/$escape{$1}/g;
    is(ZintelBasic->check_emailaddr($address), $verdict eq 'ok' ? 1 : 0, "$about: $verdict");
    ++$rows;
}
ok($rows > 0, 'the table was read');
is(ZintelBasic->check_emailaddr(undef), 0, 'undef');

done_testing;
