#!/usr/bin/env python3
"""The host tests: the cases, each a use of tsxhost as a person makes it, through the window driver
(host_driver.py) and the view's picture (view_picture.py).

    host_test.py --build BUILD_WINDOWS --examples EXAMPLES --output DIR [--tsxskin TSXSKIN] CASE

Run inside a Wine session on a virtual X screen (scripts/wine-run.sh PREFIX --unix ...).
"""
import argparse
import json
import os
import struct
import subprocess
import sys

from host_driver import (MESSAGE_BOX_TEXT, Failure, Host, Rect, Skipped, click, click_at, drag, hover, keys, type_text,
                         wait_for, wheel, windows_path)
from view_picture import settled_picture, view_window, wait_camera


WM_TIMER = 0x0113
STATUS_TIMER = 1  # the main window's timer that refreshes the status bar


# --- Skins compared with native tsxskin's -----------------------------------------------------------

def float_bits(text):
    return struct.unpack("<I", struct.pack("<f", float(text)))[0]


def saved_skins(path):
    """The polyhedra of the saved scene that a command made (the host names them "Skin 1", "Skin 2", ...),
    as (vertices, faces)."""
    with open(path, encoding="utf-8") as file:
        scene = json.load(file, parse_float=str, parse_int=str)
    skins = []
    for node in scene["nodes"]:
        if node.get("type") == "polyhedron" and node.get("name", "").startswith("Skin "):
            vertices = [tuple(float_bits(c) for c in vertex) for vertex in node["vertices"]]
            faces = [tuple(int(i) for i in face) for face in node["faces"]]
            skins.append((vertices, faces))
    return skins


def native_skin(options, scene, *tsxskin_options):
    if not options.tsxskin:
        raise Skipped("no native tsxskin given (configure with -DVELDAMO_NATIVE_TSXSKIN=build/native/tools/tsxskin),"
                      " so the saved skin is not compared")
    obj = os.path.join(options.output, os.path.basename(scene) + "".join(tsxskin_options) + ".native.obj")
    subprocess.run([options.tsxskin, scene, *tsxskin_options, "--obj", obj], check=True,
                   stderr=subprocess.DEVNULL)
    vertices, faces = [], []
    with open(obj, encoding="utf-8") as file:
        for line in file:
            words = line.split()
            if words and words[0] == "v":
                vertices.append(tuple(float_bits(c) for c in words[1:4]))
            elif words and words[0] == "f":
                faces.append(tuple(int(i) - 1 for i in words[1:]))
    return vertices, faces


def expect_same_skin(got, expected, what):
    if got[0] != expected[0]:
        differing = sum(1 for a, b in zip(got[0], expected[0]) if a != b)
        raise Failure(f"{what}: {len(got[0])} vertices against {len(expected[0])}, {differing} differ")
    if got[1] != expected[1]:
        raise Failure(f"{what}: the faces differ ({len(got[1])} against {len(expected[1])})")
    print(f"{what}: bit for bit native tsxskin's ({len(got[0])} vertices, {len(got[1])} faces)")


# --- The cases -----------------------------------------------------------------------------------------

def skin_through_the_tool_window(options, scene, tick, saved_name):
    """Opens `scene`, selects its group in the tree, opens the tool window from the plug-in bar, ticks
    the check box if asked, presses "Skin!", checks the tree and saves the scene through the menu."""
    with Host(options, windows_path(scene)) as host:
        before = host.tree_items()
        group = [item for item in before if item.endswith("(group)")][0]
        host.select_in_tree(group.split(" (")[0] + " (group)")
        tool = host.open_tool_window()
        if tick:
            box = host.tool_control(tool, "Apply Rotation of Axes")
            click(box)
            wait_for("the check box ticked", lambda: host.probe.ask("checked", box.handle) == "1")
        click(host.tool_control(tool, "Skin!"))
        after = wait_for("a new object in the tree", lambda: (lambda items: items if len(items) > len(before) else None)(
            host.tree_items()))
        added = [item for item in after if item not in before]
        if len(added) != 1 or not added[0].startswith("Skin 1 (polyhedron,"):
            raise Failure(f"the tree gained {added}, expected one polyhedron named Skin 1")
        print(f"the tree shows the new object: {added[0]}")
        # The status bar says what was made, the tree marks it as the newest.
        made = wait_for("the message of what was made", lambda: (lambda t: t if t.startswith("Skin 1: ") else None)(
            host.status_text(5)))
        vertices, faces = added[0].split("(polyhedron, ")[1].rstrip(")").split(", ")
        if not made.startswith(f"Skin 1: {vertices}, {faces}, in ") or not made.endswith(" ms"):
            raise Failure(f"the status bar says {made!r} for {added[0]!r}")
        print(f"the status bar says: {made!r}")
        if not host.status_text(1).startswith("Selection: " + group.split(" (")[0]):
            raise Failure(f"the selection moved: {host.status_text(1)}")
        if host.status_text(2) != "Blocks outstanding: 0" or host.status_text(3) != "Host faults: 0":
            raise Failure(f"the status bar reports {host.status_text(2)!r}, {host.status_text(3)!r}")
        saved = host.save_scene(os.path.join(options.output, saved_name))
        host.screenshot("host-" + saved_name.replace("-saved.json", ".png"))
        host.menu("v", "w")
        # The status bar names the mode once the view has been drawn in it.
        wait_for("the view drawn in wireframe", lambda: host.status_text(4).startswith("Wireframe"))
        host.screenshot("host-" + saved_name.replace("-saved.json", "-wireframe.png"))
        host.close()
        return saved


def case_vase_skin(options):
    scene = os.path.join(options.examples, "vase.json")
    saved = skin_through_the_tool_window(options, scene, False, "vase-saved.json")
    skins = saved_skins(saved)
    if len(skins) != 1:
        raise Failure(f"the saved scene holds {len(skins)} made polyhedra, expected 1")
    expect_same_skin(skins[0], native_skin(options, scene), "the saved skin of vase.json")


