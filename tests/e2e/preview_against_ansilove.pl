# Compares a display screen preview, as a tmux pane shows it, with ansilove's
# rendering of the display file itself, cell by cell: the same glyph and the
# same foreground and background colour of the PC palette in each of the
# preview's 80-column rows.
#
#   perl preview_against_ansilove.pl DISPLAY.BBS PANE FIRST_ROW SCRATCH CP437.SFM
#
# PANE is `tmux capture-pane -p -e` output; the preview's rows start at row
# FIRST_ROW (from 1). ansilove renders with -t pcb -b 8 (cells of 8 x 16
# pixels); the glyph in a screen cell is found by matching its pixels with
# those of each byte drawn alone, and the palette by drawing each colour.
# Prints one line per differing cell and exits 1 when there is any.
use strict;
use warnings;

my ($display, $pane, $firstRow, $scratch, $sfm) = @ARGV;
my ($cellWidth, $cellHeight) = (8, 16);

sub slurp { my ($path) = @_; open(my $f, '<:raw', $path) or die "$path: $!"; local $/; return <$f> }

# Renders a .BBS text with ansilove; gives [width, height, pixel bytes].
sub render {
  my ($name, $bytes) = @_;
  my $bbs = "$scratch/$name.BBS";
  open(my $f, '>:raw', $bbs) or die; print $f $bytes; close $f;
  system('ansilove', '-q', '-t', 'pcb', '-b', '8', '-o', "$scratch/$name.png", $bbs) == 0 or die "ansilove $name";
  system("pngtopnm '$scratch/$name.png' > '$scratch/$name.ppm'") == 0 or die "pngtopnm $name";
  my $ppm = slurp("$scratch/$name.ppm");
  $ppm =~ s/^P6\s+(\d+)\s+(\d+)\s+255\s//s or die "not a PPM: $name";
  return [$1, $2, $ppm];
}
sub pixel {
  my ($image, $x, $y) = @_;
  return unpack('H6', substr($image->[2], ($y * $image->[0] + $x) * 3, 3));
}
sub cellPixels {
  my ($image, $column, $row) = @_;
  my @pixels;
  for my $y (0 .. $cellHeight - 1) {
    for my $x (0 .. $cellWidth - 1) {
      push @pixels, pixel($image, $column * $cellWidth + $x, $row * $cellHeight + $y);
    }
  }
  return @pixels;
}

# The palette as ansilove draws it: a full block in each foreground colour,
# a blank on each background colour.
my $palette = join('', map { sprintf('@X0%X', $_) . "\xDB" } 0 .. 15)
            . join('', map { sprintf('@X%X0 ', $_) } 0 .. 7);
my $paletteImage = render('palette', $palette);
my %backgroundOf;
for my $b (0 .. 7) { $backgroundOf{ pixel($paletteImage, (16 + $b) * $cellWidth + 4, 8) } = $b }
my %foregroundOf;
for my $c (0 .. 15) { $foregroundOf{ pixel($paletteImage, $c * $cellWidth + 4, 8) } = $c }

# Each byte the display file shows, drawn alone: its pixels that are on.
my $screen = slurp($display);
(my $shown = $screen) =~ s/\@X[0-9A-F]{2}//g;
$shown =~ s/[\r\n]//g;
my %seen;
my @bytes = grep { !$seen{$_}++ } split //, $shown;
my $sheetImage = render('sheet', '@X0F' . join('', @bytes));
my $white = sprintf('%s', (grep { $foregroundOf{$_} == 15 } keys %foregroundOf)[0]);
my %maskOf;
for my $i (0 .. $#bytes) {
  $maskOf{ $bytes[$i] } = join('', map { $_ eq $white ? 1 : 0 } cellPixels($sheetImage, $i, 0));
}

# The glyphs of code page 437 (console-data's table): byte -> code points.
my %glyphsOf;
open(my $map, '-|', 'gzip', '-dc', $sfm) or die;
while (<$map>) {
  next unless /^0x([0-9a-fA-F]{2})\s+(.*)$/;
  my $byte = chr(hex $1);
  push @{ $glyphsOf{$byte} }, map { chr(hex $_) } ($2 =~ /U\+([0-9a-fA-F]+)/g);
}
close $map;
$glyphsOf{"\0"} = [' '];

