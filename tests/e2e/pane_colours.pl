# Reads `tmux capture-pane -p -e` output and prints, for each row, the
# foreground letter of every cell: g light grey (37), W bright white (97),
# Y yellow (93), G light green (92), d the default, ? anything else; and
# after a tab, the backgrounds: k black (40), d default, ? other. tmux only
# writes colour changes, and they carry over from row to row.
use strict;
use warnings;
binmode STDIN, ':encoding(UTF-8)';
binmode STDOUT, ':encoding(UTF-8)';
my %fgLetter = (37 => 'g', 97 => 'W', 93 => 'Y', 92 => 'G', 39 => 'd');
my %bgLetter = (40 => 'k', 49 => 'd');
my ($fg, $bg) = (39, 49);
while (my $line = <STDIN>) {
  chomp $line;
  my ($fgs, $bgs) = ('', '');
  while (length $line) {
    if ($line =~ s/^\e\[([0-9;]*)m//) {
      for my $p (split /;/, ($1 eq '' ? '0' : $1)) {
        if ($p == 0) { ($fg, $bg) = (39, 49) }
        elsif (($p >= 30 && $p <= 39) || ($p >= 90 && $p <= 97)) { $fg = $p }
        elsif (($p >= 40 && $p <= 49) || ($p >= 100 && $p <= 107)) { $bg = $p }
      }
    } elsif ($line =~ s/^\e\[[0-9;?]*[A-Za-z]//) {
    } else {
      $line =~ s/^.//s;
      $fgs .= $fgLetter{$fg} // '?';
      $bgs .= $bgLetter{$bg} // '?';
    }
  }
  print "$fgs\t$bgs\n";
}
