#!/bin/sh
# Prints a sample estimate (breakdown, then detail, A4 portrait) through the
# report modules and draws its first pages into PNG files for a person to
# look at.
#   tools/report_sample/render-sample.sh [build folder] [output folder] [dpi] [pages]
set -eu
build=${1:-build}
out=${2:-$build/report-sample}
dpi=${3:-150}
pages=${4:-3}
cmake --build "$build" --target ob_report_sample data_report_templates
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen "$build/bin/ob_report_sample" "$build/data" "$out/sample.pdf"
pdftoppm -r "$dpi" -f 1 -l "$pages" -png "$out/sample.pdf" "$out/page"
echo "pages written to $out"
