"""The edges of a skin, worked out from its known layout instead of by hashing every corner.

Blender needs a mesh's edges and, for every face corner, the edge that leaves it. Its own
``Mesh.update(calc_edges=True)`` finds them by hashing all corners, which is most of the time of making a
large skin. The skin has a fixed layout: S rings of R vertices, ring k at k*R .. k*R + R - 1, first the
quads (q*R + m, q*R + m+1, (q+1)*R + m+1, (q+1)*R + m) for ring q = 0 .. S-2 and m = 0 .. R-1 (m+1 taken
modulo R), then two caps that go round ring 0 and ring S-1. Its edges are the ring edges
(k*R + m, k*R + m+1), numbered k*R + m, and the edges between rings (q*R + m, (q+1)*R + m), numbered
S*R + q*R + m. ``cylinder_edges`` checks that the faces are laid out so and gives None when they are not;
the caller then lets Blender find the edges.
"""

from __future__ import annotations

from typing import Optional, Tuple

import numpy as np


_COMPARED_CORNERS = 1 << 16  # how many corners of the quads are compared at a time


def _ring_step_edges(first: np.ndarray, second: np.ndarray, rings: int, ring: int) -> Optional[np.ndarray]:
    """The ring edge from each vertex of ``first`` to the one of ``second`` beside it on the same ring;
    None when any pair is no such edge."""
    k_first, m_first = np.divmod(first, ring)
    k_second, m_second = np.divmod(second, ring)
    forward = (m_first + 1) % ring == m_second
    backward = (m_second + 1) % ring == m_first
    if not np.all((k_first == k_second) & (forward | backward)) or np.any(k_first >= rings):
        return None
    return k_first * ring + np.where(forward, m_first, m_second)


def cylinder_edges(vertex_count: int, rings: int, ring: int, sizes: np.ndarray,
                   corners: np.ndarray) -> Optional[Tuple[np.ndarray, np.ndarray]]:
    """(edges (E, 2), the edge of each corner) as uint32 arrays, or None when the faces are not the
    skin's layout for ``rings`` rings of ``ring`` vertices. Every array is one ring's pattern plus each
    ring's offset, added in one broadcast straight into its contiguous place: no strided writes, and no
    temporary larger than a block of rings."""
    quads = (rings - 1) * ring
    if ring < 3 or rings < 1 or vertex_count != rings * ring or len(sizes) != quads + 2:
        return None
    if vertex_count * 2 >= 2**32 or len(corners) != 4 * quads + 2 * ring:
        return None
    if np.any(sizes[:quads] != 4) or sizes[quads] != ring or sizes[quads + 1] != ring:
        return None
    u = np.uint32
    m = np.arange(ring, dtype=u)
    after = np.roll(m, -1)
    start = (np.arange(rings - 1, dtype=u) * u(ring))[:, None, None]  # first vertex of ring q
    rungs = u(rings * ring)  # the number of the first edge between rings
    pattern = np.stack((m, after, after + u(ring), m + u(ring)), axis=1)
    laid = corners[:4 * quads].view(u).reshape(rings - 1, ring, 4)
    # Compared a block of rings at a time: a block stays in the cache, and no array the size of all the
    # corners is made only to be compared once.
    block = max(1, _COMPARED_CORNERS // (4 * ring))
    expected = np.empty((min(block, rings - 1), ring, 4), dtype=u)
    for first in range(0, rings - 1, block):
        part = laid[first:first + block]
        np.add(start[first:first + block], pattern, out=expected[:len(part)])
        if not np.array_equal(part, expected[:len(part)]):
            return None
    loop_edges = np.empty(4 * quads + 2 * ring, dtype=u)
    np.add(start, np.stack((m, after + rungs, m + u(ring), m + rungs), axis=1),
           out=loop_edges[:4 * quads].reshape(rings - 1, ring, 4))
    for offset in (4 * quads, 4 * quads + ring):
        cap = corners[offset:offset + ring].astype(np.int64)
        edges = _ring_step_edges(cap, np.roll(cap, -1), rings, ring)
        if edges is None:
            return None
        loop_edges[offset:offset + ring] = edges
    edges = np.empty((rings * ring + quads, 2), dtype=u)
    every = (np.arange(rings, dtype=u) * u(ring))[:, None, None]
    np.add(every, np.stack((m, after), axis=1), out=edges[:rings * ring].reshape(rings, ring, 2))
    np.add(start, np.stack((m, m + u(ring)), axis=1), out=edges[rings * ring:].reshape(rings - 1, ring, 2))
    return edges, loop_edges