# The display file as ansilove draws it: for each cell, the bytes whose
# pixels it shows, and its colours.
my $screenImage = render('screen', $screen);
my $rows = $screenImage->[1] / $cellHeight;
my @drawn;
for my $row (0 .. $rows - 1) {
  for my $column (0 .. 79) {
    my @pixels = cellPixels($screenImage, $column, $row);
    my %colours = map { $_ => 1 } @pixels;
    my @candidates;
    my ($fore, $back);
    for my $byte (@bytes) {
      my @mask = split //, $maskOf{$byte};
      my (%on, %off);
      for my $i (0 .. $#pixels) { ($mask[$i] ? $on{$pixels[$i]} : $off{$pixels[$i]}) = 1 }
      next if keys %on > 1 || keys %off > 1;
      push @candidates, $byte;
      ($fore) = keys %on if keys %on;
      ($back) = keys %off if keys %off;
    }
    # A cell no byte of the file draws is empty: black, nothing written.
    if (!@candidates && keys %colours == 1 && exists $backgroundOf{ (keys %colours)[0] }) {
      @candidates = (' ');
      $back = (keys %colours)[0];
    }
    $drawn[$row][$column] = { bytes => \@candidates, fore => $fore, back => $back };
  }
}

# The pane: each cell's character and colours (PC palette numbers), tmux
# writing only the changes, which carry over from row to row.
my %pcOfSgr;
my @order = (0, 4, 2, 6, 1, 5, 3, 7);
for my $pc (0 .. 7) { $pcOfSgr{ 30 + $order[$pc] } = $pc; $pcOfSgr{ 90 + $order[$pc] } = $pc + 8 }
my %pcOfBackground = map { (40 + $order[$_]) => $_ } 0 .. 7;
open(my $p, '<:encoding(UTF-8)', $pane) or die;
my @paneRows = <$p>;
close $p;
my ($fg, $bg) = (7, 0);
my @cells;
for my $line (@paneRows) {
  chomp $line;
  my @row;
  while (length $line) {
    if ($line =~ s/^\e\[([0-9;]*)m//) {
      my @parameters = split /;/, ($1 eq '' ? '0' : $1);
      while (@parameters) {
        my $n = shift @parameters;
        if ($n == 0) { ($fg, $bg) = (7, 0) }
        elsif ($n == 39) { $fg = 7 }
        elsif ($n == 49) { $bg = 0 }
        elsif (exists $pcOfSgr{$n}) { $fg = $pcOfSgr{$n} }
        elsif (exists $pcOfBackground{$n}) { $bg = $pcOfBackground{$n} }
        elsif ($n == 38 || $n == 48) { splice(@parameters, 0, 2) }
      }
    } elsif ($line =~ s/^\e\[[0-9;?]*[A-Za-z]//) {
    } else {
      $line =~ s/^(.)//s;
      push @row, { char => $1, fg => $fg, bg => $bg };
    }
  }
  push @cells, \@row;
}

my $differences = 0;
for my $row (0 .. $rows - 1) {
  for my $column (0 .. 79) {
    my $drawn = $drawn[$row][$column];
    my $cell = $cells[$firstRow - 1 + $row][$column] // { char => ' ', fg => 7, bg => 0 };
    my @glyphs = map { @{ $glyphsOf{$_} // [] } } @{ $drawn->{bytes} };
    my $where = sprintf('row %d, column %d', $row + 1, $column + 1);
    if (!@{ $drawn->{bytes} }) {
      print "$where: ansilove drew no glyph of the file\n";
      $differences++;
      next;
    }
    if (!grep { $_ eq $cell->{char} } @glyphs, ($cell->{char} eq ' ' && grep { $_ eq ' ' } @{ $drawn->{bytes} }) ? (' ') : ()) {
      printf "%s: the preview shows U+%04X, ansilove draws byte(s) %s\n", $where, ord $cell->{char},
        join(' ', map { sprintf '%02X', ord } @{ $drawn->{bytes} });
      $differences++;
    }
    my $back = $backgroundOf{ $drawn->{back} // '' };
    if (defined $back && $back != $cell->{bg}) {
      print "$where: background $cell->{bg} in the preview, $back in ansilove's\n";
      $differences++;
    }
    if (defined $drawn->{fore} && $cell->{char} ne ' ') {
      my $fore = $foregroundOf{ $drawn->{fore} };
      if (!defined $fore || $fore != $cell->{fg}) {
        printf "%s: foreground %d in the preview, %s in ansilove's\n", $where, $cell->{fg}, $fore // '?';
        $differences++;
      }
    }
  }
}
print "$rows rows of 80 cells compared, $differences differences\n";
exit($differences ? 1 : 0);
