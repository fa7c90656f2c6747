// What the picture shows of a run: how many rings, and how fine a skin's grid.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "tools/PictureScene.h"
#include "tools/SectionAudit.h"
#include "tools/SkinRun.h"

namespace {

using tsxskin::PictureContent;

// A selected group of `sections` circles of `perRing` vertices, one above the other.
refhost::SceneDescription Tube(int sections, int perRing, double radius = 1) {
  refhost::SceneDescription scene;
  scene.selection = scene.AddGroup("Tube");
  for (int i = 0; i < sections; ++i) {
    std::vector<Vector3f> ring;
    for (int k = 0; k < perRing; ++k) {
      const double a = 2 * std::numbers::pi * k / perRing;
      ring.push_back({float(radius * std::cos(a)), float(radius * std::sin(a)), float(i)});
    }
    scene.AddPolyhedron("S" + std::to_string(i), 0, ring);
  }
  return scene;
}

PictureContent Picture(const refhost::SceneDescription& scene, int width = 480, int height = 360) {
  const tsxskin::SceneAudit audit = tsxskin::AuditScene(scene, false);
  const tsxskin::RunResult result = tsxskin::RunSkinCommand(scene, {}, false);
  tsxskin::PictureOptions options;
  options.width = width;
  options.height = height;
  return tsxskin::MakePictureContent(result, audit, "tube.json", options);
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(PictureScene, WithoutASkinAtMostAsManyRingsAsWithOneAreDrawnAndTheRestCounted) {
  // Beyond the 1001 sections a command takes: no skin, the command stops at the 1002nd.
  const PictureContent content = Picture(Tube(10'000, 4, 100));
  ASSERT_FALSE(content.skin);
  EXPECT_LE(content.rings.size(), 49u);
  EXPECT_EQ(content.rings.front().name, "S0");
  EXPECT_EQ(content.rings.back().name, "S9999");
  size_t highlighted = 0;
  for (const tsxskin::PictureRing& ring : content.rings)
    highlighted += ring.highlighted ? 1 : 0;
  EXPECT_EQ(highlighted, 1u);
  const std::string drawn = std::to_string(content.rings.size());
  EXPECT_TRUE(Contains(content.note, drawn + " sections of 10000 drawn")) << content.note;
  EXPECT_TRUE(Contains(content.note, std::to_string(10'000 - content.rings.size()) + " left out"))
      << content.note;
  EXPECT_TRUE(Contains(content.note, "the Skin command stops at Tube/S1001")) << content.note;
}

TEST(PictureScene, WithoutASkinAFewSectionsAreAllDrawn) {
  refhost::SceneDescription scene = Tube(3, 4);
  scene.AddPolyhedron("Odd", 0, {{1, 0, 5}, {0, 1, 5}, {-1, 0, 5}}); // three vertices: the command stops here
  const PictureContent content = Picture(scene);
  ASSERT_FALSE(content.skin);
  EXPECT_EQ(content.rings.size(), 4u);
  EXPECT_FALSE(Contains(content.note, "left out")) << content.note;
}

TEST(PictureScene, ASkinFinerThanThePixelsIsDrawnThroughACoarserGridTheSameWayOut) {
  struct Row {
    int sections, perRing, width, height;
    bool coarse;
    const char* note; // in the note when coarse
  };
  const Row rows[] = {
      // Coarse past half the picture's larger side, or past one face per 32 pixels of its area.
      {100, 170, 160, 120, true, "skin and rings drawn through every 6th ring and every 6th vertex"},
      {100, 170, 480, 360, true, "skin and rings drawn through every 2nd ring and every 2nd vertex"},
      {40, 100, 480, 360, false, ""},
      {20, 400, 160, 120, true, "skin and rings drawn through every 5th ring and every 6th vertex"},
      {10, 16, 160, 120, false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.sections) + "x" + std::to_string(row.perRing) + " at " +
                 std::to_string(row.width));
    const PictureContent content = Picture(Tube(row.sections, row.perRing), row.width, row.height);
    ASSERT_TRUE(content.skin);
    const size_t fullFaces = size_t(row.sections - 1) * size_t(row.perRing) + 2;
    const std::vector<std::vector<int32_t>>& faces = content.skin->faces;
    if (!row.coarse) {
      EXPECT_EQ(faces.size(), fullFaces);
      EXPECT_FALSE(Contains(content.note, "drawn through")) << content.note;
      continue;
    }
    const size_t limit = size_t(std::max(row.width, row.height) / 2);
    EXPECT_LE(faces.size(), limit * limit + 2);
    EXPECT_TRUE(Contains(content.note, row.note)) << content.note;
    // Every face keeps the side the skin's own faces turn outwards: away from the tube's axis.
    for (size_t f = 0; f + 2 < faces.size(); ++f) {
      tsxskin::Ring corners;
      for (int32_t index : faces[f])
        corners.push_back(content.skin->vertices[size_t(index)]);
      const Eigen::Vector3d centre = tsxskin::Centroid(corners), normal = tsxskin::NewellNormal(corners);
      ASSERT_GT(normal.dot(Eigen::Vector3d(centre.x(), centre.y(), 0)), 0) << "face " << f;
    }
    // The drawn rings are rings of the grid, coarsened with it: each of their points is a corner of its
    // faces (a ring left out of the grid has none, standing at another height), and a ring drawn with all
    // its vertices over a coarse skin would cost a stroke for each, however fine.
    std::set<std::array<double, 3>> corners;
    for (const std::vector<int32_t>& face : faces)
      for (int32_t index : face) {
        const Eigen::Vector3d& p = content.skin->vertices[size_t(index)];
        corners.insert({p.x(), p.y(), p.z()});
      }
    for (const tsxskin::PictureRing& ring : content.rings) {
      size_t onGrid = 0;
      for (const Eigen::Vector3d& p : ring.points)
        onGrid += corners.count({p.x(), p.y(), p.z()});
      EXPECT_EQ(onGrid, ring.points.size()) << ring.name;
      EXPECT_LE(ring.points.size(), limit + content.rings.size()) << ring.name;
      EXPECT_LT(ring.points.size(), size_t(row.perRing)) << ring.name;
    }
  }
}

TEST(PictureScene, TextThatIsNotUtf8IsDrawnWithoutComplaint) {
  PictureContent content;
  content.title = "bad\xFF.json: no skin";
  content.message = "\xC3";
  content.note = "note \xE6\x96";
  content.rings.push_back({"Ring\xFE", {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, 0, true});
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "not-utf8-picture.png";
  testing::internal::CaptureStderr();
  const std::string failure = tsxskin::WriteSkinPicture(content, {}, path.string());
  const std::string complaints = testing::internal::GetCapturedStderr();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(complaints, "");
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  std::filesystem::remove(path);
}

} // namespace
