"""The add-on in a real Blender, headless: installed from its zip through Blender's own installer, then
every example imported and skinned with and without "Apply Rotation of Axes" and compared with tsxskin's
skin bit for bit, every message, undo, the option's axes, export to tsxskin, and disable/enable.

blender -b --factory-startup --python-exit-code 1 --python tests/blender/test_addon.py -- \
    --zip dist/veldamo_skin-V.zip --tsxskin build/native/tools/tsxskin --examples examples
(tests/blender/run-tests.sh sets a temporary BLENDER_USER_SCRIPTS and runs it.)
"""

from __future__ import annotations

import glob
import json
import math
import os
import sys
import tempfile
import unittest

import bpy
import numpy as np
from mathutils import Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import blender_support as support  # noqa: E402

OPTIONS = support.arguments("--zip", "--tsxskin", "--examples")
EXAMPLES = os.path.abspath(OPTIONS["--examples"])
TSXSKIN = os.path.abspath(OPTIONS["--tsxskin"])

UNSUITABLE = "VLX : 02 - This is unsuitable object for skin."

# Where Blender cannot hold what a scene file holds, the add-on's result differs from tsxskin's on the
# file itself; each row says what Blender gives instead and why.
BLENDER_DIFFERS = {
    # A one-polygon mesh is how a section is drawn in Blender: the one-face polyhedron becomes a section.
    "one-face.json": None,
    # Blender has no polygon of two corners: the import keeps such a face as an edge, and a mesh without
    # polygons is no section.
    "two-vertex-sections.json": UNSUITABLE,
}

# What tsxskin refuses for want of a group, Blender does not offer: the menu item is greyed out, and
# Blender tells why beside it (its poll message).
NO_GROUP = "Select the group of sections: the empty they are parented to"
GREYED_OUT = {
    "no-selection.json": NO_GROUP,
    "not-a-group.json": '"A" is in no group: select the empty its sections are parented to',
}


def import_example(path: str) -> None:
    operator = (bpy.ops.import_scene.veldamo_obj_sections if path.endswith(".obj")
                else bpy.ops.import_scene.veldamo_scene)
    assert operator(filepath=path) == {'FINISHED'}


def skin_examples():
    return sorted(glob.glob(os.path.join(EXAMPLES, "*.json")) + glob.glob(os.path.join(EXAMPLES, "*.obj")))


class Read:
    """One node of a scene file as the library reads it, its arrays copied out of the library's memory."""

    def __init__(self, node) -> None:
        self.kind = node.type_code
        self.axes_orientation = np.array(node.axes.orientation) if self.kind in (201, 202) else None
        if self.kind == 201:
            self.vertices = np.array(node.vertices)
            self.face_sizes, self.corners = np.array(node.faces.sizes), np.array(node.faces.indices)
            self.transform = np.array(node.transform)


def nodes_by_name(path: str) -> dict:
    """Every node of a scene file by name, with its parent's name (None at the top); and the selection's
    name."""
    veldamo = support.addon("library").module()

    with veldamo.Scene.load(path) as scene:
        found = {node.name: (Read(node), node.parent.name if node.parent is not None else None)
                 for node in scene.nodes}
        return found, scene.selection.name if scene.selection is not None else None


def export_scene(folder: str) -> str:
    path = os.path.join(folder, "scene.json")
    assert bpy.ops.export_scene.veldamo_scene(filepath=path) == {'FINISHED'}
    return path


class Installed(unittest.TestCase):
    def test_the_operator_and_the_bundled_library_come_from_the_installed_zip(self):
        package = support.addon()
        folder = support.user_folder()
        self.assertTrue(package.__file__.startswith(folder), package.__file__)
        veldamo = support.addon("library").module()
        self.assertTrue(str(veldamo.library_path()).startswith(os.path.dirname(package.__file__) + os.sep),
                        veldamo.library_path())
        folder = os.path.dirname(veldamo.__file__)
        self.assertTrue(os.path.isfile(os.path.join(folder, "veldamo_skin.dll")))

    def test_the_option_is_named_as_in_the_tool_window(self):
        properties = bpy.ops.object.veldamo_skin_sections.get_rna_type().properties
        self.assertEqual(properties["apply_axes_rotation"].name, "Apply Rotation of Axes")
        self.assertEqual(bpy.ops.object.veldamo_skin_sections.get_rna_type().name, "Skin Sections")

    def test_names_sort_as_the_outliner_sorts_them(self):
        ordering = support.addon("ordering")

        # Digit runs by value, letters without case, a full stop first, a name before its longer names.
        names = ["Ring10", "Ring2", "ring1", "Ring1", "A.b", "A 1.b", "Ring", "S001", "S1", "S01", "Ring-1"]
        ordered = sorted(names, key=ordering.sort_key)
        self.assertEqual(ordered, ["A.b", "A 1.b", "Ring", "Ring-1", "Ring1", "ring1", "Ring2", "Ring10",
                                   "S001", "S01", "S1"])

    def test_menus_hold_the_entries(self):
        io_operators, skin_operator = support.addon("io_operators"), support.addon("skin_operator")

        self.assertIn(skin_operator.menu_entry, bpy.types.VIEW3D_MT_object._dyn_ui_initialize())
        self.assertIn(io_operators.import_menu_entries, bpy.types.TOPBAR_MT_file_import._dyn_ui_initialize())
        self.assertIn(io_operators.export_menu_entry, bpy.types.TOPBAR_MT_file_export._dyn_ui_initialize())


