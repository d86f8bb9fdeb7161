#!/bin/sh
# Draws one page of every shipped template with sample data into PNG files.
#   tools/report_templates/render-pages.sh [build folder] [output folder] [dpi]
set -eu
build=${1:-build}
out=${2:-$build/template-pages}
dpi=${3:-150}
cmake --build "$build" --target ob_template_pages data_report_templates
QT_QPA_PLATFORM=offscreen "$build/bin/ob_template_pages" "$build/data" "$out" "$dpi"
echo "pages written to $out"
