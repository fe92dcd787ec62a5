#!/bin/sh
# Records the digests of the report parts that the test ReportPartsAsRecorded compares
# (tests/report/report_digests.txt), from the documents the current tree writes. Run it only
# when what the documents hold is meant to change, then look at `git diff` of the file and
# commit it with the change.
#   tools/update_report_digests.sh [BUILD_DIR]     (default build/release)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build/release"}
cmake --build "$build" --target drellow-cli
exec /usr/bin/python3 "$root/tests/report/report_digests.py" --update \
  --cli "$build/program/drellow-cli" --program-folder "$build/program" \
  --sample "$root/samples/三分区示例.txt" --digests "$root/tests/report/report_digests.txt"