class Examples(unittest.TestCase):
    def setUp(self):
        support.clear_scene()

    def test_each_example_skins_as_tsxskin_does_with_and_without_the_option(self):
        for path in skin_examples():
            for option in (False, True):
                with self.subTest(example=os.path.basename(path), apply_axes_rotation=option):
                    support.clear_scene()
                    import_example(path)
                    group = bpy.context.view_layer.objects.active
                    before = set(bpy.data.objects)
                    expected = support.tsxskin(TSXSKIN, path, option)
                    result, error = support.skin_operator(option)
                    if expected.returncode != 0:  # z-axis-turned.json with the option
                        self.assertEqual(support.reported_errors(error), expected.messages)
                        self.assertEqual(set(bpy.data.objects), before)
                        continue
                    self.assertEqual(result, {'FINISHED'}, error)
                    added = set(bpy.data.objects) - before
                    self.assertEqual(len(added), 1)
                    skin = added.pop()
                    self.assertEqual(skin.name, f"{group.name} skin")
                    self.assertEqual(list(skin.users_collection), list(group.users_collection))
                    self.assertIs(bpy.context.view_layer.objects.active, skin)
                    self.assertEqual(list(bpy.context.view_layer.objects.selected), [skin])
                    vertices, faces = support.mesh_arrays(skin)
                    self.assertTrue(support.same_bits(vertices, expected.vertices))
                    self.assertEqual(faces, expected.faces)
                    self.assertTrue(support.edges_agree_with_blender(skin.data))

    def test_the_option_changes_the_start_vertices_of_the_twisted_sections_only(self):
        changed = {}
        for name in ("twisted.json", "vase.json"):
            skins = []
            for option in (False, True):
                support.clear_scene()
                import_example(os.path.join(EXAMPLES, name))
                support.skin_operator(option)
                skins.append(support.mesh_arrays(bpy.context.view_layer.objects.active)[0])
            changed[name] = not support.same_bits(*skins)
        self.assertEqual(changed, {"twisted.json": True, "vase.json": False})

    def test_each_error_example_reports_its_message_and_adds_nothing(self):
        for path in sorted(glob.glob(os.path.join(EXAMPLES, "errors", "*.json"))):
            name = os.path.basename(path)
            option = name == "z-axis-turned.json"
            with self.subTest(example=name):
                support.clear_scene()
                import_example(path)
                before = (set(bpy.data.objects), len(bpy.data.meshes))
                result, error = support.skin_operator(option)
                if name in GREYED_OUT:
                    self.assertFalse(bpy.ops.object.veldamo_skin_sections.poll())
                    self.assertEqual(support.poll_message(error), GREYED_OUT[name])
                elif name in BLENDER_DIFFERS:
                    expected = BLENDER_DIFFERS[name]
                    if expected is None:
                        self.assertEqual(result, {'FINISHED'}, error)
                        continue
                    self.assertEqual(support.reported_errors(error), [expected])
                else:
                    run = support.tsxskin(TSXSKIN, path, option)
                    self.assertNotEqual(run.returncode, 0)
                    self.assertEqual(support.reported_errors(error), run.messages)
                self.assertEqual(result, {'CANCELLED'})
                self.assertEqual((set(bpy.data.objects), len(bpy.data.meshes)), before)

    def test_a_group_placed_at_its_axes_leaves_its_sections_where_the_file_puts_them(self):
        scene = ('{"selection": "G", "nodes": [{"name": "G", "type": "group", "axes": {"position": [5, 0, 0], '
                 '"orientation": [[0, 1, 0], [-1, 0, 0], [0, 0, 1]]}, "children": [{"name": "A", '
                 '"type": "polyhedron", "vertices": [[1, 0, 0], [0, 1, 0], [-1, 0, 0]], '
                 '"transform": [[2, 0, 0, 1], [0, 1, 0, 2], [0, 0, 1, 3]]}]}]}')
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "placed.json")
            with open(path, "w", encoding="utf-8") as text:
                text.write(scene)
            import_example(path)
        bpy.context.view_layer.update()
        group, section = bpy.data.objects["G"], bpy.data.objects["A"]
        np.testing.assert_allclose(np.array(group.matrix_world),
                                   [[0, -1, 0, 5], [1, 0, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]], atol=1e-6)
        np.testing.assert_allclose(np.array(section.matrix_world),
                                   [[2, 0, 0, 1], [0, 1, 0, 2], [0, 0, 1, 3], [0, 0, 0, 1]], atol=1e-6)
        self.assertEqual(len(section.data.polygons), 1)

    def test_import_warns_of_children_the_file_lists_out_of_name_order(self):
        library, to_blender = support.addon("library"), support.addon("to_blender")

        found = {}
        for path in skin_examples() + [os.path.join(EXAMPLES, "errors", "other-object.json")]:
            support.clear_scene()
            with library.read_scene(path) as scene:
                found[os.path.basename(path)] = to_blender.build(bpy.context, scene).reordered
        self.assertEqual({name: groups for name, groups in found.items() if groups},
                         {"vase.json": ["the scene"], "other-object.json": ['"G"']})

    def test_skin_sections_is_greyed_out_saying_why_where_there_is_no_group(self):
        import_example(os.path.join(EXAMPLES, "vase.json"))
        vase = bpy.data.objects["Vase"]
        bpy.ops.mesh.primitive_cube_add()
        cube = bpy.context.active_object
        cases = [("nothing active", None, NO_GROUP),
                 ("a mesh outside any group", cube,
                  f'"{cube.name}" is in no group: select the empty its sections are parented to')]
        for what, active, expected in cases:
            with self.subTest(active=what):
                bpy.context.view_layer.objects.active = active
                self.assertFalse(bpy.ops.object.veldamo_skin_sections.poll())
                self.assertEqual(support.poll_message(support.skin_operator(False)[1]), expected)
        with self.subTest(active="the cube in Edit Mode"):
            bpy.context.view_layer.objects.active = cube
            bpy.ops.object.mode_set(mode='EDIT')
            try:
                self.assertEqual(support.poll_message(support.skin_operator(False)[1]),
                                 "Switch to Object Mode to skin sections")
            finally:
                bpy.ops.object.mode_set(mode='OBJECT')
        bpy.context.view_layer.objects.active = vase
        self.assertTrue(bpy.ops.object.veldamo_skin_sections.poll())

    def test_a_refused_file_is_reported_and_adds_nothing(self):
        cases = [("broken.json", '{"selection": null, "nodes": [', "broken.json"),
                 ("bad-index.json", '{"selection": null, "nodes": [{"name": "A", "type": "polyhedron", '
                  '"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 5], [5, 1, 0]]}]}',
                  '"A": a face names vertex 5, which it does not have')]
        for name, text, expected in cases:
            with self.subTest(file=name), tempfile.TemporaryDirectory() as folder:
                support.clear_scene()
                path = os.path.join(folder, name)
                with open(path, "w", encoding="utf-8") as out:
                    out.write(text)
                with self.assertRaises(RuntimeError) as raised:
                    bpy.ops.import_scene.veldamo_scene(filepath=path)
                self.assertIn(expected, str(raised.exception))
                self.assertEqual((len(bpy.data.objects), len(bpy.data.meshes)), (0, 0))

    def test_export_writes_back_what_the_import_read(self):
        names = [os.path.basename(path) for path in skin_examples()] + ["errors/other-object.json"]
        for name in names:
            with self.subTest(example=name), tempfile.TemporaryDirectory() as folder:
                support.clear_scene()
                path = os.path.join(EXAMPLES, name)
                import_example(path)
                (before, selected), (after, written_selection) = nodes_by_name(path), nodes_by_name(export_scene(folder))
                self.assertEqual(written_selection, selected)
                self.assertEqual(sorted(after), sorted(before))
                for node_name, (node, parent) in before.items():
                    written_node, written_parent = after[node_name]
                    self.assertEqual((written_node.kind, written_parent), (node.kind, parent), node_name)
                    if node.kind not in (201, 202):
                        continue
                    # The axes' directions are what the option reads; a section's axes position is its
                    # own position in Blender (the command reads no section's axes position).
                    self.assertTrue(support.same_bits(written_node.axes_orientation, node.axes_orientation),
                                    node_name)
                    if node.kind != 201:
                        continue
                    self.assertTrue(support.same_bits(written_node.vertices, node.vertices), node_name)
                    self.assertEqual(written_node.face_sizes.tolist(), node.face_sizes.tolist(), node_name)
                    self.assertEqual(written_node.corners.tolist(), node.corners.tolist(), node_name)
                    # Blender makes a world matrix by products: a negative zero may come out as zero.
                    self.assertTrue(np.array_equal(written_node.transform, node.transform), node_name)


