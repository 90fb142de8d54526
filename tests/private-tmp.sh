#!/bin/sh
# Runs one test process with a temporary folder of its own, removed when it
# ends: a test that names a fixed file under the temporary folder can then
# meet no other test, and no other run of the suite, there.
# Usage: private-tmp.sh [VAR=value ...] program [arguments ...]
dir=$(mktemp -d "${TMPDIR:-/tmp}/kvrtest.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
trap 'exit 143' HUP INT TERM
TMPDIR=$dir TEST_TMPDIR=$dir /usr/bin/env "$@"
