#!/bin/sh
# Compiler launcher of the Windows build:  posix-threads.sh COMPILER ARGUMENTS...
# Runs the command with the posix thread model's flavour of the MinGW-w64 compiler (i686-w64-mingw32-g++-win32
# becomes i686-w64-mingw32-g++-posix), whose runtime has the std::mutex and std::thread that GoogleTest and the
# test program use.
set -eu
compiler=$1
shift
case $compiler in
*-win32) exec "${compiler%-win32}-posix" "$@" ;;
*) exec "$compiler" "$@" ;;
esac