def add_section(name, parent, vertices=8, radius=1.0, location=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1)):
    """A circle of one polygon, as a user draws a section (Add > Mesh > Circle, Fill Type N-Gon), placed
    by its location, rotation and scale in its parent's frame."""
    bpy.ops.mesh.primitive_circle_add(vertices=vertices, radius=radius, fill_type='NGON')
    obj = bpy.context.active_object
    obj.name = name
    obj.parent = parent
    obj.location, obj.rotation_euler, obj.scale = location, rotation, scale
    bpy.context.view_layer.update()
    return obj


def add_group(name, parent=None, location=(0, 0, 0), rotation=(0, 0, 0)):
    obj = bpy.data.objects.new(name, None)
    bpy.context.collection.objects.link(obj)
    obj.location, obj.rotation_euler = location, rotation
    if parent is not None:
        obj.parent = parent
    bpy.context.view_layer.update()
    return obj


def make_active(obj):
    for other in bpy.context.view_layer.objects:
        other.select_set(False)
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj


class BuiltInBlender(unittest.TestCase):
    """Sections drawn in Blender, moved, turned and scaled by hand: the skin equals tsxskin's on the
    exported scene, so the export carries what the operator saw."""

    def setUp(self):
        support.clear_scene()

    def vase(self, group_rotation=(0, 0, 0)):
        group = add_group("Vase", rotation=group_rotation)
        middle = add_group("Middle", parent=group)
        # Names out of creation order: the outliner's order (Ring2 before Ring10) is the sections' order.
        add_section("Ring10", group, location=(0, 0, 3), rotation=(0, 0, 0.3), scale=(0.6, 0.6, 1))
        add_section("Ring2", group, location=(0, 0, 0), rotation=(0, 0, 0.1))
        add_section("Ring3", middle, location=(0, 0, 1), rotation=(0, 0, -0.7), scale=(1.3, 1.2, 1))
        add_section("Ring4", middle, location=(0.1, 0, 2), rotation=(0, 0, 1.1))
        bpy.context.view_layer.update()
        make_active(group)
        return group

    def check_against_tsxskin(self, option):
        result, error = support.skin_operator(option)
        self.assertEqual(result, {'FINISHED'}, error)
        skin = bpy.context.view_layer.objects.active
        vertices, faces = support.mesh_arrays(skin)
        bpy.data.objects.remove(skin)
        make_active(bpy.data.objects["Vase"])
        with tempfile.TemporaryDirectory() as folder:
            expected = support.tsxskin(TSXSKIN, export_scene(folder), option)
        self.assertEqual(expected.returncode, 0, expected.messages)
        self.assertTrue(support.same_bits(vertices, expected.vertices))
        self.assertEqual(faces, expected.faces)
        return vertices

    def test_sections_drawn_in_blender_skin_as_tsxskin_skins_their_export(self):
        for group_rotation in ((0, 0, 0), (math.pi / 2, 0, 0.4)):
            for option in (False, True):
                with self.subTest(group_rotation=group_rotation, apply_axes_rotation=option):
                    support.clear_scene()
                    self.vase(group_rotation)
                    self.check_against_tsxskin(option)

    def test_sections_come_in_outliner_order(self):
        self.vase()
        from_blender = support.addon("from_blender")

        with from_blender.group_scene(bpy.data.objects["Vase"]) as scene:
            names = [node.name for node in support.depth_first(scene)]
        self.assertEqual(names, ["Vase", "Middle", "Ring3", "Ring4", "Ring2", "Ring10"])

    def test_the_option_follows_the_group_and_refuses_a_section_tilted_against_it(self):
        # The group lies on its side; its sections are turned about the group's Z only: the option works.
        group = self.vase(group_rotation=(math.pi / 2, 0, 0))
        plain = self.check_against_tsxskin(False)
        make_active(group)
        applied = self.check_against_tsxskin(True)
        self.assertFalse(support.same_bits(plain, applied))
        # A section tilted against the group is refused with the option, as in trueSpace.
        ring = bpy.data.objects["Ring4"]
        ring.rotation_euler = (0.3, 0, 1.1)
        bpy.context.view_layer.update()
        make_active(group)
        result, error = support.skin_operator(True)
        self.assertEqual(support.reported_errors(error),
                         ['VLX : 06 - Direction of Z Axis is changed. Can not use "Apply Rotation of Axis".'])

    def test_unsuitable_children_are_refused_as_the_command_says(self):
        cases = [("a cube (six polygons)", lambda: bpy.ops.mesh.primitive_cube_add()),
                 ("a camera", lambda: bpy.ops.object.camera_add()),
                 ("a mesh without polygons", lambda: bpy.ops.mesh.primitive_circle_add(fill_type='NOTHING')),
                 ("an empty without children", lambda: bpy.ops.object.empty_add())]
        for what, add in cases:
            with self.subTest(child=what):
                support.clear_scene()
                group = add_group("G")
                add_section("A", group)
                add()
                bpy.context.active_object.parent = group
                make_active(group)
                before = set(bpy.data.objects)
                result, error = support.skin_operator(False)
                self.assertEqual(support.reported_errors(error), [UNSUITABLE])
                self.assertEqual(set(bpy.data.objects), before)


