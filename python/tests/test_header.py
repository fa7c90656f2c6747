"""The package's declarations of the library against capi/veldamo_skin.h itself: every function with its
result and argument types, and every constant the package uses, read from the header, so that a change of
the header cannot load and then pass wrong arguments silently."""

from __future__ import annotations

import ctypes
import re
from typing import Any, Dict, List, Tuple

import numpy as np
import pytest

from veldamo import _library
from conftest import ROOT

HEADER = ROOT / "capi" / "veldamo_skin.h"
# What exists for tests and leak checks, declared beside the header a caller uses.
TESTING_HEADER = ROOT / "capi" / "veldamo_skin_testing.h"

_SCALARS: Dict[str, Any] = {
    "int32_t": ctypes.c_int32, "uint32_t": ctypes.c_uint32, "size_t": ctypes.c_size_t, "float": ctypes.c_float,
}
_DTYPES = {"int32_t": np.int32, "uint32_t": np.uint32, "size_t": np.uintp, "float": np.float32}
# The handle kinds: each a struct of one uint32_t, which the package passes as that uint32_t (the same bits
# in the same place of a call, on every platform the library is built for).
HANDLE_KINDS = ("vs_scene", "vs_node", "vs_outcome")
# Pointers to one value that are arrays the caller gives for the library to fill.
_FILLED_ARRAYS = {("vs_scene_add_polyhedra", "out_nodes")}

Prototype = Tuple[str, List[Tuple[str, str]]]  # the result's type; each argument's type and name


def handle_types(text: str) -> Dict[str, str]:
    """Each handle type of the header and the one member type it holds ("uint32_t"); a handle declared
    otherwise (as a plain integer, or with more members) is given as its whole declaration."""
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    found: Dict[str, str] = {}
    for kind in HANDLE_KINDS:
        struct = re.search(r"typedef\s+struct\s+" + kind + r"\s*\{\s*(\w+)\s+id\s*;\s*\}\s*" + kind + r"\s*;", text)
        other = re.search(r"typedef\s+[^;]*\b" + kind + r"\s*;", text)
        found[kind] = struct.group(1) if struct else " ".join(other.group(0).split()) if other else "missing"
    return found


def parse_header(text: str) -> "Tuple[Dict[str, Prototype], Dict[str, int]]":
    """The functions (result type, argument types and names) and the integer constants of the header."""
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    functions: Dict[str, Prototype] = {}
    declarations = re.findall(r"^VS_API\s+([^;(]*?)\s*\b(vs_\w+)\s*\(([^)]*)\)\s*;", text, flags=re.M)
    for result, name, arguments in declarations:
        parameters = []
        for argument in arguments.split(","):
            argument = " ".join(argument.split())
            if argument in ("void", ""):
                continue
            found = re.fullmatch(r"(.*?[\w*])\s*\b(\w+)", argument)
            assert found, f"{name}: cannot read the argument {argument!r}"
            parameters.append((found.group(1).replace(" *", "*"), found.group(2)))
        functions[name] = (" ".join(result.split()).replace(" *", "*"), parameters)
    constants: Dict[str, int] = {}
    for name, value in re.findall(r"#define\s+(VS_\w+)\s+\(?(-?\d+)u?\)?\s*$", text, flags=re.M):
        constants[name] = int(value)
    for body in re.findall(r"enum\s*\{([^}]*)\}", text):
        for name, value in re.findall(r"(VS_\w+)\s*=\s*(-?\d+)", body):
            constants[name] = int(value)
    return functions, constants


def struct_fields(text: str) -> Dict[str, List[Tuple[str, str, int]]]:
    """Each struct of the header but the handles: its members in order, each its type, name and array
    length (0 for no array)."""
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    structs: Dict[str, List[Tuple[str, str, int]]] = {}
    for name, body, again in re.findall(r"typedef\s+struct\s+(\w+)\s*\{([^}]*)\}\s*(\w+)\s*;", text):
        if name in HANDLE_KINDS:
            continue
        assert name == again, f"{name}: typedef'd as {again}"
        members = []
        for member in body.split(";"):
            member = " ".join(member.split())
            if not member:
                continue
            found = re.fullmatch(r"(.*?[\w*])\s*\b(\w+)(?:\s*\[(\d+)\])?", member)
            assert found, f"{name}: cannot read the member {member!r}"
            members.append((found.group(1).replace(" *", "*"), found.group(2), int(found.group(3) or 0)))
        structs[name] = members
    return structs


def expected_field(struct: str, c_type: str, length: int) -> Any:
    """The ctypes type that a struct's member is declared as: a pointer to an array as a plain address."""
    if c_type == "const char*":
        scalar: Any = ctypes.c_char_p
    elif c_type.endswith("*"):
        scalar = ctypes.c_void_p
    else:
        assert c_type in _SCALARS, f"{struct}: no rule for the member type {c_type!r}"
        scalar = _SCALARS[c_type]
    return (scalar, length)


