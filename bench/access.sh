#!/usr/bin/env bash
# People's access (bench/ACCESS.md): the first sealed lock of the
# python3.11-doc tree with an access list, then `access list`, `add`,
# `rotate` and `remove` on its output; and in headless Chromium, a page
# published for one person beside the same page for 1,000. Builds the release
# preset's nemora-cli. A command that fails stops the run with its status and
# error output, never with a figure.
#
#   bench/access.sh [RUNS]      (5 counted runs by default)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}

tools/install-deps.sh
tools/install-packages.sh --node chromium python3.11-doc

cmake --preset release >/dev/null
cmake --build --preset release --target nemora-cli
cli=build/release/cli/nemora-cli
if [ ! -x "$cli" ]; then
  echo "access.sh: $cli was not built; see the CMake output above" >&2
  exit 1
fi

if [ ! -d tests/browser/node_modules/playwright-core ]; then
  (cd tests/browser && npm ci --no-audit --no-fund)
fi

site=/usr/share/doc/python3.11/html
work=build/release/access-bench-work
rm -rf "$work"
mkdir -p "$work"
node bench/access.js --cli "$cli" --site "$site" --page "$site/library/stdtypes.html" \
  --chromium "$(command -v chromium)" --playwright "$PWD/tests/browser/node_modules/playwright-core" \
  --work "$work" --runs "$runs"
