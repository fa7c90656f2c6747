#!/usr/bin/env bash
# Installs the add-on's zip through Blender's add-on installer into an empty user scripts folder (nothing
# reaches the machine's Blender configuration), then in Blender: imports an example scene, runs Skin
# Sections on it, and writes the skin of the module the zip carries as OBJ, which must be tsxskin's.
#   test-addon-zip.sh ADDON_ZIP TSXSKIN
set -euo pipefail
zip=$(realpath "$1") tsxskin=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/scripts" "$home/config"
export BLENDER_USER_SCRIPTS="$home/scripts" BLENDER_USER_CONFIG="$home/config" TMPDIR="$home"
unset VELDAMO_SKIN_LIBRARY PYTHONPATH
scene=$root/examples/vase.json
"$tsxskin" "$scene" --obj "$home/tsxskin.obj" > /dev/null

blender -b --factory-startup --python-exit-code 1 --python-expr "
import importlib, os, bpy
zip_path, scene, out, home = r'$zip', r'$scene', r'$home/addon.obj', r'$home'
assert bpy.ops.preferences.addon_install(filepath=zip_path, overwrite=True) == {'FINISHED'}
assert bpy.ops.preferences.addon_enable(module='veldamo_skin') == {'FINISHED'}
module = importlib.import_module('veldamo_skin.veldamo')
library = os.path.realpath(str(module.library_path()))
assert library.startswith(os.path.realpath(home)), f'the add-on loaded {library}, not the library it carries'
before = set(bpy.data.objects)
assert bpy.ops.import_scene.veldamo_scene(filepath=scene) == {'FINISHED'}
imported = set(bpy.data.objects) - before
group = next(o for o in imported if o.type == 'EMPTY' and o.parent is None)
bpy.context.view_layer.objects.active = group
before = set(bpy.data.objects)
assert bpy.ops.object.veldamo_skin_sections() == {'FINISHED'}
made = [o for o in set(bpy.data.objects) - before if o.type == 'MESH']
assert len(made) == 1 and len(made[0].data.vertices) > 0, made
with module.Scene.load(scene) as loaded:
    loaded.skin().write_obj(out)
print('the add-on from', zip_path, 'skinned', scene, 'with', library)
"
cmp "$home/tsxskin.obj" "$home/addon.obj" || { echo "FAILED: the add-on's skin is not tsxskin's" >&2; exit 1; }
echo "the add-on's zip installs in Blender and skins as tsxskin does"
