#!/usr/bin/env bash
# Fails when a source of a library includes a header of a library above it. The order, lowest
# first (a folder may include its own headers and those of the folders it names):
#
#   base
#   deflang, platform          (side by side: neither includes the other)
#   surveykit                  over deflang
#   analysis                   over surveykit
#   reports                    over analysis and platform
#   desktop                    over platform; its viewer (desktop/viewer) over reports too
#   web                        over everything but tools
#   tools                      over reports (never web or desktop)
#
# The tests, benchmarks and fuzz targets may include anything.
#
# Within analysis, the general cell and table engine and the survey name no medium: their
# units (the result cells, elements, manager and media hand-over, pelres*, the table
# computation, peltablecalc, and the analysis survey, pelsurvey*) include no header of a medium
# (press, radio, television, the limits of media plans, or the registration of this system's
# media). Each medium lives in analysis/media/, registers itself and keeps its state in the
# manager's media contexts (analysis/pelresmedia.h) and its part of a survey in the survey's
# media parts (analysis/pelsurvey.h).
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [base]="base"
  [deflang]="base deflang"
  [platform]="base platform"
  [surveykit]="base deflang surveykit"
  [analysis]="base deflang surveykit analysis"
  [reports]="base deflang platform surveykit analysis reports"
  [desktop]="base platform desktop"
  [desktop/viewer]="base deflang platform surveykit analysis reports desktop"
  [web]="base deflang platform surveykit analysis reports desktop web"
  [tools]="base deflang platform surveykit analysis reports tools"
)

status=0
while IFS=: read -r file line target; do
  # The most specific folder naming the file decides (desktop/viewer before desktop).
  rule=${file%%/*}
  [[ $file == desktop/viewer/* ]] && rule=desktop/viewer
  lib=${target%%/*}
  if [[ " ${allowed[$rule]} " != *" $lib "* ]]; then
    echo "  $file:$line includes \"$target\": $rule may include only ${allowed[$rule]}"
    status=1
  fi
done < <(grep -rnE --include='*.cpp' --include='*.h' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' \
  base deflang platform surveykit analysis reports desktop web tools |
  sed -E 's/^([^:]+):([0-9]+):[^"]*"([^"]+)".*/\1:\2:\3/')
[ $status -eq 0 ] || echo "An include points up the library order (scripts/check_layers.sh)."

media_headers='analysis/(media/[a-z]+|pelparpress|pelparradio|pelopt)\.h|surveykit/(gimpress[a-z]*|gimradio|mertv)\.h'
media_units='^analysis/media/'
general=0
while IFS=: read -r file line target; do
  [[ $file =~ $media_units ]] && continue
  echo "  $file:$line includes \"$target\": the general engine and the survey name no medium"
  general=1
done < <(grep -nE --include='pelres*.cpp' --include='pelres*.h' --include='peltablecalc.cpp' \
  --include='pelsurvey*.cpp' --include='pelsurvey*.h' \
  "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($media_headers)\"" -r analysis |
  sed -E 's/^([^:]+):([0-9]+):[^"]*"([^"]+)".*/\1:\2:\3/')
[ $general -eq 0 ] ||
  echo "A general analysis unit or the survey includes a medium's header (scripts/check_layers.sh)."
exit $((status || general))
