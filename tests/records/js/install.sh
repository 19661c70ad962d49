#!/usr/bin/env bash
# Installs the peer record readers that package.json names into node_modules
# when one of them is missing or at another version (a node_modules made
# before a package was added to package.json lacks it).  Safe to run from
# several tests at once: the check and the install hold a lock.
set -euo pipefail
cd "$(dirname "$0")"

complete() {
  node -e '
    const deps = require("./package.json").dependencies || {};
    for (const [name, version] of Object.entries(deps)) {
      let found;
      try {
        found = require("./node_modules/" + name + "/package.json").version;
      } catch (e) {}
      if (found !== version) process.exit(1);
    }'
}

mkdir -p node_modules
exec 9>node_modules/.install-lock
flock 9
if ! complete; then
  npm install --no-audit --no-fund --loglevel=error >&2
  complete
fi
