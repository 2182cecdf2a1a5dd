#!/usr/bin/env bash
# The threshold study: exact wrapping thresholds of overlapping spheres on the
# 3-torus over a ladder of N, extrapolated to infinite N by
# scripts/threshold_fit.py (which says what it fits and why).
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: scripts/threshold-study.sh [--quick] [--jobs J] [--out DIR] [--seed S]

Runs glomeran-batch --boundary periodic --thresholds over N = 2000 ... 2000000
(about 6 minutes on 8 cores),
fits eta_c(N) = eta_c + a N^(-1/(3 nu)) (+ b N^(-2/(3 nu)) when the data ask
for it), writes DIR/estimates.tsv, DIR/threshold-study.png and the raw tables
in DIR/raw/, and ends with the lines "eta_c = X ± Y" and "phi_c = ...".

  --quick      a short study (about a minute on 8 cores), N up to 1000000
  --jobs J     threads for the passes (default: every core, nproc)
  --out DIR    output directory (default: build/study in the source tree)
  --seed S     seed of the smallest N; N number i (from 0) takes S + i
               (default 1)
For tests:
  --plan LIST  N:passes,N:passes,... instead of the study's ladder
  --batch FILE a built glomeran-batch; skips the build
EOF
}

die() {
  echo "threshold-study: $*" >&2
  exit 2
}

root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
jobs=$(nproc)
out=""
seed=1
plan=""
batch=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --jobs) [ $# -ge 2 ] || die "--jobs needs a value"; jobs=$2; shift ;;
    --jobs=*) jobs=${1#*=} ;;
    --out) [ $# -ge 2 ] || die "--out needs a value"; out=$2; shift ;;
    --out=*) out=${1#*=} ;;
    --seed) [ $# -ge 2 ] || die "--seed needs a value"; seed=$2; shift ;;
    --seed=*) seed=${1#*=} ;;
    --plan) [ $# -ge 2 ] || die "--plan needs a value"; plan=$2; shift ;;
    --plan=*) plan=${1#*=} ;;
    --batch) [ $# -ge 2 ] || die "--batch needs a value"; batch=$2; shift ;;
    --batch=*) batch=${1#*=} ;;
    --help|-h) usage; exit 0 ;;
    *) die "unknown argument '$1' (--help lists the options)" ;;
  esac
  shift
done
[[ $jobs =~ ^[1-9][0-9]*$ ]] || die "--jobs wants a positive whole number, not '$jobs'"
[[ $seed =~ ^[0-9]+$ ]] || die "--seed wants a whole number, not '$seed'"

# The ladder: the statistical error of the extrapolation comes mostly from
# the largest N, so half the time goes to N = 2000000; the correction term
# shows at the smallest N, whose many cheap passes let the chi-square see it
# (from N = 5000 up it often passes unseen and biases eta_c by 2 to 4
# standard errors). The N between take about equal sphere counts.
if [ -z "$plan" ]; then
  if [ "$quick" -eq 1 ]; then
    plan="2000:150000,5000:60000,10000:20000,20000:5000,50000:2000,100000:1000,200000:500,500000:200,1000000:400"
  else
    plan="2000:150000,5000:100000,10000:50000,20000:25000,50000:8000,100000:4000,200000:2000,500000:800,1000000:800,2000000:2000"
  fi
fi
entries=()
IFS=',' read -ra entries <<<"$plan"
[ ${#entries[@]} -ge 1 ] || die "--plan is empty"
for entry in "${entries[@]}"; do
  [[ $entry =~ ^[1-9][0-9]*:[1-9][0-9]*$ ]] || die "--plan entry '$entry' is not N:passes"
done

if [ -z "$out" ]; then
  out="$root/build/study"
fi
mkdir -p "$out/raw"
out=$(cd "$out" && pwd)

python=/usr/bin/python3 # Debian's, with Debian's numpy and matplotlib

if [ -z "$batch" ]; then
  bash "$root/scripts/deps.sh"
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$root/build" --target glomeran-batch >/dev/null
  batch="$root/build/app/glomeran-batch"
fi
[ -x "$batch" ] || die "no glomeran-batch at '$batch'"

rm -f "$out"/raw/thresholds-*.tsv
tables=()
runs="$out/runs.tsv"
printf 'spheres\tpasses\tseed\tjobs\tseconds\n' >"$runs"
echo "threshold study: ${#entries[@]} values of N on $jobs threads, load average $(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s.%N)
index=0
for entry in "${entries[@]}"; do
  n=${entry%%:*}
  passes=${entry##*:}
  s=$((seed + index))
  table="$out/raw/thresholds-$n.tsv"
  t0=$(date +%s.%N)
  "$batch" --generator mt19937_64 --boundary periodic --thresholds --spheres "$n" --throws "$passes" \
    --seed "$s" --jobs "$jobs" --quiet >"$table"
  t1=$(date +%s.%N)
  seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }')
  printf '%s\t%s\t%s\t%s\t%s\n' "$n" "$passes" "$s" "$jobs" "$seconds" >>"$runs"
  printf '  N = %8d: %7d passes, seed %d, %6.1f s\n' "$n" "$passes" "$s" "$seconds"
  tables+=("$table")
  index=$((index + 1))
done
end=$(date +%s.%N)
echo "runs: $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", b - a }') s in all, load average $(cut -d' ' -f1-3 /proc/loadavg)"

exec "$python" "$root/scripts/threshold_fit.py" --out "$out" "${tables[@]}"
