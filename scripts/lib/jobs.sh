# Sourced by the scripts that build.
# build_jobs: how many compilers a build runs at once, one a processor but
# at most eight, so that a build leaves the rest of a large machine to
# whatever else runs on it.
build_jobs() {
  local cpus
  cpus=$(nproc)
  echo $((cpus < 8 ? cpus : 8))
}
