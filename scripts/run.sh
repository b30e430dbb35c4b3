#!/usr/bin/env bash
# Sets up, builds and starts Orvel. Only the executable and the libraries it links are built: the tests and benchmarks
# are several hundred more targets, which scripts/test.sh builds when they are wanted.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/build.sh" --target orvel
exec "$here/build/src/orvel/orvel" "$@"
