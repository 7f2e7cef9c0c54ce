#!/usr/bin/env bash
# check-deb.sh BUILD VERSION
# Builds the Debian package of BUILD and checks its fields, its files and what
# lintian says of it. As root in CI (CI set) it also installs the package,
# runs it and removes it again; elsewhere that step is skipped, so a
# developer's system stays as it is.
set -euo pipefail
build=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# gzip keeps the check quick; the package the build target writes uses xz.
if ! cpack --config "$build/CPackConfig.cmake" -B "$out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  exit 1
fi
deb=$(find "$out" -maxdepth 1 -name "tessmar_${version}_*.deb")
[[ -n "$deb" ]] || { echo "no tessmar_${version}_*.deb in the cpack output"; ls "$out"; exit 1; }

status=0
fail() { echo "FAIL: $*"; status=1; }

files=$(dpkg-deb -c "$deb" | sed -E 's/^.* [0-9]{2}:[0-9]{2} //')
for path in \
  ./usr/bin/tessmar \
  ./usr/bin/tessmar-cli \
  ./usr/share/applications/tessmar.desktop \
  ./usr/share/icons/hicolor/48x48/apps/tessmar.png \
  ./usr/share/icons/hicolor/256x256/apps/tessmar.png \
  ./usr/share/man/man1/tessmar.1.gz \
  ./usr/share/man/man1/tessmar-cli.1.gz \
  ./usr/share/bash-completion/completions/tessmar-cli \
  ./usr/share/metainfo/org.tessmar.Tessmar.metainfo.xml \
  ./usr/share/doc/tessmar/copyright \
  ./usr/share/doc/tessmar/changelog.gz; do
  grep -qxF "$path" <<<"$files" || fail "the package lacks $path"
done
grep -q '^\./usr/share/tessmar/timestamp/.*\.au$' <<<"$files" || fail "the package lacks the spoken timestamp clips"

[[ $(dpkg-deb -f "$deb" Package) == tessmar ]] || fail "package name is not tessmar"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks the libraries dpkg-shlibdeps finds: $depends"
grep -q 'qt6-qpa-plugins' <<<"$depends" || fail "Depends lacks qt6-qpa-plugins: $depends"
grep -q 'libsoundtouch' <<<"$depends" || fail "Depends lacks the time-stretch library: $depends"
grep -qE 'espeak|sox' <<<"$depends" && fail "Depends names a build-time tool: $depends"
grep -q 'xdg-utils' <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks xdg-utils"

# Debian's package checker: neither errors nor warnings.
lint=0
lintian --fail-on error,warning "$deb" >"$out/lintian.log" 2>&1 || lint=$?
grep -v 'running with root privileges' "$out/lintian.log" || true
[[ $lint -eq 0 ]] || fail "lintian"

if [[ $(id -u) -ne 0 || -z "${CI:-}" || "${CI:-}" == false ]]; then
  echo "Not installing the package: that needs root and CI set."
  exit $status
fi
dpkg -i "$deb" || { fail "dpkg -i"; exit 1; }
[[ $(/usr/bin/tessmar-cli --version) == "tessmar-cli $version" ]] || fail "installed tessmar-cli --version"
[[ $(/usr/bin/tessmar --version) == "tessmar $version" ]] || fail "installed tessmar --version"
man -w tessmar-cli >/dev/null || fail "man finds no tessmar-cli page"
dpkg -r tessmar || fail "dpkg -r tessmar"
[[ ! -e /usr/bin/tessmar-cli ]] || fail "tessmar-cli is still there after dpkg -r"
exit $status