def write_file(folder: str, name: str, text: str) -> str:
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    return path


def triangle(name: str, z: float) -> str:
    return json.dumps({"name": name, "type": "polyhedron", "vertices": [[1, 0, z], [0, 1, z], [-1, 0, z]]})


def nested_groups(depth: int) -> str:
    """A scene file of ``depth`` groups each inside the one before, two sections in the innermost; written
    as text (Python's own JSON writer recurses)."""
    text = f'{{"name": "G{depth}", "type": "group", "children": [{triangle("A", 0)}, {triangle("B", 1)}]}}'
    for level in range(depth - 1, 0, -1):
        text = f'{{"name": "G{level}", "type": "group", "children": [{text}]}}'
    return f'{{"selection": "G1", "nodes": [{text}]}}'


def counts() -> tuple:
    return len(bpy.data.objects), len(bpy.data.meshes), len(bpy.data.lights)


class Faults(unittest.TestCase):
    """What a Blender user ran into: each case a file or scene that went wrong before."""

    def setUp(self):
        support.clear_scene()

    def skin_as_tsxskin(self, path: str) -> None:
        """Skin Sections on the active object gives tsxskin's skin of ``path`` bit for bit."""
        result, error = support.skin_operator(False)
        self.assertEqual(result, {'FINISHED'}, error)
        expected = support.tsxskin(TSXSKIN, path, False)
        self.assertEqual(expected.returncode, 0, expected.messages)
        vertices, faces = support.mesh_arrays(bpy.context.view_layer.objects.active)
        self.assertTrue(support.same_bits(vertices, expected.vertices))
        self.assertEqual(faces, expected.faces)

    def test_export_writes_every_object_or_refuses_naming_what_it_cannot(self):
        group = add_group("G")
        section = add_section("A", group)
        add_section("B", group, location=(0, 0, 1))
        bpy.ops.object.camera_add()
        camera = bpy.context.active_object
        bpy.ops.object.light_add(type='POINT')
        light = bpy.context.active_object
        make_active(group)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "scene.json")
            # Top-level objects of any kind are written.
            self.assertEqual(bpy.ops.export_scene.veldamo_scene(filepath=path), {'FINISHED'})
            self.assertEqual(sorted(nodes_by_name(path)[0]), sorted(obj.name for obj in bpy.context.scene.objects))
            os.remove(path)
            # Under a mesh and under a light: no scene file holds that; refused, naming them, no file.
            camera.parent, light.parent = section, camera
            with self.assertRaises(RuntimeError) as raised:
                bpy.ops.export_scene.veldamo_scene(filepath=path)
            self.assertIn(f'"{camera.name}" (under "A")', str(raised.exception))
            self.assertIn(f'"{light.name}" (under "{camera.name}")', str(raised.exception))
            self.assertFalse(os.path.exists(path))

    def test_hierarchies_deeper_than_pythons_recursion_limit(self):
        depth = 2 * sys.getrecursionlimit()
        with tempfile.TemporaryDirectory() as folder:
            path = write_file(folder, "deep.json", nested_groups(depth))
            import_example(path)
            self.assertEqual(len(bpy.data.objects), depth + 2)
            self.assertEqual(bpy.context.view_layer.objects.active.name, "G1")
            self.skin_as_tsxskin(path)
            bpy.data.objects.remove(bpy.context.view_layer.objects.active)
            make_active(bpy.data.objects["G1"])
            exported = export_scene(folder)
            self.assertEqual(len(nodes_by_name(exported)[0]), depth + 2)
            self.skin_as_tsxskin(exported)

    def test_an_import_that_fails_part_way_leaves_nothing_behind(self):
        library, to_blender = support.addon("library"), support.addon("to_blender")
        add_group("The user's own")
        before = counts()
        made = to_blender.make_mesh

        def fails_on_the_third(*arguments, **options):
            fails_on_the_third.calls += 1
            if fails_on_the_third.calls == 3:
                raise MemoryError("no memory for the third mesh")
            return made(*arguments, **options)

        fails_on_the_third.calls = 0
        to_blender.make_mesh = fails_on_the_third
        try:
            with library.read_scene(os.path.join(EXAMPLES, "vase.json")) as scene, \
                    self.assertRaises(MemoryError):
                to_blender.build(bpy.context, scene)
        finally:
            to_blender.make_mesh = made
        self.assertEqual(fails_on_the_third.calls, 3)
        self.assertEqual(counts(), before)
        self.assertIn("The user's own", bpy.data.objects)

    def test_the_files_selection_is_made_active_whatever_its_name(self):
        cases = [
            # OBJ sections, one named like the file: the group (named after the file) is the selection.
            ("ring.obj", "o ring\nv 1 0 0\nv 0 1 0\nv -1 0 0\nf 1 2 3\n"
                         "o top\nv 1 0 1\nv 0 1 1\nv -1 0 1\nf 4 5 6\n"),
            # A group and its section of one name, the group selected by its place.
            ("shared.json", json.dumps({"selection": [0], "nodes": [{"name": "S", "type": "group", "children": [
                json.loads(triangle("S", 0)), json.loads(triangle("T", 1))]}]})),
            # Nothing named at all.
            ("unnamed.json", json.dumps({"selection": [0], "nodes": [{"name": "", "type": "group", "children": [
                json.loads(triangle("", 0)), json.loads(triangle("", 1))]}]})),
        ]
        for name, text in cases:
            with self.subTest(file=name), tempfile.TemporaryDirectory() as folder:
                support.clear_scene()
                path = write_file(folder, name, text)
                import_example(path)
                active = bpy.context.view_layer.objects.active
                self.assertEqual(active.type, 'EMPTY')
                self.assertEqual(list(bpy.context.view_layer.objects.selected), [active])
                self.assertEqual(len(active.children), 2)
                self.skin_as_tsxskin(path)

    def test_names_past_blenders_limit_keep_the_files_order(self):
        prefix = "Section of the long vase that a user names with every details "  # 62 bytes
        self.assertEqual(len(prefix.encode()), 62)
        families = {
            "digits cut apart": [f"{prefix}{index}" for index in (8, 9, 10, 11, 12)],
            "one long common start": [f"{prefix}and more words, ring {index:02d}" for index in range(1, 13)],
            "characters of three bytes cut": [f"断面{'の' * 20}{index}" for index in range(1, 6)],
        }
        ordering = support.addon("ordering")
        for what, names in families.items():
            with self.subTest(names=what), tempfile.TemporaryDirectory() as folder:
                support.clear_scene()
                self.assertTrue(ordering.in_order(names))
                children = [json.loads(triangle(name, float(z))) for z, name in enumerate(names)]
                path = write_file(folder, "long.json", json.dumps(
                    {"selection": "G", "nodes": [{"name": "G", "type": "group", "children": children}]}))
                library, to_blender = support.addon("library"), support.addon("to_blender")
                with library.read_scene(path) as scene:
                    imported = to_blender.build(bpy.context, scene)
                self.assertEqual(imported.reordered, [])
                given = dict(imported.shortened)
                self.assertEqual(sorted(given), sorted(name for name in names if len(name.encode()) > 63))
                held = [obj.name for obj in ordering.by_name(bpy.data.objects["G"].children)]
                self.assertTrue(all(len(name.encode()) <= 63 for name in held), held)
                self.assertEqual(held, [given.get(name, name) for name in names])
                self.skin_as_tsxskin(path)

    def test_names_blender_cannot_hold_keep_the_files_order_and_are_told(self):
        # The module gives a NUL of a name as "\0" and a byte that is not UTF-8 as a lone surrogate, neither
        # of which a Blender name holds. A scene file holds a NUL as an escape and refuses bytes that are not
        # UTF-8; an OBJ file holds such bytes in its names as they are.
        families = {  # each name as the file holds it, and as the module gives it
            "NULs": ("json", [(b"Ring\\u0000A", "Ring\0A"), (b"Ring\\u0000B", "Ring\0B"), (b"Rings", "Rings")]),
            "bytes that are not UTF-8": ("obj", [(b"Ring\xff1", "Ring\udcff1"), (b"Ring\xff2", "Ring\udcff2")]),
            "two names that would become one": ("obj", [(b"S\xfe", "S\udcfe"), (b"S\xff", "S\udcff")]),
        }
        ordering = support.addon("ordering")
        for what, (kind, rows) in families.items():
            with self.subTest(names=what), tempfile.TemporaryDirectory() as folder:
                support.clear_scene()
                raw, names = [row[0] for row in rows], [row[1] for row in rows]
                self.assertTrue(ordering.in_order(names), names)
                path = os.path.join(folder, "names." + kind)
                with open(path, "wb") as out:
                    if kind == "json":
                        children = b", ".join(
                            triangle("@", float(z)).encode().replace(b'"@"', b'"' + name + b'"')
                            for z, name in enumerate(raw))
                        out.write(b'{"selection": "names", "nodes": [{"name": "names", "type": "group", '
                                  b'"children": [' + children + b"]}]}")
                    else:
                        for z, name in enumerate(raw):
                            out.write(b"o %s\nv 1 0 %d\nv 0 1 %d\nv -1 0 %d\nf -3 -2 -1\n" % (name, z, z, z))
                library, to_blender = support.addon("library"), support.addon("to_blender")
                with library.read_scene(path) as scene:
                    self.assertEqual([node.name for node in scene.nodes][1:], names)
                    imported = to_blender.build(bpy.context, scene)
                self.assertEqual(imported.reordered, [])
                self.assertEqual(imported.shortened, [])
                given = dict(imported.replaced)
                self.assertEqual(sorted(given, key=ordering.sort_key), [name for name in names if name != "Rings"])
                self.assertTrue(all("\ufffd" in name and "\0" not in name for name in given.values()), given)
                held = [obj.name for obj in ordering.by_name(bpy.data.objects["names"].children)]
                self.assertEqual(held, [given.get(name, name) for name in names])
                # Through the operator: no failure, and the skin is tsxskin's of the same file.
                support.clear_scene()
                import_example(path)
                self.skin_as_tsxskin(path)

    def test_a_missing_or_broken_library_is_one_message(self):
        library = support.addon("library")
        veldamo = library.module()
        import_example(os.path.join(EXAMPLES, "vase.json"))
        failures = [veldamo.LibraryNotFoundError("veldamo: the skin library libveldamo_skin.so was found "
                                                 "nowhere; looked at:\n  /a/libveldamo_skin.so (beside the "
                                                 "package)\n  /b/libveldamo_skin.so (in the checkout)"),
                    ImportError("veldamo: the skin library /a/libveldamo_skin.so cannot be loaded: invalid ELF "
                                "header")]
        found = library._bundled
        with tempfile.TemporaryDirectory() as folder:
            operations = {"Skin Sections": lambda: bpy.ops.object.veldamo_skin_sections(),
                          "Import": lambda: bpy.ops.import_scene.veldamo_scene(
                              filepath=os.path.join(EXAMPLES, "twisted.json")),
                          "Export": lambda: bpy.ops.export_scene.veldamo_scene(
                              filepath=os.path.join(folder, "out.json"))}
            for failure in failures:
                def unusable(failure=failure):
                    raise failure
                library._bundled = unusable
                try:
                    for what, run in operations.items():
                        with self.subTest(failure=type(failure).__name__, operation=what):
                            before = counts()
                            with self.assertRaises(RuntimeError) as raised:
                                run()
                            text = str(raised.exception)
                            self.assertNotIn("Traceback", text)
                            errors = support.reported_errors(text)
                            self.assertEqual(len(errors), 1, text)
                            self.assertTrue(errors[0].startswith("The skin library cannot be used: the skin "
                                                                 "library "), errors[0])
                            self.assertEqual(counts(), before)
                finally:
                    library._bundled = found
            self.assertFalse(os.path.exists(os.path.join(folder, "out.json")))

    def test_the_library_file_gone_from_the_installed_add_on_is_one_message(self):
        library = support.addon("library")
        veldamo = library.module()
        loaded = sys.modules[veldamo.__name__ + "._library"]
        path = str(veldamo.library_path())
        import_example(os.path.join(EXAMPLES, "vase.json"))
        # The library as on a machine where it was never installed: no file, nothing loaded yet.
        kept, loaded._loaded = loaded._loaded, None
        os.rename(path, path + ".away")
        try:
            with self.assertRaises(RuntimeError) as raised:
                bpy.ops.object.veldamo_skin_sections()
        finally:
            os.rename(path + ".away", path)
            loaded._loaded = kept
        errors = support.reported_errors(str(raised.exception))
        self.assertEqual(len(errors), 1, str(raised.exception))
        self.assertTrue(errors[0].startswith(f"The skin library cannot be used: the skin library "
                                             f"{os.path.basename(path)} was not found. Looked for: {path}"),
                        errors[0])
        self.assertEqual(support.skin_operator(False)[0], {'FINISHED'})

    def test_a_section_active_skins_its_group_and_says_so(self):
        for example, section in (("vase.json", "Ring3"), ("nested-groups.json", None)):
            with self.subTest(example=example):
                support.clear_scene()
                path = os.path.join(EXAMPLES, example)
                import_example(path)
                group = bpy.context.view_layer.objects.active
                if section is None:  # a section inside a sub-group: the outermost group is skinned
                    sub = next(child for child in group.children if child.type == 'EMPTY')
                    section = next(child.name for child in sub.children if child.type == 'MESH')
                make_active(bpy.data.objects[section])
                self.skin_as_tsxskin(path)
                self.assertEqual(bpy.context.view_layer.objects.active.name, f"{group.name} skin")

    def test_the_skin_runs_through_its_sections_unless_asked_otherwise(self):
        from_blender = support.addon("from_blender")
        import_example(os.path.join(EXAMPLES, "twisted.json"))
        group = bpy.context.view_layer.objects.active
        with from_blender.group_scene(group) as scene:
            sections = [bpy.data.objects[node.name] for node in support.depth_first(scene) if node.type_code == 201]
        self.assertEqual(support.skin_operator(False)[0], {'FINISHED'})
        through = bpy.context.view_layer.objects.active
        placed, _ = support.mesh_arrays(through)
        # Every ring lies on its section: the skin's vertices in the world are the sections' own.
        world = [tuple(section.matrix_world @ vertex.co) for section in sections for vertex in section.data.vertices]
        skin = [tuple(through.matrix_world @ Vector(vertex)) for vertex in placed]
        np.testing.assert_allclose(sorted(skin), sorted(world), atol=1e-5)
        make_active(group)
        self.assertEqual(support.skin_operator(False, on_sections=False)[0], {'FINISHED'})
        below, _ = support.mesh_arrays(bpy.context.view_layer.objects.active, np.eye(4))
        self.assertTrue(support.same_bits(below, placed))

    def test_labels_and_tooltips_speak_blenders_language(self):
        io_operators, skin_operator = support.addon("io_operators"), support.addon("skin_operator")
        texts = []
        for operator in (skin_operator.VELDAMO_OT_skin_sections, io_operators.VELDAMO_OT_import_scene,
                         io_operators.VELDAMO_OT_import_obj_sections, io_operators.VELDAMO_OT_export_scene):
            rna = operator.bl_rna
            texts += [rna.name, rna.description] + [p.name + " " + p.description for p in rna.properties]
        self.assertFalse([text for text in texts if "tsxskin" in text.lower()])

        class Layout:
            def __init__(self):
                self.entries = []

            def operator(self, idname, text=""):
                self.entries.append(text)

        menu = type("Menu", (), {"layout": Layout()})()
        io_operators.import_menu_entries(menu, bpy.context)
        self.assertEqual(menu.layout.entries, ["VELDAMO scene (.json)", "OBJ sections (.obj)"])


