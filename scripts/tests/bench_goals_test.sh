#!/usr/bin/env bash
# scripts/bench-goals on hand-written Google Benchmark results: each ratio
# from the one run (real or CPU time), a goal met, a goal missed (status 1), a rate, a time limit, a ratio
# without a limit, rows of every kind with - for a limit (shown, never missed), the missed rows named, a share of a core, a benchmark that did not run, and one that refused its run
# (a goal not met, whatever its zero times say). A repeated benchmark counts by the median of its
# runs; a ratio just over its limit misses though it rounds to the limit. Results cut short spoil
# only their own rows.
#   bench_goals_test.sh SOURCE_DIR
set -uo pipefail
src=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/r"
cat >"$tmp/r/a_bench.json" <<'JSON'
{"context": {}, "benchmarks": [
 {"name": "BM_Ours", "run_type": "iteration", "real_time": 1.5, "cpu_time": 3, "time_unit": "us"},
 {"name": "BM_Ours", "run_type": "aggregate", "real_time": 9.0, "time_unit": "us"},
 {"name": "BM_Base", "run_type": "iteration", "real_time": 1000, "cpu_time": 1000, "time_unit": "ns"},
 {"name": "BM_Slow", "run_type": "iteration", "real_time": 4, "time_unit": "ms"},
 {"name": "BM_Rate/threads:1", "run_type": "iteration", "real_time": 5, "time_unit": "ns",
  "items_per_second": 250000},
 {"name": "BM_Counted", "run_type": "iteration", "real_time": 7, "cpu_time": 7, "time_unit": "ns",
  "allocs": 3},
 {"name": "BM_Watch/process_time/real_time", "run_type": "iteration", "real_time": 1000, "cpu_time": 8,
  "time_unit": "ms"},
 {"name": "BM_Busy/process_time/real_time", "run_type": "iteration", "real_time": 2, "cpu_time": 0.05,
  "time_unit": "s"},
 {"name": "BM_Rep", "run_type": "iteration", "repetition_index": 0, "real_time": 30, "cpu_time": 30,
  "time_unit": "ns", "n": 5},
 {"name": "BM_Rep", "run_type": "iteration", "repetition_index": 1, "real_time": 90, "cpu_time": 90,
  "time_unit": "ns", "n": 1},
 {"name": "BM_Rep", "run_type": "iteration", "repetition_index": 2, "real_time": 31, "cpu_time": 31,
  "time_unit": "ns", "n": 3},
 {"name": "BM_Rep_mean", "run_type": "aggregate", "real_time": 50.3, "cpu_time": 50.3, "time_unit": "ns"},
 {"name": "BM_Near", "run_type": "iteration", "real_time": 2.0024, "cpu_time": 2.0024, "time_unit": "ns"},
 {"name": "BM_Stalled/process_time/real_time", "run_type": "iteration", "error_occurred": true,
  "error_message": "the play waited", "real_time": 0, "cpu_time": 0, "time_unit": "ns"}
]}
JSON
cat >"$tmp/goals" <<'EOF2'
# comment
pair a_bench BM_Ours BM_Base 2
cpu a_bench BM_Ours BM_Base 4
pair a_bench BM_Slow BM_Base 1.1
pair a_bench BM_Ours BM_Slow -
rate a_bench BM_Rate/threads:1 200000
time a_bench BM_Ours 2000
load a_bench BM_Watch/process_time/real_time 0.01
load a_bench BM_Busy/process_time/real_time 0.01
pair a_bench BM_Gone BM_Base 1
load a_bench BM_Stalled/process_time/real_time 0.01
pair a_bench BM_Stalled/process_time/real_time BM_Base 2
pair a_bench BM_Base BM_Stalled/process_time/real_time -
pair b_bench BM_X BM_Y 1
time a_bench BM_Slow -
most a_bench BM_Counted allocs -
rate a_bench BM_Rate/threads:1 -
load a_bench BM_Busy/process_time/real_time -
cpu a_bench BM_Base BM_Ours -
most a_bench BM_Counted allocs 2
cpu a_bench BM_Rep BM_Base 0.031
most a_bench BM_Rep n 3
pair a_bench BM_Near BM_Base 0.002
EOF2
"$src/scripts/bench-goals" "$tmp/goals" "$tmp/r" >"$tmp/out"
status=$?
[[ $status == 1 ]] || fail "status $status with a missed goal"
expect() {
  grep -qE "$1" "$tmp/out" || { cat "$tmp/out" >&2; fail "no line matching: $1"; }
}
expect '^a_bench: BM_Ours / BM_Base +1500 ns +1000 ns +1\.500 +2 +met$'
expect '^a_bench: BM_Ours / BM_Base +3000 ns +1000 ns +3\.000 +4 +met$'
expect '^a_bench: BM_Slow / BM_Base +4000000 ns +1000 ns +4000\.000 +1\.1 +MISSED$'
expect '^a_bench: BM_Ours / BM_Slow .* 0\.000 +- +shown$'
expect '^a_bench: 200000/s over BM_Rate/threads:1 +250000/s +200000/s +0\.800 +1 +met$'
expect '^a_bench: BM_Ours over 2000 ns +1500 ns +2000 ns +0\.750 +1 +met$'
expect '^a_bench: BM_Watch/process_time/real_time CPU over real time +8000000 ns +1000000000 ns +0\.008 +0\.01 +met$'
expect '^a_bench: BM_Busy/process_time/real_time CPU over real time +50000000 ns +2000000000 ns +0\.025 +0\.01 +MISSED$'
# A goal that names no benchmark of its binary, or a binary with no
# results, is missed: nothing was measured against it.
expect '^a_bench: BM_Gone / BM_Base +- +- +- +1 +no benchmark BM_Gone$'
expect '^b_bench: BM_X +- +- +- +- +no results$'
expect '^a_bench: BM_Stalled/process_time/real_time CPU over real time +- +- +- +0\.01 +skipped: the play waited$'
expect '^a_bench: BM_Stalled/process_time/real_time / BM_Base +- +- +- +2 +skipped: the play waited$'
expect '^a_bench: BM_Base / BM_Stalled/process_time/real_time +- +- +- +- +skipped: the play waited$'
expect '^a_bench: BM_Slow over - ns +4000000 ns +- +- +- +shown$'
expect '^a_bench: BM_Counted allocs +3\.0 +- +- +- +shown$'
expect '^a_bench: -/s over BM_Rate/threads:1 +250000/s +- +- +- +shown$'
expect '^a_bench: BM_Busy/process_time/real_time CPU over real time .* 0\.025 +- +shown$'
expect '^a_bench: BM_Counted allocs +3\.0 +2 +1\.500 +1 +MISSED$'
expect '^a_bench: BM_Rep / BM_Base +31 ns +1000 ns +0\.031 +0\.031 +met$'
expect '^a_bench: BM_Rep n +3\.0 +3 +1\.000 +1 +met$'
expect '^a_bench: BM_Near / BM_Base +2 ns +1000 ns +0\.002 +0\.002 +MISSED$'
# The missed rows are named after the table, and only they.
sed -n '/^missed (8):$/,$p' "$tmp/out" >"$tmp/missed"
printf '  %s\n' 'a_bench: BM_Slow / BM_Base' 'a_bench: BM_Busy/process_time/real_time CPU over real time' \
  'a_bench: BM_Gone / BM_Base' 'a_bench: BM_Stalled/process_time/real_time CPU over real time' \
  'a_bench: BM_Stalled/process_time/real_time / BM_Base' 'b_bench: BM_X' 'a_bench: BM_Counted allocs' \
  'a_bench: BM_Near / BM_Base' |
  sed '1i missed (8):' | cmp -s - "$tmp/missed" || { cat "$tmp/out" >&2; fail "the missed rows are not named"; }
