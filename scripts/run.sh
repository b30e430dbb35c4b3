#!/usr/bin/env bash
# Sets up, builds and starts Orvel.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/build.sh"
exec "$here/build/src/orvel/orvel" "$@"
