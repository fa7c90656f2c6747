#!/usr/bin/env bash
# The packages of the native build: compilers, CMake, tests, benchmarks, the fuzzer, the tools, and
# Debian's python3 with venv, in which scripts/python-env.sh makes the environment of the Python packages.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/install-packages.sh" \
  cmake ninja-build g++ clang libclang-rt-14-dev pkgconf python3 python3-venv \
  googletest libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev libcairo2-dev libpango1.0-dev libeigen3-dev assimp-utils fonts-dejavu-core fonts-ipafont-gothic
# The Blender add-on's tests, its window test on a virtual X screen (Mesa's software OpenGL) and its
# packaging.
"$here/install-packages.sh" blender xvfb xauth xdotool libgl1-mesa-dri zip unzip file binutils-mingw-w64-x86-64