def case_twisted_ticked(options):
    scene = os.path.join(options.examples, "twisted.json")
    saved = skin_through_the_tool_window(options, scene, True, "twisted-ticked-saved.json")
    skins = saved_skins(saved)
    if len(skins) != 1:
        raise Failure(f"the saved scene holds {len(skins)} made polyhedra, expected 1")
    expect_same_skin(skins[0], native_skin(options, scene, "--apply-axes-rotation"),
                     "the saved skin of twisted.json with the box ticked")
    if skins[0] == native_skin(options, scene):
        raise Failure("ticking the box made the same skin as leaving it unticked")


def case_error_message(options):
    scene = os.path.join(options.examples, "errors", "vertex-count-mismatch.json")
    with Host(options, windows_path(scene)) as host:
        before = host.tree_items()
        objects = host.status_text(0)
        tool = host.open_tool_window()
        click(host.tool_control(tool, "Skin!"))
        box = wait_for("the error box", lambda: host.probe.rect("window", "#32770", "エラー"))
        message = host.probe.ask("itemtext", box.handle, MESSAGE_BOX_TEXT)
        print(f"the error box shows: {message!r}")
        if message != "VLX : 04 - Each section must have the same number of vertices.":
            raise Failure(f"the error box shows {message!r}")
        # The status bar, refreshed by its timer while the box is up, shows the figure after the last
        # command, not the blocks the command holds in the middle of itself.
        host.probe.ask("send", host.main.handle, WM_TIMER, STATUS_TIMER)
        if host.status_text(2) != "Blocks outstanding: 0":
            raise Failure(f"while the command's box is up the status bar shows {host.status_text(2)!r}")
        keys("Return")
        wait_for("the error box dismissed by Enter", lambda: host.probe.rect("window", "#32770", "エラー") is None)
        if host.tree_items() != before or host.status_text(0) != objects:
            raise Failure(f"the failed command changed the scene: {host.tree_items()} / {host.status_text(0)}")
        host.close()


def case_tree_blank_click(options):
    """A click beside every node of the tree selects nothing, whether or not the tree had the keyboard
    focus: the tree taking the focus does not select its first node, and "Skin!" then says so."""
    with Host(options, windows_path(os.path.join(options.examples, "vase.json"))) as host:
        view = view_window(host)
        wait_for("the scene in the tree", host.tree_items)
        blank = (host.tree.left + 40, host.tree.bottom - 20)
        if host.probe.rect("treeitem", host.tree.handle, "Ring4") is None:
            raise Failure("the tree has no Ring4 to stand above its blank space")
        for attempt in range(2):
            # The view takes the keyboard focus; its corner shows no object.
            click_at(view.left + 8, view.top + 8)
            wait_for("the view focused", lambda: host.probe.ask("focus", host.main.handle) == str(view.handle))
            click_at(*blank)
            wait_for("the tree focused", lambda: host.probe.ask("focus", host.main.handle) == str(host.tree.handle))
            wait_for("nothing selected", lambda: host.status_text(1) == "Selection: none")
            if host.probe.ask("treeselected", host.tree.handle) != "":
                raise Failure(f"the tree marks {host.probe.ask('treeselected', host.tree.handle)!r} after a blank click")
        tool = host.open_tool_window()
        before = host.tree_items()
        click(host.tool_control(tool, "Skin!"))
        host.dismiss_message("エラー", "VLX : 01 - No object selected.")
        if host.tree_items() != before:
            raise Failure("a skin was made with nothing selected")
        host.close()


def case_host_dialog_disables_plugin(options):
    """While a modal dialog of the host is up, the plug-in's tool window takes no click: "Skin!" makes
    nothing under the Open dialog; once it is closed, the tool window takes clicks again."""
    with Host(options, windows_path(os.path.join(options.examples, "vase.json"))) as host:
        before = host.tree_items()
        tool = host.open_tool_window()
        skin = host.tool_control(tool, "Skin!")
        host.menu("f", "o")
        wait_for("the dialog 'Open scene'", lambda: host.probe.rect("window", "#32770", "Open scene"))
        wait_for("the tool window disabled", lambda: host.probe.ask("enabled", tool.handle) == "0")
        click(skin)
        keys("Escape")
        wait_for("the dialog closed", lambda: host.probe.rect("window", "#32770", "Open scene") is None)
        wait_for("the tool window enabled again", lambda: host.probe.ask("enabled", tool.handle) == "1")
        if host.tree_items() != before:
            raise Failure(f"Skin! ran under the host's dialog: {host.tree_items()}")
        click(skin)
        wait_for("Skin! working again", lambda: len(host.tree_items()) > len(before))
        host.close(unsaved=True)


def case_unsaved_scene_asked(options):
    """A changed scene is not dropped without a word: opening another one or closing the host asks
    whether to save it (Save, Don't save, Cancel); a scene as opened or saved is dropped without one."""
    scene = os.path.join(options.examples, "vase.json")
    saved = os.path.join(options.output, "vase-saved-on-exit.json")
    if os.path.exists(saved):
        os.remove(saved)
    with Host(options, windows_path(scene)) as host:
        before = host.tree_items()
        tool = host.open_tool_window()
        click(host.tool_control(tool, "Skin!"))
        wait_for("the skin in the tree", lambda: len(host.tree_items()) > len(before))
        # Don't save: the other scene opens (here the same file again), and the skin is gone.
        host.menu("f", "o")
        host.answer_save_question("Do&n't save")
        host.file_dialog("Open scene", scene)
        wait_for("the scene as opened", lambda: host.tree_items() == before)
        # Opened, not changed: no question.
        click(host.tool_control(tool, "Skin!"))
        wait_for("the skin in the tree again", lambda: len(host.tree_items()) > len(before))
        # Cancel: the host stays, with its scene.
        host.menu("f", "x")
        host.answer_save_question("Escape")
        wait_for("the main window still there", lambda: host.probe.rect("window", "TsxHostMainWindow", "*"))
        # Save: the Save as dialog, then the host closes.
        host.menu("f", "x")
        host.answer_save_question("&Save")
        host.file_dialog("Save scene as", saved)
        status = host.process.wait(timeout=90)
        if status != 0:
            raise Failure(f"tsxhost ended with status {status}")
        host.probe.close()
    if len(saved_skins(saved)) != 1:
        raise Failure(f"{saved} holds {len(saved_skins(saved))} skins, expected 1")


