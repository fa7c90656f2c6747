// WriteBenchSceneFile - writes a bench scene (BenchScene.h) as a scene file for tsxskin.
//
// Usage: write_bench_scene_file SECTIONS RING_SIZE OUT.json
// Every float is written in its shortest form that reads back to the same float, so the file holds the
// bench scene bit for bit. Faces are left out: a section's faces default to its ring and its reverse.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/BenchScene.h"

namespace {

void WriteFloat(std::ostream& out, float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.write(text, result.ptr - text);
}

void WriteVector(std::ostream& out, const float* values, int count) {
  out << '[';
  for (int i = 0; i < count; ++i) {
    if (i)
      out << ',';
    WriteFloat(out, values[i]);
  }
  out << ']';
}

void WriteSection(std::ostream& out, const refhost::NodeDescription& node) {
  out << "{\"name\":\"" << node.name << "\",\"type\":\"polyhedron\",\"vertices\":[";
  for (size_t v = 0; v < node.vertices.size(); ++v) {
    if (v)
      out << ',';
    WriteVector(out, &node.vertices[v].x, 3);
  }
  out << "],\n\"transform\":[";
  for (int row = 0; row < 3; ++row) {
    if (row)
      out << ',';
    WriteVector(out, node.transform.m[row], 4);
  }
  out << "]}";
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SECTIONS RING_SIZE OUT.json\n", argv[0]);
    return 64;
  }
  const int sections = std::atoi(argv[1]), ringSize = std::atoi(argv[2]);
  if (sections < 1 || ringSize < 3) {
    std::fprintf(stderr, "%s: SECTIONS must be at least 1 and RING_SIZE at least 3\n", argv[0]);
    return 64;
  }
  const bench::BenchScene scene = bench::MakeBenchScene(sections, ringSize);

  std::ofstream out(argv[3], std::ios::binary);
  out << "{\"selection\":\"" << bench::BenchGroupName << "\",\"nodes\":[\n{\"name\":\""
      << bench::BenchGroupName << "\",\"type\":\"group\",\"children\":[\n";
  bool first = true;
  for (const refhost::NodeDescription& node : scene.description.nodes) {
    if (node.kind != refhost::NodeKind::Polyhedron)
      continue;
    if (!first)
      out << ",\n";
    first = false;
    WriteSection(out, node);
  }
  out << "]}]}\n";
  if (!out.flush()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
    return 73;
  }
  return 0;
}
