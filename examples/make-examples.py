#!/usr/bin/env python3
"""Writes the example scenes of this folder. Run it from anywhere; it writes next to itself."""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def ring(count, radius=1.0, phase=0.0, squash=1.0):
    return [[round(radius * math.cos(phase + 2 * math.pi * i / count), 6),
             round(squash * radius * math.sin(phase + 2 * math.pi * i / count), 6), 0]
            for i in range(count)]


def translation(x, y, z):
    return [[1, 0, 0, x], [0, 1, 0, y], [0, 0, 1, z]]


def turn_about_z(degrees, z):
    a = math.radians(degrees)
    c, s = round(math.cos(a), 7), round(math.sin(a), 7)
    return [[c, -s, 0, 0], [s, c, 0, 0], [0, 0, 1, z]]


def section(name, vertices, transform=None, **extra):
    node = {"name": name, "type": "polyhedron", "vertices": vertices}
    if transform is not None:
        node["transform"] = transform
    node.update(extra)
    return node


def group(name, children, **extra):
    node = {"name": name, "type": "group", "children": children}
    node.update(extra)
    return node


def write(path, scene, compact=False):
    with open(os.path.join(HERE, path), "w") as out:
        if compact:
            json.dump(scene, out, separators=(",", ":"))
        else:
            json.dump(scene, out, indent=1)
        out.write("\n")


def vase():
    # A 16-sided vase of 10 rings: foot, belly, neck and lip.
    profile = [0.6, 0.9, 1.25, 1.45, 1.4, 1.15, 0.8, 0.6, 0.65, 0.85]
    sections = [section("Ring%d" % i, ring(16, r), translation(0, 0, 0.4 * i)) for i, r in enumerate(profile)]
    return {"selection": "Vase", "nodes": [
        group("Vase", sections, axes={"position": [0, 0, 0], "orientation": [[1, 0, 0], [0, 1, 0], [0, 0, 1]]}),
        {"name": "Lamp", "type": 205}]}


def twisted():
    # Elliptic sections each turned a little further about z against their own axes. Without
    # "Apply Rotation of Axes" every ring starts at the same local vertex; with it, the start vertex
    # is chosen on the ring turned back against the section's axes.
    sections = [section("Slice%d" % i, ring(12, 1.0, 0.0, 0.6), turn_about_z(23 * i, 0.5 * i)) for i in range(8)]
    return {"selection": "Twist", "nodes": [group("Twist", sections)]}


def nested():
    # Depth first: Base, then Middle's Lower and Upper, then Top.
    square = [[1, 1, 0], [-1, 1, 0], [-1, -1, 0], [1, -1, 0]]
    scaled = lambda k, z: [[k, 0, 0, 0], [0, k, 0, 0], [0, 0, 1, z]]
    return {"selection": "Tower", "nodes": [group("Tower", [
        section("Base", square, scaled(1.5, 0)),
        group("Middle", [section("Lower", square, scaled(1.0, 1)), section("Upper", square, scaled(0.8, 2))]),
        section("Top", square, scaled(0.5, 3))])]}


def nudged_ring():
    # Eight equal octagons, one of them turned by a hundredth of a degree. The turn moves its top
    # vertex just off the YZ plane to the negative side and its bottom vertex to the positive side:
    # both still have the smallest |x|, and the positive side wins, so that ring starts at the bottom
    # and the skin twists half a turn there, though every ring looks the same.
    sections = [section("Octagon%d" % i, ring(8, 1.0, math.radians(0.01) if i == 4 else 0.0), translation(0, 0, 0.5 * i))
                for i in range(8)]
    return {"selection": "Column", "nodes": [group("Column", sections)]}


def flipped():
    # A column of hexagons whose middle one is turned over (half a turn about x): its ring runs the
    # other way round in the world, and the skin pinches there.
    def placed(i):
        if i == 2:
            return [[1, 0, 0, 0], [0, -1, 0, 0], [0, 0, -1, 0.6 * i]]
        return translation(0, 0, 0.6 * i)
    sections = [section("Hexagon%d" % i, ring(6, 1.0, math.pi / 2), placed(i)) for i in range(5)]
    return {"selection": "Column", "nodes": [group("Column", sections)]}


