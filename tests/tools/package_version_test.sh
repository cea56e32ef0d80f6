#!/usr/bin/env bash
# The package's version: the program's alone outside a checkout; in one,
# the program's with the commit count and commit, a version dpkg takes,
# higher for each later commit.
set -euo pipefail
cmake=$1 module=$2 version=$3
command -v git >/dev/null || { echo "SKIPPED: no git"; exit 77; }
command -v dpkg >/dev/null || { echo "SKIPPED: no dpkg"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
of() { "$cmake" -DVERSION="$version" -DSOURCE_DIR="$1" -P "$module"; }
commit() {
  echo "$1" >"$dir/src/file"
  git -C "$dir/src" add file
  git -C "$dir/src" -c user.name=t -c user.email=t@example.invalid commit -qm "$1"
}

mkdir "$dir/plain"
[ "$(of "$dir/plain")" = "$version" ] || fail "outside git: $(of "$dir/plain")"

git init -q "$dir/src"
commit one
first=$(of "$dir/src")
[[ $first =~ ^${version//./\\.}\+1\.g[0-9a-f]{7,}$ ]] || fail "first commit: $first"
[ "${first##*.g}" = "$(git -C "$dir/src" rev-parse --short=7 HEAD)" ] || fail "not the commit: $first"
commit two
second=$(of "$dir/src")
for v in "$first" "$second"; do
  dpkg --validate-version "$v" || fail "not a Debian version: $v"
done
dpkg --compare-versions "$second" gt "$first" || fail "$second does not sort after $first"
dpkg --compare-versions "$first" gt "$version" || fail "$first does not sort after $version"

# A tree unpacked inside another checkout is none of that checkout's.
mkdir "$dir/src/unpacked"
[ "$(of "$dir/src/unpacked")" = "$version" ] || fail "inside another checkout: $(of "$dir/src/unpacked")"
echo "OK: $version, $first, $second"
