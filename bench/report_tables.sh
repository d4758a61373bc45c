#!/usr/bin/env bash
# Times quin-report over a report of many tables, each with a chart, on a survey of a given
# number of respondents: builds the survey with quin-mksurvey and the report here, then prints quin-report's wall, user and system time and its peak memory (one session:
# the survey opened, every table calculated and every chart drawn).
#
#   bench/report_tables.sh [TABLES [RESPONDENTS [BUILD]]]     (50, 1000000, build-release)
#
# KEEP_WORK=1 keeps the work folder (the report, its tables and charts) and prints its name.
# The survey is kept in ${QUIN_BENCH_TMP:-/tmp}/quin_report_tables_<RESPONDENTS>.zos for the
# next run (delete it to build it again).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tables=${1:-50}
respondents=${2:-1000000}
build=${3:-$root/build-release}
tmp=${QUIN_BENCH_TMP:-/tmp}
survey=$tmp/quin_report_tables_$respondents.zos
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "${KEEP_WORK:-}" ] && trap "echo kept $work" EXIT

# A survey of eight coded questions and a weight, written with quin-mksurvey from a CSV.
questions=(region town education agegroup household frequency newssource sex)
sizes=(16 5 4 6 5 6 5 2)
if [ ! -s "$survey" ]; then
  echo "building the survey of $respondents respondents..." >&2
  {
    printf 'def environ languages = plk, enu; end;\r\n'
    printf 'def survey namespace = bench; id = tables; name = "Tables"; wizards = table1d; end;\r\n'
    printf 'def recordset id = resp; name = "Respondents";\r\n'
    printf '  def files colSpec = "resp.col"; dataFile = "resp.dat"; end;\r\nend;\r\n'
    printf 'def weights def weight id = wgt; name = "Weight"; population = 1000; column = w; end; end;\r\n'
    printf 'def waves def wave id = w1; name = "W1"; end; def wave id = w2; name = "W2"; end; end;\r\n'
    printf 'def data\r\n'
    for ((q = 0; q < ${#questions[@]}; q++)); do
      printf 'def question id = %s; name = "%s"; def responseList column = %s;\r\n' \
        "${questions[$q]}" "${questions[$q]}" "${questions[$q]}"
      for ((r = 1; r <= ${sizes[$q]}; r++)); do
        printf '  def response id = r%s; name = "R%s"; code = %s; end;\r\n' "$r" "$r" "$r"
      done
      printf 'end; end;\r\n'
    done
    printf 'end;\r\n'
  } >"$work/tables.def"
  awk -v n="$respondents" -v sizes="${sizes[*]}" 'BEGIN {
    srand(17); k = split(sizes, s, " ");
    printf "wave,region,town,education,agegroup,household,frequency,newssource,sex,w\n";
    for (i = 0; i < n; i++) {
      line = (i < n / 2 ? 1 : 2);
      for (q = 1; q <= k; q++) {
        v = int(rand() * (s[q] + 1));
        line = line "," (v == 0 && q > 4 ? "" : (v == 0 ? 1 : v));
      }
      printf "%s,%.3f\n", line, 0.25 + int(rand() * 16) * 0.125;
    }
  }' >"$work/resp.csv"
  "$build/tools/surveywriter/quin-mksurvey" -o "$survey.part" "$work/tables.def" "$work/resp.csv"
  mv "$survey.part" "$survey"
fi

# Tables of every row question by every column question, statistics in turn, the waves as
# the layer; a bar chart each.
rows=(region town education agegroup household frequency newssource sex)
cols=(agegroup sex town education newssource)
stats=(cntW pctCol pctRow)
{
  printf 'signature = "{EB70CF26-15B3-4DB3-A59E-A6AB01C5CF16}";\r\nversion = 1;\r\ndef report\r\n'
  printf '  survey = tables@bench;\r\n  title = "%s tables";\r\n' "$tables"
  for ((t = 0; t < tables; t++)); do
    r=${rows[$((t % ${#rows[@]}))]}
    c=${cols[$(((t / ${#rows[@]} + t) % ${#cols[@]}))]}
    if [ "$r" = "$c" ]; then c=sex; fi
    if [ "$r" = "$c" ]; then c=agegroup; fi
    s=${stats[$((t % ${#stats[@]}))]}
    printf '  def analysis\r\n    title = "Table %s";\r\n    def parameters\r\n' "$t"
    printf '      def varList list = %s; end;\r\n      def varList list = %s; end;\r\n' "$r" "$c"
    printf '      def statList list = %s; end;\r\n' "$s"
    printf '      def waveList def subpar list = w1; end; def subpar list = w2; end; end;\r\n'
    printf '    end;\r\n    dataBasedOn = resp; weight = wgt;\r\n    def table\r\n'
    printf '      rowParams = 0; colParams = 1; layerParams = 2, 3;\r\n'
    printf '      def chart title = "Chart %s"; seriesIn = rows; end;\r\n' "$t"
    printf '    end;\r\n  end;\r\n'
  done
  printf 'end;\r\n'
} >"$work/report.zor"

mkdir -p "$work/charts"
/usr/bin/time -f "%e s wall, %U s user, %S s system, %M KiB peak" \
  "$build/tools/quin-report" --charts "$work/charts" "$survey" "$work/report.zor" \
  >"$work/tables.txt" 2>"$work/time.txt" || { cat "$work/time.txt" >&2; exit 1; }
charts=$(find "$work/charts" -name '*.jpg' | wc -l)
lines=$(wc -l <"$work/tables.txt")
echo "$tables tables, $respondents respondents: $(tail -1 "$work/time.txt"); $charts charts, $lines lines of tables"