def declared_field(kind: Any) -> Any:
    if isinstance(kind, type) and issubclass(kind, ctypes.Array):
        return (kind._type_, kind._length_)
    return (kind, 0)


def expected_type(function: str, c_type: str, name: str) -> Any:
    """The ctypes type (or ("array", dtype, writable) for an ndpointer) that a C type is declared as."""
    if c_type.rstrip("*") in _library.STRUCTS and c_type.count("*") == 1:
        return ctypes.POINTER(_library.STRUCTS[c_type.rstrip("*")])
    if c_type in _SCALARS:
        return _SCALARS[c_type]
    if c_type in HANDLE_KINDS:  # passed by value as the number inside
        return ctypes.c_uint32
    if c_type == "const char*":
        return ctypes.c_char_p
    if c_type in ("const char**", "const char* const*"):
        return ctypes.POINTER(ctypes.c_char_p)
    found = re.fullmatch(r"(const )?(\w+)(\*+)", c_type)
    assert found, f"{function}: no rule for the type {c_type!r}"
    const, base, stars = found.groups()
    scalar = ctypes.c_uint32 if base in HANDLE_KINDS else _SCALARS[base]
    if len(stars) == 2:
        return ctypes.POINTER(ctypes.POINTER(scalar))
    if const or base == "float" or (function, name) in _FILLED_ARRAYS:
        return ("array", np.dtype(np.uint32 if base in HANDLE_KINDS else _DTYPES[base]), not const)
    return ctypes.POINTER(scalar)


def declared(kind: Any) -> Any:
    """What the package declares, in the form of expected_type."""
    if isinstance(kind, type) and issubclass(kind, np.ctypeslib.ndpointer(np.float32).__mro__[1]):
        writable = bool(kind._flags_ & np.ctypeslib.ndpointer(np.float32, flags="WRITEABLE")._flags_)
        return ("array", np.dtype(kind._dtype_), writable)
    return kind


def prototype_mismatches(name: str, header: Prototype, prototype: Tuple[Any, List[Any]], by_address: bool) -> List[str]:
    """The differences between a function of the header and one declaration of it in the package; a
    declaration by address passes every pointer as c_void_p."""
    result, parameters = header
    restype, argtypes = prototype
    label = f"{name} (by address)" if by_address else name
    found: List[str] = []
    if declared(restype) != expected_type(name, result, "result"):
        found.append(f"{label}: result {result} declared as {restype}")
    if len(argtypes) != len(parameters):
        return found + [f"{label}: {len(parameters)} arguments, {len(argtypes)} declared"]
    for (c_type, argument), kind in zip(parameters, argtypes):
        if by_address and c_type.endswith("*"):
            same = kind is ctypes.c_void_p
        else:
            same = declared(kind) == expected_type(name, c_type, argument)
        if not same:
            found.append(f"{label}: {argument} ({c_type}) declared as {declared(kind)}")
    return found


def mismatches(header_text: str) -> List[str]:
    """Every difference between the header and the package's declarations."""
    functions, constants = parse_header(header_text)
    found: List[str] = []
    for kind, member in sorted(handle_types(header_text).items()):
        if member != "uint32_t":  # the package passes each handle as a uint32_t
            found.append(f"{kind}: declared as {member}, not as a struct of one uint32_t")
    structs = struct_fields(header_text)
    for name in sorted(set(structs) ^ set(_library.STRUCTS)):
        found.append(f"{name}: {'not declared by the package' if name in structs else 'not in the header'}")
    for name in sorted(set(structs) & set(_library.STRUCTS)):
        fields = _library.STRUCTS[name]._fields_  # type: ignore[attr-defined]
        if [member for _, member, _ in structs[name]] != [field for field, _ in fields]:
            found.append(f"{name}: members {[member for _, member, _ in structs[name]]}, declared "
                         f"{[field for field, _ in fields]}")
            continue
        for (c_type, member, length), (_, kind) in zip(structs[name], fields):
            if declared_field(kind) != expected_field(name, c_type, length):
                found.append(f"{name}.{member} ({c_type}) declared as {declared_field(kind)}")
    for name in sorted(set(functions) ^ set(_library.PROTOTYPES)):
        found.append(f"{name}: {'not declared by the package' if name in functions else 'not in the header'}")
    for name in sorted(set(functions) & set(_library.PROTOTYPES)):
        found += prototype_mismatches(name, functions[name], _library.PROTOTYPES[name], by_address=False)
    for name, prototype in sorted(_library.ADDRESS_PROTOTYPES.items()):
        if name not in functions:
            found.append(f"{name} (by address): not in the header")
        else:
            found += prototype_mismatches(name, functions[name], prototype, by_address=True)
    for name, value in sorted(_library.CONSTANTS.items()):
        if constants.get(name) != value:
            found.append(f"{name}: {constants.get(name)} in the header, {value} in the package")
    for name in sorted(constants):
        if name.startswith("VS_ERR_") and name not in _library.CONSTANTS:
            found.append(f"{name}: a status the package does not know")
    return found


