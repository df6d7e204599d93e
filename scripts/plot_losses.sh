#!/usr/bin/env bash
# Draws the training and held-out losses per epoch that `learn-shards --csv`
# writes as a PNG (gnuplot, Debian package gnuplot-nox).
#
#   scripts/plot_losses.sh LOSSES.csv OUT.png [TITLE]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 LOSSES.csv OUT.png [TITLE]" >&2; exit 2; }
command -v gnuplot >/dev/null || { echo "$0: gnuplot is not installed (apt-get install gnuplot-nox)" >&2; exit 1; }
gnuplot <<PLOT
set terminal png size 900,560
set output '$2'
set datafile separator ','
set key top right
set grid
set title '${3:-training and held-out loss}'
set xlabel 'epoch'
set ylabel 'cross-entropy'
plot '$1' every ::1 using 1:2 with linespoints title 'training', \
     '$1' every ::1 using 1:3 with linespoints title 'held out'
PLOT
echo "wrote $2"
