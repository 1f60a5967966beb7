# Sourced by the scripts that need the upstream version. CMakeLists.txt's
# project() holds it, and only it: the changelog, NEWS and the software
# centre entry name the same version, which the package's and release's
# checks hold them to. The DOS program's own line "Pulvaneta for DOS 0.9" is
# the original's text, not this version, and stays as it is.

# upstream_version [REV]: the version in CMakeLists.txt of REV (default: the
# work tree's file).
upstream_version() {
  if [ $# = 0 ]; then
    sed -n 's/^project(pulvaneta VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt
  else
    git show "$1:CMakeLists.txt" | sed -n 's/^project(pulvaneta VERSION \([0-9.]*\) .*/\1/p'
  fi
}