def write_obj(path, sections, comment):
    # sections: (name, list of faces as lists of points); vertices are shared nowhere.
    lines = ["# " + comment]
    count = 0
    for name, faces in sections:
        lines.append("o " + name)
        first = count + 1
        for point in faces[0]:
            lines.append("v %.6g %.6g %.6g" % tuple(point))
            count += 1
        corners = list(range(first, count + 1))
        lines.append("f " + " ".join(str(c) for c in corners))
        if len(faces) > 1:
            lines.append("f " + " ".join(str(c) for c in reversed(corners)))
    with open(os.path.join(HERE, path), "w") as out:
        out.write("\n".join(lines) + "\n")


def bottle_obj():
    # Sections in world coordinates, one polygon each (the third written with both of its sides).
    profile = [(0.0, 0.9), (0.5, 1.0), (1.2, 1.0), (1.7, 0.55), (2.1, 0.35), (2.4, 0.4)]
    sections = []
    for i, (z, r) in enumerate(profile):
        points = [[round(r * math.cos(2 * math.pi * k / 12), 6), round(r * math.sin(2 * math.pi * k / 12), 6), z]
                  for k in range(12)]
        sections.append(("Bottle%d" % i, [points, points] if i == 2 else [points]))
    write_obj("bottle.obj", sections, "Bottle sections for tsxskin: one o per section, world coordinates")


def errors():
    tri = ring(3)
    square = ring(4)
    out = {}
    out["no-selection"] = {"selection": None, "nodes": [group("G", [section("A", tri)])]}
    out["not-a-group"] = {"selection": "A", "nodes": [section("A", tri)]}
    out["other-object"] = {"selection": "G", "nodes": [group("G", [
        section("A", tri, translation(0, 0, 0)), group("Sub", [{"name": "Lamp", "type": 205}]),
        section("B", tri, translation(0, 0, 1))])]}
    out["empty-group"] = {"selection": "G", "nodes": [group("G", [section("A", tri), group("Empty", [])])]}
    out["one-face"] = {"selection": "G", "nodes": [group("G", [section("A", square, faces=[[0, 1, 2, 3]])])]}
    out["vertex-count-mismatch"] = {"selection": "G", "nodes": [group("G", [
        section("A", square), section("B", ring(5), translation(0, 0, 1))])]}
    out["too-many-sections"] = {"selection": "G", "nodes": [group("G", [
        section("S%d" % i, tri, translation(0, 0, 0.01 * i)) for i in range(1002)])]}
    out["two-vertex-sections"] = {"selection": "G", "nodes": [group("G", [
        section("A", [[1, 0, 0], [-1, 0, 0]]), section("B", [[1, 0, 0], [-1, 0, 0]], translation(0, 0, 1))])]}
    tilt = math.radians(20)
    c, s = round(math.cos(tilt), 7), round(math.sin(tilt), 7)
    out["z-axis-turned"] = {"selection": "G", "nodes": [group("G", [
        section("A", square), section("B", square, [[1, 0, 0, 0], [0, c, -s, 0], [0, s, c, 1]])])]}
    out["conversion-failure"] = {"selection": "G", "nodes": [group("G", [
        section("A", square), section("Far", [[300000, 0, 0], [0, 1, 0], [-1, 0, 0], [0, -1, 0]])])]}
    for name, scene in out.items():
        write(os.path.join("errors", name + ".json"), scene, compact=(name == "too-many-sections"))


if __name__ == "__main__":
    write("vase.json", vase())
    write("twisted.json", twisted())
    write("nested-groups.json", nested())
    write("nudged-ring.json", nudged_ring())
    write("flipped.json", flipped())
    bottle_obj()
    errors()
