# Sourced by the package's checks that run beside the built packages.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# source_package_beside DEB: the .dsc that the package build wrote beside
# DEB; fails when there is none.
source_package_beside() {
  local dsc
  dsc=$(ls "$(dirname "$1")"/pulvaneta_*.dsc 2>/dev/null | head -1)
  [ -f "$dsc" ] || fail "no source package beside $1"
  echo "$dsc"
}
