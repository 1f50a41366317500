#!/usr/bin/env bash
# Payload throughput and memory benchmark.
#
# For each payload size it builds a set of mixed files (incompressible random
# bytes, base64 text, repetitive numbered lines), packs them with qv-mkpayload
# and with tar -cjf, then measures side by side, best of QV_BENCH_REPEAT runs:
#   CheckPayload                 against  bzip2 -dc PAYLOAD > /dev/null
#   ExtractPayload into a folder against  tar -xjf of the same files
# and the peak resident memory of the check and of the extraction. Finally it
# prints how much the extraction's peak memory grew from the first size to the
# last.
#
#   bench/payload/run.sh [SIZE_MB...]        default: 10 1024
# Environment: QV_BENCH_BUILD (release build folder, default build-bench),
#              QV_BENCH_WORK (scratch folder, default a new one under TMPDIR),
#              QV_BENCH_REPEAT (runs per measurement, default 3).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${QV_BENCH_BUILD:-build-bench}
repeat=${QV_BENCH_REPEAT:-3}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 1024)

for tool in bzip2 tar /usr/bin/time base64; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" -j2 qv-mkpayload qv-payload-bench >/dev/null
mkpayload=$build/bin/qv-mkpayload
driver=$build/bin/qv-payload-bench

work=${QV_BENCH_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/qv-payload-bench.XXXXXX")}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# Writes $2 bytes of mixed content into folder $1: a few large files and many small ones.
make_files() {
  local folder=$1 total=$2 made=0 index=0 size kind large
  large=$(( total / 8 < 8 * 1024 * 1024 ? total / 8 : 8 * 1024 * 1024 ))
  mkdir -p "$folder"
  while [ "$made" -lt "$total" ]; do
    size=$(( index % 10 == 9 ? 4096 : large ))
    [ $((total - made)) -lt "$size" ] && size=$((total - made))
    kind=$(( index % 3 ))
    mkdir -p "$folder/d$((index % 7))"
    local file=$folder/d$((index % 7))/f$index.dat
    case $kind in
      0) head -c "$size" /dev/urandom > "$file" ;;
      # head stops reading early; the writer's broken pipe is expected.
      1) { head -c $(( size * 3 / 4 + 3 )) /dev/urandom | base64 -w 76 | head -c "$size" > "$file"; } || true ;;
      2) { seq -f "line %.0f of the Tessorand sample data, with some repeated words" 1 $(( size / 40 + 1 )) \
             | head -c "$size" > "$file"; } || true ;;
    esac
    made=$((made + size))
    index=$((index + 1))
  done
}

# Runs a command $repeat times; prints the best elapsed seconds and the peak RSS in KiB of that run.
measure() {
  local best_time="" best_rss="" out
  for _ in $(seq "$repeat"); do
    [ -n "${before_each:-}" ] && eval "$before_each"
    if ! /usr/bin/time -o "$work/time.txt" -f "%e %M" "$@" >/dev/null 2>"$work/stderr.txt"; then
      echo "run.sh: failed: $* ($(cat "$work/stderr.txt"))" >&2
      exit 1
    fi
    out=$(tail -1 "$work/time.txt")
    local t=${out% *} r=${out#* }
    if [ -z "$best_time" ] || awk "BEGIN{exit !($t < $best_time)}"; then best_time=$t; best_rss=$r; fi
  done
  echo "$best_time $best_rss"
}

ratio() { awk "BEGIN{ if ($2 > 0) printf \"%.2f\", $1 / $2; else print \"n/a\" }"; }

printf '%-8s %-10s %-10s %-8s %-9s %-10s %-8s %-10s %-11s\n' \
  size_mb check_s bzip2_s ratio extract_s tar_s ratio check_kib extract_kib
first_rss="" last_rss=""
for mb in "${sizes[@]}"; do
  src=$work/src-$mb
  make_files "$src" $((mb * 1024 * 1024))
  manifest=$work/manifest-$mb.txt
  : > "$manifest"
  (cd "$src" && find . -type f | sort) | while read -r f; do
    rel=${f#./}
    printf '0\t<InstallPath>\\%s\t%s\n' "$(dirname "$rel")" "$src/$rel" >> "$manifest"
  done
  payload=$work/payload-$mb.bz2
  "$mkpayload" "$manifest" "$payload"
  tarball=$work/files-$mb.tar.bz2
  tar -cjf "$tarball" -C "$src" .
  cat "$payload" "$tarball" > /dev/null  # both warm in the page cache

  read -r check_s check_kib < <(measure "$driver" check "$payload")
  read -r bzip2_s _ < <(measure sh -c "bzip2 -dc '$payload' > /dev/null")
  before_each="rm -rf '$work/out' && mkdir -p '$work/out'"
  read -r extract_s extract_kib < <(measure "$driver" extract "$payload" "$work/out")
  read -r tar_s _ < <(measure tar -xjf "$tarball" -C "$work/out")
  before_each=""
  rm -rf "$work/out" "$src" "$tarball"

  printf '%-8s %-10s %-10s %-8s %-9s %-10s %-8s %-10s %-11s\n' "$mb" "$check_s" "$bzip2_s" \
    "$(ratio "$check_s" "$bzip2_s")" "$extract_s" "$tar_s" "$(ratio "$extract_s" "$tar_s")" "$check_kib" "$extract_kib"
  [ -z "$first_rss" ] && first_rss=$extract_kib
  last_rss=$extract_kib
  rm -f "$payload"
done
echo "extraction peak memory growth from ${sizes[0]} MB to ${sizes[-1]} MB: $((last_rss - first_rss)) KiB"
echo "targets: check/bzip2 <= 1.10, extract/tar <= 1.40, growth < 4096 KiB"
