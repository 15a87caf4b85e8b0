#!/usr/bin/env bash
# Sets up and runs the browser tests of the web page: builds the native
# program and the site, installs the test's npm packages (web/test, from its
# lock file) and drives Debian's Chromium headless through them.
# --figures also measures the page's load and idle figures (printed, not judged);
# --shots DIR writes screenshots of the page on a phone and in both colour
# schemes into DIR.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$(trendal_root)"
trendal_setup --web-test
trendal_build build --target trendal
bash scripts/web.sh --no-serve
(cd web/test && npm ci --no-audit --no-fund --loglevel=error)
CHROMIUM="$(command -v chromium)" node web/test/test.mjs build-web/site build/trendal . "$@"
