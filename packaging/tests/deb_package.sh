#!/usr/bin/env bash
# Builds the Debian package of the build tree with CPack, checks its
# dependencies, its file list and lintian's verdict, installs it into a
# scratch root with dpkg, runs the installed programs and removes it again.
set -u
source "${ZELK_SOURCE:?}/scripts/e2e.sh"
source "$ZELK_SOURCE/packaging/check_installed.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (bash scripts/setup.sh installs it)"; exit 1; }
done

log=$(cpack -G DEB --config "$ZELK_BUILD/CPackConfig.cmake" -B "$work/pkg" 2>&1)
check "cpack -G DEB succeeds" test $? = 0 || echo "$log"
deb=$(ls "$work"/pkg/zelk2_*.deb 2>/dev/null | head -n 1)
check "the package is named after its version" test "$deb" = "$work/pkg/zelk2_${version}_$(dpkg --print-architecture).deb"

# The dependencies that dpkg-shlibdeps found: the libraries the programs link.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libtomlplusplus3; do
  check "Depends names $lib" grep -q "\\b$lib (>=" <<<"$depends"
done
check "Package and Version fields" test "$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')" = "Package: zelk2 Version: $version "

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/mdos ./usr/bin/zelk2 ./usr/share/man/man1/zelk2.1.gz ./usr/share/man/man1/mdos.1.gz \
         ./usr/share/man/man5/machine.toml.5.gz ./usr/share/doc/zelk2/ZELK2.TXT ./usr/share/doc/zelk2/copyright \
         ./usr/share/doc/zelk2/changelog.gz ./usr/share/zelk2/demo/setup.sh ./usr/share/zelk2/demo/machine.toml \
         ./usr/share/zelk2/demo/c/zelk/zelk2.txt; do
  check "the package holds $f" grep -qx -- "$f" <<<"$files"
done
check "nothing outside /usr" test -z "$(grep -v '^\./usr/' <<<"$files" | grep -vx './')"

lintian --fail-on error "$deb" > "$work/lintian.txt" 2>&1
rc=$?
check "lintian finds no error" test "$rc" = 0
grep -v 'running with root privileges' "$work/lintian.txt" | sed 's/^/     lintian: /'

# Install into a scratch root with its own dpkg database, run, remove.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg=(dpkg --root="$root" --log=/dev/null --force-not-root)
# The libraries live on the host, not in the scratch root.
"${dpkg[@]}" --force-depends -i "$deb" >/dev/null 2>&1
check "dpkg installs the package into the scratch root" test $? = 0
check "dpkg knows it as installed" test "$("${dpkg[@]}" -s zelk2 2>/dev/null | sed -n 's/^Status: //p')" = "install ok installed"
installed_checks "$root/usr/bin"
"${dpkg[@]}" -r zelk2 >/dev/null 2>&1
check "dpkg removes it" test $? = 0
check "its programs are gone" test ! -e "$root/usr/bin/mdos" -a ! -e "$root/usr/bin/zelk2"
check "its demo machine and manual are gone" test ! -e "$root/usr/share/zelk2" -a ! -e "$root/usr/share/doc/zelk2"
e2e_summary