def case_unicode_file_names(options):
    """Files whose names lie outside the ANSI code page, one in Japanese and one with an emoji: opened
    from the command line, named in the title, saved through the Save as dialog, which starts in the
    scene's folder with its name filled in; a refusal names the file as it is."""
    with open(os.path.join(options.examples, "vase.json"), encoding="utf-8") as file:
        vase = file.read()
    for name in ["花瓶の断面.json", "vase-\U0001F3FA.json"]:
        scene = os.path.join(options.output, name)
        with open(scene, "w", encoding="utf-8") as file:
            file.write(vase)
        with Host(options, windows_path(scene)) as host:
            wait_for(f"{name} in the tree", lambda: "Vase (group)" in host.tree_items())
            title = host.probe.ask("text", host.main.handle)
            if title != "tsxhost - " + name:
                raise Failure(f"the title is {title!r}")
            os.remove(scene)  # written again by Save as, under the name the dialog offers
            host.menu("f", "s")
            host.file_dialog("Save scene as")
            wait_for(f"{name} written", lambda: os.path.exists(scene))
            with open(scene, encoding="utf-8") as file:
                if json.load(file)["nodes"][0]["name"] != "Vase":
                    raise Failure(f"{name} does not hold the vase")
            print(f"{name}: opened and saved")
            host.close()
    bad = os.path.join(options.output, "壊れた-\U0001F4A5.json")
    with open(bad, "w", encoding="utf-8") as file:
        file.write("{")
    with Host(options, windows_path(bad)) as host:
        host.dismiss_message("tsxhost", windows_path(bad) + ":")
        host.close()


def case_edit_delete_undo_rename(options):
    """Edit > Delete takes the selected object out, Undo brings it back and Redo takes it out again; F2
    renames a node in the tree, and Undo takes the name back; an open is undone too. Made objects are
    named Skin 1, Skin 2, and saved with those names."""
    scene = os.path.join(options.examples, "vase.json")
    saved = os.path.join(options.output, "vase-edited.json")
    with Host(options, windows_path(scene)) as host:
        opened = host.tree_items()
        tool = host.open_tool_window()
        for name in ["Skin 1", "Skin 2"]:
            click(host.tool_control(tool, "Skin!"))
            wait_for(f"{name} in the tree", lambda: any(i.startswith(name + " (polyhedron") for i in host.tree_items()))
        two = host.tree_items()
        host.select_in_tree("Skin 1 (polyhedron")
        host.menu("e", "d")
        wait_for("Skin 1 deleted", lambda: not any(i.startswith("Skin 1 ") for i in host.tree_items()))
        wait_for("the deletion told", lambda: host.status_text(5) == "Skin 1 deleted")
        host.focus_main()
        keys("ctrl+z")
        wait_for("Skin 1 back", lambda: host.tree_items() == two)
        keys("ctrl+y")
        wait_for("Skin 1 deleted again", lambda: not any(i.startswith("Skin 1 ") for i in host.tree_items()))
        keys("ctrl+z")
        wait_for("Skin 1 back again", lambda: host.tree_items() == two)
        # F2 in the tree: the name alone is edited.
        host.select_in_tree("Skin 2 (polyhedron")
        keys("F2")
        edit = wait_for("the name's edit box", lambda: host.probe.rect("child", host.tree.handle, "Edit", "Skin 2"))
        type_text("Neck")
        keys("Return")
        wait_for("the node renamed", lambda: any(i.startswith("Neck (polyhedron") for i in host.tree_items()))
        if host.probe.rect("child", host.tree.handle, "Edit", "*") is not None or edit is None:
            raise Failure("the edit box stayed")
        host.focus_main()
        keys("ctrl+z")
        wait_for("the old name back", lambda: host.tree_items() == two)
        keys("ctrl+y")
        wait_for("the new name again", lambda: any(i.startswith("Neck (polyhedron") for i in host.tree_items()))
        host.save_scene(saved)
        with open(saved, encoding="utf-8") as file:
            names = [node.get("name") for node in json.load(file)["nodes"]]
        if "Skin 1" not in names or "Neck" not in names:
            raise Failure(f"the saved scene names {names}")
        # An open is undone like any change: the scene before it comes back.
        host.menu("f", "o")
        host.file_dialog("Open scene", scene)
        wait_for("the scene as opened", lambda: host.tree_items() == opened)
        host.focus_main()
        keys("ctrl+z")
        wait_for("the edited scene back", lambda: any(i.startswith("Neck (polyhedron") for i in host.tree_items()))
        host.close(unsaved=True)


