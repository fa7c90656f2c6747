# native-tsxskin.sh - sourced by the Windows test scripts, in the repository's root with $root set: sets
# `tsxskin` to the native tsxskin whose skins those made under Wine are compared with. VELDAMO_NATIVE_TSXSKIN
# names it, else build/native/tools/tsxskin is used, and built first when it is not there.
tsxskin=${VELDAMO_NATIVE_TSXSKIN:-}
if [ -z "$tsxskin" ]; then
  tsxskin=$root/build/native/tools/tsxskin
  if [ ! -x "$tsxskin" ]; then
    cmake --preset native
    cmake --build --preset native --target tsxskin
  fi
fi