# A refused run alone makes the status 1; shown without a limit, it does not.
grep -v -e BM_Slow -e BM_Busy -e 'BM_Stalled/process_time/real_time BM_Base 2' -e 'allocs 2' -e BM_Near -e BM_Gone \
  -e BM_X "$tmp/goals" >"$tmp/goals3"
grep -v -e 'load a_bench BM_Stalled' "$tmp/goals3" >"$tmp/goals4"
"$src/scripts/bench-goals" "$tmp/goals3" "$tmp/r" >/dev/null && fail "status 0 with a refused run under a limit"
"$src/scripts/bench-goals" "$tmp/goals4" "$tmp/r" >/dev/null || fail "status $? with a refused run shown without a limit"
# Without a missed goal the status is 0, rows without a limit of every kind among them.
grep -v -e 'BM_Slow BM_Base 1.1' -e 'BM_Busy/process_time/real_time 0.01' -e BM_Stalled -e 'allocs 2' -e BM_Near \
  -e BM_Gone -e BM_X "$tmp/goals" >"$tmp/goals2"
"$src/scripts/bench-goals" "$tmp/goals2" "$tmp/r" >"$tmp/out2" || { cat "$tmp/out2" >&2; fail "status $? with every goal met"; }
if grep -q '^missed' "$tmp/out2"; then fail "rows named missed with every goal met"; fi
# Results cut short (a run killed midway leaves half a file): that binary's rows say so, a row
# with a limit is missed, one without is not, and the rows after them are still made.
printf '{"context": {}, "benchmarks": [\n {"name": "BM_Half", "run_type": "iteration", "real_' >"$tmp/r/c_bench.json"
cat >"$tmp/goals5" <<'EOF5'
rate c_bench BM_Half 1000
pair c_bench BM_Half BM_Other -
pair a_bench BM_Ours BM_Base 2
EOF5
"$src/scripts/bench-goals" "$tmp/goals5" "$tmp/r" >"$tmp/out5" 2>"$tmp/err5"
status=$?
[[ $status == 1 ]] || { cat "$tmp/out5" "$tmp/err5" >&2; fail "status $status with unreadable results under a limit"; }
grep -qE '^c_bench: BM_Half +- +- +- +1000 +unreadable results$' "$tmp/out5" || { cat "$tmp/out5" >&2; fail "no unreadable rate row"; }
grep -qE '^c_bench: BM_Half / BM_Other +- +- +- +- +unreadable results$' "$tmp/out5" || { cat "$tmp/out5" >&2; fail "no unreadable pair row"; }
grep -qE '^a_bench: BM_Ours / BM_Base +1500 ns +1000 ns +1\.500 +2 +met$' "$tmp/out5" || { cat "$tmp/out5" "$tmp/err5" >&2; fail "the table stopped at unreadable results"; }
sed -n '/^missed (1):$/,$p' "$tmp/out5" | grep -qx '  c_bench: BM_Half' || { cat "$tmp/out5" >&2; fail "unreadable results under a limit not named missed"; }
grep -v '^rate c_bench' "$tmp/goals5" >"$tmp/goals6"
"$src/scripts/bench-goals" "$tmp/goals6" "$tmp/r" >/dev/null || fail "status $? with unreadable results shown without a limit"
echo "bench goals: all cases passed"
