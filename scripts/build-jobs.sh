# Sourced by the build and test scripts: how many jobs to run. CMAKE_BUILD_PARALLEL_LEVEL and
# CTEST_PARALLEL_LEVEL, when set, are the builds' and the tests' (CMake and CTest read them themselves
# too); either one unset is the machine's processor count.
build_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
test_jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}
case $build_jobs$test_jobs in
*[!0-9]*) echo "CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL must be whole numbers" >&2; exit 64 ;;
esac