class LiveSkin(unittest.TestCase):
    """A skin made with "Live" follows its sections through Blender's dependency graph updates."""

    def setUp(self):
        support.clear_scene()
        self.live = support.addon("live")
        self.group = BuiltInBlender.vase(None)
        result, error = support.skin_operator(False, live=True)
        self.assertEqual(result, {'FINISHED'}, error)
        self.skin = bpy.context.view_layer.objects.active
        self.assertEqual(self.skin.name, "Vase skin")
        make_active(self.group)

    def tearDown(self):
        bpy.context.view_layer.objects.active = None

    def settle(self) -> int:
        """Lets Blender evaluate the change (and the handlers run); gives how many remakes it caused."""
        before = self.live.remade_count()
        bpy.context.view_layer.update()
        bpy.context.view_layer.update()  # a second evaluation: a skin that remade itself again would show
        return self.live.remade_count() - before

    def assert_follows(self, option=False):
        """The skin is the one Skin Sections makes of the sections as they are now, bit for bit."""
        vertices, faces = support.mesh_arrays(self.skin)
        with tempfile.TemporaryDirectory() as folder:
            make_active(self.group)
            expected = support.tsxskin(TSXSKIN, export_scene(folder), option)
        self.assertEqual(expected.returncode, 0, expected.messages)
        self.assertTrue(support.same_bits(vertices, expected.vertices))
        self.assertEqual(faces, expected.faces)
        self.assertTrue(support.edges_agree_with_blender(self.skin.data))

    def test_moving_turning_scaling_and_editing_a_section_remakes_the_skin_once(self):
        ring = bpy.data.objects["Ring3"]
        changes = {"moved": lambda: setattr(ring, "location", (0.4, 0.2, 1.1)),
                   "turned": lambda: setattr(ring, "rotation_euler", (0, 0, 0.9)),
                   "scaled": lambda: setattr(ring, "scale", (1.5, 0.8, 1)),
                   "its mesh edited": lambda: (ring.data.vertices[2].co.__setitem__(0, 1.7), ring.data.update()),
                   "the group moved": lambda: setattr(self.group, "location", (2, 0, 0))}
        for what, change in changes.items():
            with self.subTest(change=what):
                before, _ = support.mesh_arrays(self.skin)
                change()
                self.assertEqual(self.settle(), 1)
                after, _ = support.mesh_arrays(self.skin)
                self.assertFalse(support.same_bits(before, after))
                self.assert_follows()
        # A change elsewhere leaves the skin alone.
        bpy.ops.object.empty_add(location=(5, 5, 5))
        self.assertEqual(self.settle(), 0)

    def test_adding_and_removing_a_section_remakes_the_skin(self):
        rings = len(self.skin.data.vertices) // 8
        before = self.live.remade_count()
        add_section("Ring5", self.group, location=(0, 0, 4), scale=(0.5, 0.5, 1))  # Blender updates in between
        self.settle()
        # Blender may report the new member twice as it sorts out the new parent; nothing more follows.
        self.assertIn(self.live.remade_count() - before, (1, 2))
        self.assertEqual(self.settle(), 0)
        self.assertEqual(len(self.skin.data.vertices), (rings + 1) * 8)
        self.assert_follows()
        bpy.data.objects.remove(bpy.data.objects["Ring2"])
        self.assertEqual(self.settle(), 1)
        self.assertEqual(len(self.skin.data.vertices), rings * 8)
        self.assert_follows()

    def test_the_skins_own_edits_are_undone_and_it_says_so(self):
        made, _ = support.mesh_arrays(self.skin)
        self.skin.data.vertices[0].co.x += 1
        self.skin.data.update()
        self.assertEqual(self.settle(), 1)
        self.assertTrue(support.same_bits(support.mesh_arrays(self.skin)[0], made))
        self.assertIn("its own edits are undone", self.skin[self.live.MESSAGE_PROPERTY])
        self.skin.location.x = 3
        self.assertEqual(self.settle(), 1)
        self.assertTrue(support.same_bits(support.mesh_arrays(self.skin)[0], made))

    def test_sections_the_command_refuses_keep_the_last_skin_and_say_why(self):
        made, _ = support.mesh_arrays(self.skin)
        ring = bpy.data.objects["Ring4"]
        other = bpy.data.meshes.new("Hexagon")
        other.from_pydata([(1, 0, 0), (0.5, 0.8, 0), (-0.5, 0.8, 0), (-1, 0, 0), (-0.5, -0.8, 0), (0.5, -0.8, 0)],
                          [], [(0, 1, 2, 3, 4, 5)])
        ring.data = other
        self.settle()
        self.assertTrue(support.same_bits(support.mesh_arrays(self.skin)[0], made))
        self.assertIn("VLX : 04", self.skin[self.live.MESSAGE_PROPERTY])

    def test_the_live_skin_survives_saving_and_reopening_the_file(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "live.blend")
            bpy.ops.wm.save_as_mainfile(filepath=path)
            bpy.ops.wm.read_homefile(use_empty=True)
            self.assertNotIn("Vase skin", bpy.data.objects)
            bpy.ops.wm.open_mainfile(filepath=path)
        self.skin, self.group = bpy.data.objects["Vase skin"], bpy.data.objects["Vase"]
        self.assertTrue(self.live.is_live(self.skin))
        bpy.data.objects["Ring10"].location.z = 3.5
        self.assertEqual(self.settle(), 1)
        self.assert_follows()

    def test_without_live_the_skin_is_a_plain_mesh(self):
        bpy.data.objects.remove(self.skin)
        make_active(self.group)
        self.assertEqual(support.skin_operator(False)[0], {'FINISHED'})
        plain = bpy.context.view_layer.objects.active
        self.assertFalse(self.live.is_live(plain))
        made, _ = support.mesh_arrays(plain)
        bpy.data.objects["Ring3"].location.x = 0.5
        self.assertEqual(self.settle(), 0)
        self.assertTrue(support.same_bits(support.mesh_arrays(plain)[0], made))
        # The same for a live skin whose property is deleted.
        make_active(self.group)
        support.skin_operator(False, live=True)
        skin = bpy.context.view_layer.objects.active
        del skin[self.live.GROUP_PROPERTY]
        bpy.data.objects["Ring3"].location.x = 0.7
        self.assertEqual(self.settle(), 0)