def both_headers(text: str) -> str:
    return text + "\n" + TESTING_HEADER.read_text("utf-8")


def test_the_declarations_are_the_headers() -> None:
    functions, constants = parse_header(both_headers(HEADER.read_text("utf-8")))
    assert len(functions) >= 38 and constants["VS_ERR_NOT_FOUND"] == 11  # the parser read the header
    assert "vs_live_handles" in functions and "vs_outcome_host" in functions  # and the one for tests
    assert mismatches(both_headers(HEADER.read_text("utf-8"))) == []


CHANGES = [
    ("an argument's type", "size_t vertex_count, const uint32_t* face_sizes",
     "uint32_t vertex_count, const uint32_t* face_sizes", "vs_scene_add_polyhedron: vertex_count"),
    ("an array's element type", "const float* axes, vs_node* out_node);", "const double* axes, vs_node* out_node);",
     "double"),
    ("an argument more", "VS_API int32_t vs_scene_select(vs_scene scene, vs_node node);",
     "VS_API int32_t vs_scene_select(vs_scene scene, vs_node node, uint32_t flags);", "vs_scene_select: 3 arguments"),
    ("a new function", "VS_API const char* vs_last_error(void);",
     "VS_API const char* vs_last_error(void);\nVS_API int32_t vs_new_thing(void);", "vs_new_thing: not declared"),
    ("a constant's value", "#define VS_TYPE_GROUP 202", "#define VS_TYPE_GROUP 203", "VS_TYPE_GROUP: 203"),
    ("a new status", "  VS_ERR_NOT_FOUND = 11", "  VS_ERR_NOT_FOUND = 11,\n  VS_ERR_BUSY = 12",
     "VS_ERR_BUSY: a status"),
    ("a result's type", "VS_API uint32_t vs_abi_version(void);", "VS_API int32_t vs_abi_version(void);",
     "vs_abi_version: result"),
    ("a handle's width", "typedef struct vs_node {\n  uint32_t id;\n} vs_node;",
     "typedef struct vs_node {\n  uint64_t id;\n} vs_node;", "vs_node: declared as uint64_t"),
    ("a handle of two members", "typedef struct vs_scene {\n  uint32_t id;\n} vs_scene;",
     "typedef struct vs_scene {\n  uint32_t id;\n  uint32_t generation;\n} vs_scene;", "vs_scene: declared as"),
    ("a struct member's type", "  size_t vertex_count;", "  uint32_t vertex_count;",
     "vs_outcome_data.vertex_count"),
    ("a struct member more", "  float transform[12];\n}", "  float transform[12];\n  uint32_t flags;\n}",
     "vs_outcome_data: members"),
    ("a struct's array length", "  float axes[12];", "  float axes[9];", "vs_outcome_data.axes"),
    ("struct members swapped", "  int32_t result;\n  int32_t error_code;", "  int32_t error_code;\n  int32_t result;",
     "vs_outcome_data: members"),
    ("an argument's type of a function also called by address", "size_t count,\n                                uint32_t flags",
     "uint32_t count,\n                                uint32_t flags", "vs_skin_sections (by address): count"),
    ("an argument more of a function also called by address", "uint32_t flags, vs_outcome* out_outcome);",
     "uint32_t flags, vs_outcome* out_outcome, float* out_time);", "vs_skin_sections (by address): 6 arguments"),
    ("a handle as a plain integer", "typedef struct vs_outcome {\n  uint32_t id;\n} vs_outcome;",
     "typedef uint32_t vs_outcome;", "vs_outcome: declared as typedef uint32_t vs_outcome;"),
]


@pytest.mark.parametrize("what, old, new, told", CHANGES, ids=[change[0] for change in CHANGES])
def test_a_change_of_the_header_is_seen(what: str, old: str, new: str, told: str) -> None:
    text = HEADER.read_text("utf-8")
    assert old in text, f"the header no longer holds {old!r}"
    try:
        found = mismatches(both_headers(text.replace(old, new)))
    except (AssertionError, KeyError) as error:  # a type the rules do not know is a difference too
        found = [str(error)]
    assert any(told in line for line in found), found


def test_arrays_of_another_type_or_layout_are_refused_before_the_call() -> None:
    loaded = _library.library()
    axes = np.zeros((4, 3), dtype=np.float64)
    with pytest.raises(ctypes.ArgumentError):
        loaded.vs_scene_add_group(0, 0, None, axes, None)
    with pytest.raises(ctypes.ArgumentError):
        loaded.vs_scene_add_group(0, 0, None, np.zeros((3, 4), dtype=np.float32).T, None)
    read_only = np.zeros((4, 3), dtype=np.float32)
    read_only.flags.writeable = False
    with pytest.raises(ctypes.ArgumentError):
        loaded.vs_node_axes(0, 0, read_only)