def case_splitter_and_drop(options):
    """The splitter between the tree and the view is dragged by the pointer and shares the width anew; a
    scene file dropped on the window opens."""
    with Host(options, windows_path(os.path.join(options.examples, "vase.json"))) as host:
        view = view_window(host)
        tree = host.probe.rect("child", host.main.handle, "SysTreeView32", "*")
        gap = (tree.right + 2, (tree.top + tree.bottom) // 2)
        if not tree.right < gap[0] < view.left:
            raise Failure(f"no splitter between the tree {tree.right} and the view {view.left}")
        drag(Rect(["0", gap[0], gap[1], gap[0] + 1, gap[1] + 1]), 1, 100, 0)
        wider = wait_for("the tree 100 pixels wider", lambda: (lambda r: r if r.right - r.left == tree.right - tree.left
                                                               + 100 else None)(
            host.probe.rect("child", host.main.handle, "SysTreeView32", "*")))
        moved = view_window(host)
        if moved.left - view.left != 100 or moved.right != view.right:
            raise Failure(f"the view went from {view.left}..{view.right} to {moved.left}..{moved.right}")
        print(f"the splitter moved the tree's edge from {tree.right} to {wider.right}")
        twisted = os.path.join(options.examples, "twisted.json")
        if host.probe.ask("drop", host.main.handle, windows_path(twisted)) != "dropped":
            raise Failure("the drop was not sent")
        wait_for("the dropped scene open", lambda: host.probe.ask("text", host.main.handle) == "tsxhost - twisted.json")
        host.close()


def case_about_window(options):
    with Host(options, windows_path(os.path.join(options.examples, "vase.json"))) as host:
        click(wait_for("the plug-in's button", host.plugin_button), button=3)
        about = wait_for("the about window", lambda: host.probe.rect("window", "*", "About..."))
        owner = int(host.probe.ask("owner", about.handle))
        if owner != host.main.handle:
            raise Failure(f"the about window is owned by {owner}, not by the main window")
        if host.probe.rect("window", "*", "VELDAMO-RIX") is not None:
            raise Failure("a right click opened the tool window too")
        # Closing the host with the plug-in's window open unloads it cleanly.
        host.close()


def case_keyboard(options):
    """The plug-in's windows driven by the keyboard alone, through tsxhost's own message loop."""
    with Host(options, windows_path(os.path.join(options.examples, "vase.json"))) as host:
        before = host.tree_items()
        group = [item for item in before if item.endswith("(group)")][0]
        host.select_in_tree(group)
        tool = host.open_tool_window()
        box = host.tool_control(tool, "Apply Rotation of Axes")

        def tool_window_shown():
            return host.probe.rect("window", "*", "VELDAMO-RIX") is not None

        def skins_made(count):
            wait_for(f"{count} skin(s) in the tree", lambda: len(host.tree_items()) == len(before) + count)

        # The focus starts on "Skin!"; two Tabs reach the box, Space ticks and unticks it.
        keys("Tab", "Tab", "space")
        wait_for("the box ticked by Space", lambda: host.probe.ask("checked", box.handle) == "1")
        keys("space")
        wait_for("the box unticked by Space", lambda: host.probe.ask("checked", box.handle) == "0")
        # Enter on the box presses the default button, "Skin!".
        keys("Return")
        skins_made(1)
        # The tree's late label edit (the click on the selected group) must not have taken the keyboard.
        focus = int(host.probe.ask("focus", tool.handle))
        if focus != box.handle:
            raise Failure(f"after the skin the keyboard is in {focus} ({host.probe.ask('text', focus)!r}), "
                          f"not on the box {box.handle}")
        # Delete in the plug-in's window is the window's key, not Edit > Delete of the selected node: the
        # count below would come one short. Shift+Tab twice goes back to "Skin!", and Space presses it.
        keys("Delete", "shift+Tab", "shift+Tab", "space")
        skins_made(2)
        # Enter on "Close" presses "Close".
        keys("Tab", "Return")
        wait_for("the tool window closed by Enter on \"Close\"", lambda: not tool_window_shown())
        if len(host.tree_items()) != len(before) + 2:
            raise Failure(f"Enter on \"Close\" made a skin: {host.tree_items()}")
        # Opened again, Escape does what "Close" does.
        click(host.plugin_button())
        wait_for("the tool window shown again", tool_window_shown)
        keys("Escape")
        wait_for("the tool window closed by Escape", lambda: not tool_window_shown())

        # The about window: Enter, Space and Escape each close it.
        for key in ("Return", "space", "Escape"):
            click(wait_for("the plug-in's button", host.plugin_button), button=3)
            wait_for("the about window", lambda: host.probe.rect("window", "*", "About..."))
            keys(key)
            wait_for(f"the about window closed by {key}",
                     lambda: host.probe.rect("window", "*", "About...") is None)
        if len(host.tree_items()) != len(before) + 2:
            raise Failure(f"the about window's keys changed the scene: {host.tree_items()}")
        host.close(unsaved=True)


def case_unload_and_load(options):
    with Host(options) as host:
        host.open_tool_window()
        host.menu("p", "u")
        wait_for("the plug-in's button gone", lambda: host.plugin_button() is None)
        wait_for("the tool window gone with the plug-in",
                 lambda: host.probe.rect("window", "*", "VELDAMO-RIX") is None)
        host.menu("p", "l")
        host.file_dialog("Load plug-in", os.path.join(options.build, "host", "QD71203.tsx"))
        wait_for("the plug-in's button back", host.plugin_button)
        host.open_tool_window()
        host.close()


def case_bad_scene_kept(options):
    bad = os.path.join(options.output, "bad-scene.json")
    with open(bad, "w", encoding="utf-8") as file:
        file.write('{"selection": "B", "nodes": [{"name": "A", "type": "group"}]}\n')
    with Host(options, windows_path(os.path.join(options.examples, "vase.json"))) as host:
        before = host.tree_items()
        host.menu("f", "o")
        host.file_dialog("Open scene", bad)
        box = wait_for("the refusal", lambda: host.probe.rect("window", "#32770", "tsxhost"))
        message = host.probe.ask("itemtext", box.handle, MESSAGE_BOX_TEXT)
        print(f"the refusal shows: {message!r}")
        # The file is named as the user wrote it, backslashes and all.
        if windows_path(bad) + ":" not in message or "names no node" not in message:
            raise Failure(f"the refusal does not give the reader's message: {message!r}")
        keys("Return")
        wait_for("the refusal dismissed", lambda: host.probe.rect("window", "#32770", "tsxhost") is None)
        if host.tree_items() != before:
            raise Failure("the current scene was not kept")
        host.close()


def case_obj_sections_export(options):
    """OBJ sections open as tsxskin reads them; the new skin, selected in the tree, is exported as OBJ with
    tsxskin's writer, under its name."""
    sections = os.path.join(options.examples, "bottle.obj")
    with Host(options, windows_path(sections)) as host:
        before = host.tree_items()
        tool = host.open_tool_window()
        click(host.tool_control(tool, "Skin!"))
        after = wait_for("a new object in the tree",
                         lambda: (lambda items: items if len(items) > len(before) else None)(host.tree_items()))
        added = [item for item in after if item not in before][0]
        host.select_in_tree(added.split(" (polyhedron")[0] + " (polyhedron")
        exported = os.path.join(options.output, "bottle-exported.obj")
        if os.path.exists(exported):
            os.remove(exported)
        host.menu("f", "e")
        host.file_dialog("Export selection as OBJ", exported)
        wait_for(f"{exported} written", lambda: os.path.exists(exported))
        host.close(unsaved=True)
    if not options.tsxskin:
        raise Skipped("no native tsxskin given, so the exported skin is not compared")
    native = os.path.join(options.output, "bottle.native.obj")
    subprocess.run([options.tsxskin, sections, "--obj", native], check=True, stderr=subprocess.DEVNULL)
    # The export names the object, so that the file opens again as OBJ sections; the rest is the skin.
    name = added.split(" (polyhedron")[0]
    with open(exported, "rb") as got, open(native, "rb") as expected:
        if got.read() != f"o {name}\n".encode() + expected.read():
            raise Failure(f"{exported} is not 'o {name}' and native tsxskin's {native}")
    print(f"the exported skin of bottle.obj is 'o {name}' and byte for byte native tsxskin's")


def case_faulty_plugin(options):
    plugin = os.path.join(options.build, "host", "FaultyPlugin.tsx")
    with Host(options, "--plugin", windows_path(plugin), windows_path(os.path.join(options.examples, "vase.json"))) as host:
        button = wait_for("the faulty plug-in's button", lambda: host.probe.rect("child", host.main.handle, "Button",
                                                                                 "FAULTY"))
        click(button)
        host.dismiss_message("tsxhost", "tsxOnLeftClick raised access violation 0xC0000005", "the host goes on")
        click(button, button=3)
        host.dismiss_message("tsxhost", "tsxOnRightClick raised exception 0xE0000001")
        # The host goes on: the tree still selects.
        host.select_in_tree("Ring3 (polyhedron")
        host.close()


def case_throwing_plugin(options):
    plugin = os.path.join(options.build, "host", "ThrowingPlugin.tsx")
    with Host(options, "--plugin", windows_path(plugin), windows_path(os.path.join(options.examples, "vase.json"))) as host:
        button = wait_for("the throwing plug-in's button",
                          lambda: host.probe.rect("child", host.main.handle, "Button", "THROWING"))
        for attempt in range(2):  # the host goes on, and the plug-in can be called again
            click(button)
            host.dismiss_message("tsxhost", "tsxOnLeftClick raised a C++ exception", "the host goes on")
        host.select_in_tree("Ring3 (polyhedron")
        host.close()


def case_refused_plugins(options):
    not_a_module = os.path.join(options.output, "not-a-module.tsx")
    with open(not_a_module, "w", encoding="utf-8") as file:
        file.write("this is text, not a module\n")
    with Host(options, "--plugin", windows_path(not_a_module)) as host:
        host.dismiss_message("tsxhost", "not-a-module.tsx is not a Windows module (no MZ header)")
        for file, fragment in [("MissingEntryPlugin.tsx", "lacks the entry point tsxOnRightClick (ordinal 4)"),
                               ("HostProbe.exe", "is a program, not a DLL")]:
            host.menu("p", "l")
            host.file_dialog("Load plug-in", os.path.join(options.build, "host", file))
            host.dismiss_message("tsxhost", fragment)
        if host.probe.rect("child", host.main.handle, "Button", "*") is not None:
            raise Failure("a refused plug-in has a button in the bar")
        host.close()


# --- The view ---------------------------------------------------------------------------------------

def near(a, b, tolerance=1e-3):
    return abs(a - b) <= tolerance * max(1.0, abs(a), abs(b))


def case_view_navigation(options):
    """Left drag orbits, the wheel zooms, right drag pans, View > Fit brings the opening picture back."""
    with Host(options, windows_path(os.path.join(options.examples, "vase.json"))) as host:
        view = view_window(host)
        # The tree filled means the scene is open, and the view fitted to it.
        wait_for("the scene in the tree", host.tree_items)
        opening = wait_camera(host, view, "the fitted camera", lambda c: True)
        first = settled_picture(host, view, "opening", lambda p: p.covered(p.background())["count"] >= 500)
        background = first.background()
        shown = first.covered(background)
        if shown["count"] < 500:
            raise Failure(f"the opened vase covers only {shown['count']} pixels of the view")
        left, top, right, bottom = shown["box"]
        if left <= 2 or top <= 2 or right >= first.width - 3 or bottom >= first.height - 3:
            raise Failure(f"the fitted vase touches the view's edge: {shown['box']} in {first.width}x{first.height}")
        print(f"opened: camera {opening}, the vase covers {shown['count']} pixels, box {shown['box']}")

        # The wheel turns over the view while the tree has the keyboard focus: it zooms all the same.
        host.select_in_tree("Vase (group)")
        wheel(view, -3)
        # Each notch multiplies the distance by 0.85 or divides it by 0.85; the notches may arrive one by one.
        far = wait_camera(host, view, "the camera three notches farther",
                          lambda c: near(c["distance"], opening["distance"] / 0.85 ** 3))
        smaller = settled_picture(host, view, "zoomed-out",
                                  lambda p: p.covered(background)["count"] < shown["count"] * 0.8)
        print(f"zoomed out: distance {far['distance']}, covers {smaller.covered(background)['count']} pixels")
        wheel(view, 5)
        close = wait_camera(host, view, "the camera two notches nearer than at the opening",
                            lambda c: near(c["distance"], opening["distance"] * 0.85 ** 2))
        larger = settled_picture(host, view, "zoomed-in",
                                 lambda p: p.covered(background)["count"] > shown["count"] * 1.2)
        print(f"zoomed in: distance {close['distance']}, covers {larger.covered(background)['count']} pixels")

        # A right drag pans: the scene follows the pointer; the camera keeps its turn and distance.
        before = larger.covered(background)["centre"]
        drag(view, 3, 60, 30)
        panned = wait_camera(host, view, "the camera's target moved", lambda c: c["target"] != close["target"])
        if (panned["yaw"], panned["pitch"], panned["distance"]) != (close["yaw"], close["pitch"], close["distance"]):
            raise Failure(f"panning turned or zoomed the camera: {close} to {panned}")

        def followed(picture):
            x, y = picture.covered(background)["centre"]
            return x is not None and x - before[0] > 25 and y - before[1] > 12
        moved = settled_picture(host, view, "panned", followed)
        print(f"panned: target {panned['target']}, the scene's centre from {before} to "
              f"{moved.covered(background)['centre']}")

        # View > Fit: the camera and the picture of the opening again.
        host.menu("v", "f")
        fitted = wait_camera(host, view, "the camera fitted again", lambda c: c == opening)
        again = settled_picture(host, view, "fitted", lambda p: p.differing(first) < 0.002)
        print(f"fitted: camera {fitted}; {again.differing(first):.4%} of the pixels differ from the opening")

        # A left drag orbits: the camera turns by half a degree a pixel, the picture changes.
        drag(view, 1, 80, 40)
        turned = wait_camera(host, view, "the camera turned by (-40, +20) degrees",
                             lambda c: near(c["yaw"], opening["yaw"] - 40) and near(c["pitch"], opening["pitch"] + 20))
        if turned["target"] != opening["target"] or turned["distance"] != opening["distance"]:
            raise Failure(f"orbiting moved the camera's target or distance: {turned}")
        orbited = settled_picture(host, view, "orbited", lambda p: p.differing(first) > 0.01)
        print(f"orbited: yaw {turned['yaw']}, pitch {turned['pitch']}; {orbited.differing(first):.2%} of the "
              "pixels changed")
        # Fit after a turn frames the scene from the new side: the turn stays.
        host.menu("v", "f")
        refitted = wait_camera(host, view, "the turned camera fitted", lambda c: c["distance"] == opening["distance"])
        if (refitted["yaw"], refitted["pitch"]) != (turned["yaw"], turned["pitch"]):
            raise Failure(f"Fit changed the camera's turn: {turned} to {refitted}")
        host.close()


BOX_SCENE = {
    "selection": "Box",
    "nodes": [
        {"name": "Box", "type": "polyhedron",
         "vertices": [[-1, -1, -1], [1, -1, -1], [1, 1, -1], [-1, 1, -1],
                      [-1, -1, 1], [1, -1, 1], [1, 1, 1], [-1, 1, 1]],
         "faces": [[0, 3, 2, 1], [4, 5, 6, 7], [0, 1, 5, 4], [1, 2, 6, 5], [2, 3, 7, 6], [3, 0, 4, 7]]},
    ],
}


def case_view_modes(options):
    """View > Wireframe draws every edge over the shaded faces; View > Shaded takes them away again."""
    scene = os.path.join(options.output, "box.json")
    with open(scene, "w", encoding="utf-8") as file:
        json.dump(BOX_SCENE, file)
    with Host(options, windows_path(scene)) as host:
        view = view_window(host)
        wait_for("the shaded mode named", lambda: host.status_text(4).startswith("Shaded"))
        shaded = settled_picture(host, view, "box-shaded", lambda p: p.covered(p.background())["count"] > 500)
        background = shaded.background()
        if shaded.dark() > 50:
            raise Failure(f"the shaded box shows {shaded.dark()} edge-dark pixels")
        host.menu("v", "w")
        wait_for("the wireframe mode named", lambda: host.status_text(4).startswith("Wireframe"))
        wire = settled_picture(host, view, "box-wireframe", lambda p: p.dark() > shaded.dark() + 200)
        # The edges may reach a pixel past the faces' silhouette, no farther.
        wire_box, shaded_box = wire.covered(background)["box"], shaded.covered(background)["box"]
        if any(abs(a - b) > 2 for a, b in zip(wire_box, shaded_box)):
            raise Failure(f"the wireframe box stands at {wire_box}, the shaded one at {shaded_box}")
        print(f"shaded: {shaded.dark()} dark pixels; wireframe: {wire.dark()}, "
              f"{wire.differing(shaded):.2%} of the view changed")
        host.menu("v", "s")
        wait_for("the shaded mode named again", lambda: host.status_text(4).startswith("Shaded"))
        settled_picture(host, view, "box-shaded-again", lambda p: p.differing(shaded) < 0.002)
        host.close()


SECTION_AND_BOX_SCENE = {
    "selection": "Box",
    "nodes": [
        BOX_SCENE["nodes"][0],
        {"name": "Ring", "type": "polyhedron",
         "vertices": [[2, -1.5, 0], [5, -1.5, 0], [5, 1.5, 0], [2, 1.5, 0]],
         "faces": [[0, 1, 2, 3], [3, 2, 1, 0]]},
    ],
}


def case_view_selection_sections_see_through(options):
    """The view highlights the selection; sections are outlines unless View > Show sections filled; View >
    See-through wireframe draws the edges alone."""
    scene = os.path.join(options.output, "box-and-ring.json")
    with open(scene, "w", encoding="utf-8") as file:
        json.dump(SECTION_AND_BOX_SCENE, file)
    with Host(options, windows_path(scene)) as host:
        view = view_window(host)
        wait_for("the shaded mode named", lambda: host.status_text(4).startswith("Shaded"))
        selected = settled_picture(host, view, "box-selected", lambda p: p.covered(p.background())["count"] > 500)
        background = selected.background()
        # Nothing selected: the box loses its highlight.
        click_at(host.tree.left + 40, host.tree.bottom - 20)
        wait_for("nothing selected", lambda: host.status_text(1) == "Selection: none")
        plain = settled_picture(host, view, "box-plain", lambda p: p.differing(selected) > 0.01)
        print(f"the highlight of the selection covers {plain.differing(selected):.2%} of the view")
        # Sections filled: the ring's inside covers more of the view.
        outlines = plain.covered(background)["count"]
        host.menu("v", "l")
        filled = settled_picture(host, view, "ring-filled",
                                 lambda p: p.covered(background)["count"] > outlines * 1.1)
        print(f"the ring as an outline covers {outlines} pixels, filled {filled.covered(background)['count']}")
        host.menu("v", "l")
        settled_picture(host, view, "ring-outline-again", lambda p: p.differing(plain) < 0.002)
        # See-through: the faces go, the edges stay.
        host.menu("v", "t")
        wait_for("the see-through mode named", lambda: host.status_text(4).startswith("See-through"))
        through = settled_picture(host, view, "see-through",
                                  lambda p: 0 < p.covered(background)["count"] < outlines * 0.6)
        print(f"see-through: {through.covered(background)['count']} pixels against {outlines} shaded")
        host.screenshot("host-see-through.png")
        # A click in the view picks the object under the pointer (where the highlight showed the box), a
        # click beside every object picks nothing.
        host.menu("v", "s")
        wait_for("the shaded mode named again", lambda: host.status_text(4).startswith("Shaded"))
        x, y = selected.changed_centre(plain)
        client = host.probe.rect("client", view.handle)
        click_at(client.left + x, client.top + y)
        wait_for("the box picked", lambda: host.status_text(1).startswith("Selection: Box"))
        click_at(client.left + 4, client.top + 4)
        wait_for("nothing picked", lambda: host.status_text(1) == "Selection: none")
        print(f"a click at {(x, y)} in the view picked the box")
        host.close()


def tube_scene(rings, ring_size):
    """A wavy closed tube of `rings` rings of `ring_size` vertices, bent so that it hides parts of itself
    from the view's first camera, with a section standing on every tenth ring."""
    import math
    vertices, faces, nodes = [], [], []
    ring_points = []
    for r in range(rings):
        z = 8.0 * r / (rings - 1)
        centre_x, radius = 1.5 * math.sin(z), 1.0 + 0.4 * math.cos(3 * z)
        ring = [[round(centre_x + radius * math.cos(2 * math.pi * i / ring_size), 4),
                 round(radius * math.sin(2 * math.pi * i / ring_size), 4), round(z, 4)] for i in range(ring_size)]
        ring_points.append(ring)
        vertices.extend(ring)
    for r in range(rings - 1):
        for i in range(ring_size):
            j = (i + 1) % ring_size
            faces.append([r * ring_size + i, r * ring_size + j, (r + 1) * ring_size + j, (r + 1) * ring_size + i])
    faces.append(list(range(ring_size - 1, -1, -1)))
    faces.append(list(range((rings - 1) * ring_size, rings * ring_size)))
    nodes.append({"name": "Tube", "type": "polyhedron", "vertices": vertices, "faces": faces})
    for r in range(0, rings, 10):
        nodes.append({"name": f"Section {r}", "type": "polyhedron", "vertices": ring_points[r],
                      "faces": [list(range(ring_size)), list(range(ring_size - 1, -1, -1))]})
    return {"selection": "Tube", "nodes": nodes}


def case_view_layers_as_one(options):
    """A large scene at rest is drawn in layers by several contexts at once; its picture is the one a
    single context draws, pixel for pixel."""
    scene = os.path.join(options.output, "tube.json")
    with open(scene, "w", encoding="utf-8") as file:
        json.dump(tube_scene(200, 600), file)  # 238,800 triangles and 12,000 outline edges
    pictures = {}
    for layers in (1, 4):
        with Host(options, windows_path(scene), environment={"VELDAMO_VIEW_LAYERS": str(layers)}) as host:
            view = view_window(host)
            ending = " ms" if layers == 1 else f" ms in {layers} layers"
            drawn = wait_for(f"a frame at rest drawn in {layers} layers", lambda: (
                lambda t: t if t.startswith("Shaded, frame ") and t.endswith(ending) else None)(host.status_text(4)))
            pictures[layers] = settled_picture(host, view, f"tube-{layers}-layers",
                                               lambda p: p.covered(p.background())["count"] > 5000)
            print(f"{drawn}: the tube covers {pictures[layers].covered(pictures[layers].background())['count']} "
                  "pixels")
            host.close()
    differing = pictures[4].differing(pictures[1])
    if differing != 0:
        raise Failure(f"the picture in 4 layers differs from the one of a single context in {differing:.3%} "
                      "of the view")
    print("the picture in 4 layers is the single context's, pixel for pixel")


def case_host_faults_shown(options):
    """A plug-in that breaks the host's rules turns the faults part of the status bar red with the count
    and the fault; the host goes on."""
    plugin = os.path.join(options.build, "host", "RuleBreakingPlugin.tsx")
    with Host(options, "--plugin", windows_path(plugin), windows_path(os.path.join(options.examples, "vase.json"))) as host:
        button = wait_for("the rule-breaking plug-in's button",
                          lambda: host.probe.rect("child", host.main.handle, "Button", "RULE BREAKER"))
        if host.status_text(3) != "Host faults: 0":
            raise Failure(f"faults before any command: {host.status_text(3)!r}")
        calm = [int(c) for c in host.probe.ask("statuscolour", host.status.handle, 3).split()]
        if calm[0] > 150 and calm[1] < 60 and calm[2] < 60:
            raise Failure(f"the faults part is red without faults: {calm}")

        def red():
            answer = host.probe.ask("statuscolour", host.status.handle, 3).split()
            colour = [int(c) for c in answer] if len(answer) == 3 else [0, 0, 0]
            return colour if colour[0] > 150 and colour[1] < 60 and colour[2] < 60 else None
        click(button)
        text = wait_for("one fault shown", lambda: (lambda t: t if t.startswith("HOST FAULTS: 1 - ") else None)(
            host.status_text(3)))
        if "tsxFree" not in text or "freed twice" not in text:
            raise Failure(f"the faults part does not name the double free: {text!r}")
        colour = wait_for("the faults part in red", red)
        print(f"after the double free: {text!r} on {colour}")
        # The narrow part cuts the text; its tooltip holds all of it, and shows under the pointer.
        if host.status_text(3) != host.probe.ask("statustip", host.status.handle, 3):
            raise Failure(f"the faults part's tooltip is {host.probe.ask('statustip', host.status.handle, 3)!r}")
        part = host.probe.rect("statuspart", host.status.handle, 3)
        hover(*part.centre())
        tip = wait_for("the fault's tooltip shown", lambda: host.probe.rect("window", "tooltips_class32", text))
        print(f"the tooltip shows the whole fault: {tip.right - tip.left} pixels wide")
        host.screenshot("host-faults.png")
        click(button, button=3)
        text = wait_for("two faults shown", lambda: (lambda t: t if t.startswith("HOST FAULTS: 2 - ") else None)(
            host.status_text(3)))
        if "tsxSobjGetType" not in text or "unknown handle 2125315823" not in text:
            raise Failure(f"the faults part does not name the unknown handle: {text!r}")
        wait_for("the faults part still red", red)
        print(f"after the unknown handle: {text!r}")
        # The host goes on: no message box, and the tree still selects.
        if host.probe.rect("window", "#32770", "*") is not None:
            raise Failure("a broken rule stopped the host with a message box")
        host.select_in_tree("Ring3 (polyhedron")
        if not host.status_text(3).startswith("HOST FAULTS: 2 - "):
            raise Failure(f"the faults were forgotten: {host.status_text(3)!r}")
        host.close()


def sections_scene(path, count, ring_size):
    """Writes a scene of one group, "Tube", of `count` circular sections of `ring_size` vertices a unit
    apart, selected: the largest a skin may be at 1001 x 1001. Written as it goes, a few dozen MB."""
    import math
    ring = ",".join(f"[{math.cos(2 * math.pi * i / ring_size):.7g},{math.sin(2 * math.pi * i / ring_size):.7g},Z]"
                    for i in range(ring_size))
    forward = ",".join(str(i) for i in range(ring_size))
    backward = ",".join(str(i) for i in range(ring_size - 1, -1, -1))
    with open(path, "w", encoding="utf-8") as file:
        file.write('{"selection":"Tube","nodes":[{"name":"Tube","type":"group","children":[')
        for k in range(count):
            file.write(("," if k else "") + f'{{"name":"S{k}","type":"polyhedron","vertices":[' +
                       ring.replace("Z", str(k)) + f'],"faces":[[{forward}],[{backward}]]}}')
        file.write("]}]}")
    return path


SKIN_1001 = "1002001 vertices, 1001002 faces"  # a skin of 1001 sections of 1001 vertices
# What may end a press of "Skin!" when memory runs out: the host's own words, or the plug-in's when a host
# operation it called gave nothing (no block: VLX 07; no cylinder: VLX 05).
MEMORY_REFUSALS = ("There is not enough memory", "VLX : 07 - No memory available.",
                   "VLX : 05 - Can not make cylinder primitive.")


def press_skin(host, tool, made):
    """Presses "Skin!" once; gives ("made", the status bar's report) for a new skin in the tree, or
    ("refused", [texts]) for the message boxes the press raised, each dismissed with Enter."""
    before = len(host.tree_items())
    click(host.tool_control(tool, "Skin!"))

    def outcome():
        if host.process.poll() is not None:
            raise Failure(f"tsxhost ended (status {host.process.returncode}) after Skin! number {made + 1}")
        if host.probe.rect("window", "#32770", "*"):
            return "box"
        status = host.status_text(5)
        return "made" if len(host.tree_items()) > before and status.startswith(f"Skin {made + 1}: ") else None

    result = wait_for(f"Skin! number {made + 1} to end", outcome, timeout=240)
    texts = []
    while box := host.probe.rect("window", "#32770", "*"):
        texts.append(host.probe.ask("itemtext", box.handle, MESSAGE_BOX_TEXT))
        print(f"Skin! number {made + 1}: the box {texts[-1]!r}")
        keys("Return")
        wait_for("the box dismissed", lambda: (lambda b: b is None or b.handle != box.handle)(
            host.probe.rect("window", "#32770", "*")))
    if result == "made" and not texts:
        return "made", host.status_text(5)
    return "refused", texts


def case_repeated_skins(options):
    """Skin! pressed seven times on the largest scene the plug-in takes (1001 sections of 1001 vertices):
    seven skins of a million vertices each in one host, every one drawn, and the host closes normally."""
    scene = sections_scene(os.path.join(options.output, "sections-1001x1001.json"), 1001, 1001)
    with Host(options, windows_path(scene)) as host:
        tool = host.open_tool_window()
        for made in range(7):
            result, what = press_skin(host, tool, made)
            if result != "made" or SKIN_1001 not in what:
                raise Failure(f"Skin! number {made + 1} gave {result}: {what!r}")
            # Drawn: the view's frame of the scene with the new skin, timed in the status bar.
            wait_for("the frame timed", lambda: host.status_text(4).startswith("Shaded, frame "))
            print(f"Skin! number {made + 1}: {what}; {host.status_text(4)}")
        if host.status_text(2) != "Blocks outstanding: 0" or host.status_text(3) != "Host faults: 0":
            raise Failure(f"the status bar reports {host.status_text(2)!r}, {host.status_text(3)!r}")
        skins = [item for item in host.tree_items() if item.startswith("Skin ")]
        if len(skins) != 7:
            raise Failure(f"the tree shows {len(skins)} skins: {skins}")
        host.close(unsaved=True)


def case_memory_runs_out(options):
    """Skin! pressed again and again in a host whose address space is mostly taken
    (VELDAMO_HOST_RESERVE_MB): once memory runs out each press is refused with a message (the host's when
    it has no room to draw or read the scene, the plug-in's when the host gives it no cylinder or block),
    the skins made before stay in the scene, and the host goes on and closes normally."""
    scene = sections_scene(os.path.join(options.output, "sections-1001x1001.json"), 1001, 1001)
    with Host(options, windows_path(scene), environment={"VELDAMO_HOST_RESERVE_MB": "2816"}) as host:
        tool = host.open_tool_window()
        made, refusals = 0, set()
        for press in range(14):
            result, what = press_skin(host, tool, made)
            print(f"Skin! number {press + 1}: {result}, {what}")
            if result == "refused":
                unknown = [text for text in what if not text.startswith(MEMORY_REFUSALS)]
                if not what or unknown:
                    raise Failure(f"Skin! number {press + 1} was refused with {what!r}")
                refusals.update(text.split(" - ")[0] if text.startswith("VLX") else "tsxhost" for text in what)
            # A press refused after the plug-in had made its skin (the view found no memory for it) leaves
            # the skin in the scene: nothing made is lost.
            skins = [item for item in host.tree_items() if item.startswith("Skin ")]
            expected = [f"Skin {n} (polyhedron, {SKIN_1001})" for n in range(1, len(skins) + 1)]
            if skins != expected or len(skins) < made:
                raise Failure(f"after Skin! number {press + 1} the tree shows {skins}")
            # The tree shows what the scene holds: the group and the skins, no skin the tree does not show.
            host.probe.ask("send", host.main.handle, WM_TIMER, STATUS_TIMER)
            if host.status_text(0) != f"Objects: {1 + len(skins)}":
                raise Failure(f"after Skin! number {press + 1} the scene holds {host.status_text(0)!r}, the tree "
                              f"{len(skins)} skins")
            made = len(skins)
            if any(kind.startswith("VLX") for kind in refusals):
                break  # the plug-in's own refusal: its host calls gave nothing, as the host's contract says
        if not refusals:
            raise Failure(f"memory did not run out in {made} skins; reserve more of the address space")
        print(f"{made} skins made; refused by: {', '.join(sorted(refusals))}")
        host.close(unsaved=True)


CASES = {name[len("case_"):]: function for name, function in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--tsxskin", default="")
    parser.add_argument("case", choices=sorted(CASES))
    options = parser.parse_args()
    os.makedirs(options.output, exist_ok=True)
    try:
        CASES[options.case](options)
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    except Skipped as skipped:
        print(f"SKIPPED: {skipped}")
        return 77
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
