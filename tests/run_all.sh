#!/usr/bin/env bash
# The whole test suite: this machine's build with every test, the same under
# AddressSanitizer and UndefinedBehaviorSanitizer, a short run of each fuzz
# target, the arm64 and armhf builds with their tests under qemu-user (their
# screens compared with this machine's), the three Debian packages,
# built and checked (the amd64 one built twice, to the same bytes), and the
# two Windows builds with their tests under wine (each in a wine prefix of
# its own) and their ZIPs.
# The package checks run without a controlling terminal (setsid -w), as
# CTest runs the other test scripts: the terminal the suite is run from is
# left as it was.
#   bash tests/run_all.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# The version, as the build takes it: the latest changelog entry's.
version=$(sed -n '1s/^kestrl (\([^)]*\)).*/\1/p' packaging/changelog)

cmake --workflow --preset ci
cmake --workflow --preset asan
cmake --workflow --preset fuzz-smoke
cmake --workflow --preset arm64
cmake --workflow --preset armhf
for target in package:amd64 package-arm64:arm64 package-armhf:armhf; do
  preset=${target%%:*} architecture=${target#*:}
  cmake --workflow --preset "$preset"
  setsid -w bash tests/package/check_package.sh \
    "build/$preset/packages/kestrl_${version}_${architecture}.deb" "$architecture" build/ci/kestrl \
    build/ci/make_demo_users
done
setsid -w bash tests/package/reproducible.sh . "build/package/packages/kestrl_${version}_amd64.deb"
# The Windows builds compare their screens with the build/ci just made,
# rather than building one more of their own.
export KESTRL_REFERENCE_BUILD="$PWD/build/ci"
cmake --workflow --preset windows-x64
cmake --workflow --preset windows-x86