class Undo(unittest.TestCase):
    """Blender keeps no undo steps in background mode (ed.undo cannot run there); the window test
    (window_test.py) takes the skin away with undo. Here: the operator asks for its undo step."""

    def test_skin_sections_registers_with_undo(self):
        self.assertFalse(bpy.ops.ed.undo.poll())
        options = bpy.types.OBJECT_OT_veldamo_skin_sections.bl_options
        self.assertEqual(set(options), {'REGISTER', 'UNDO'})


class DisableAndEnable(unittest.TestCase):
    def test_disable_removes_everything_and_enable_brings_it_back(self):
        io_operators, skin_operator = support.addon("io_operators"), support.addon("skin_operator")

        bpy.ops.preferences.addon_disable(module=support.PACKAGE)
        self.assertFalse(hasattr(bpy.types, "OBJECT_OT_veldamo_skin_sections"))
        self.assertNotIn(skin_operator.menu_entry, bpy.types.VIEW3D_MT_object._dyn_ui_initialize())
        self.assertNotIn(io_operators.import_menu_entries, bpy.types.TOPBAR_MT_file_import._dyn_ui_initialize())
        bpy.ops.preferences.addon_enable(module=support.PACKAGE)
        support.clear_scene()
        import_example(os.path.join(EXAMPLES, "vase.json"))
        self.assertEqual(support.skin_operator(False)[0], {'FINISHED'})


def main() -> None:
    support.install_addon(os.path.abspath(OPTIONS["--zip"]))
    suite = unittest.TestSuite()
    loader = unittest.TestLoader()
    for case in (Installed, Examples, BuiltInBlender, Faults, LiveSkin, Undo, DisableAndEnable):  # disabling last
        suite.addTests(loader.loadTestsFromTestCase(case))
    outcome = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    if not outcome.wasSuccessful():
        raise SystemExit(1)


main()
