/*
 * Pins the exact text that scenefile::WriteObj produces for vertices and faces, then checks that
 * WriteObjFile puts the same text on disk. The stream tests write into a string and compare it
 * whole, or parse the numbers back. The file test uses WriteObj's output as its reference, so it
 * relies on the stream tests for the format itself. It works in the test framework's temporary
 * folder and removes what it made there.
 */
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scenefile/SceneFile.h"

namespace {

struct Mesh {
  std::vector<Vector3f> vertices;
  std::vector<std::vector<int32_t>> faces;
};

// Mixes values that show the number format: 0.1f is not exactly 0.1, 16777216 has eight digits,
// and -0.0f must keep its sign. The second face has four corners and uses vertex 1 twice.
Mesh Triangle() {
  Mesh view;
  view.vertices = {{0.1f, -2.5f, 3}, {16777216, 1e-7f, -0.0f}, {0.333333343f, 1e30f, 0}};
  view.faces = {{0, 1, 2}, {2, 1, 0, 1}};
  return view;
}

TEST(ObjWriter, WritesVerticesWithNineDigitsThenOneBasedFaces) {
  std::ostringstream out;
  const Mesh triangle = Triangle();
  scenefile::WriteObj(out, triangle.vertices, triangle.faces);
  EXPECT_EQ(out.str(), "v 0.100000001 -2.5 3\n"
                       "v 16777216 1.00000001e-07 -0\n"
                       "v 0.333333343 1.00000002e+30 0\n"
                       "f 1 2 3\n"
                       "f 3 2 1 2\n");
}

// Nine significant digits are enough to tell any two floats apart. The float just above 1 shows
// why fewer will not do: it is 1.00000012, and six digits would print it as 1.
TEST(ObjWriter, NineDigitsGiveEveryFloatBack) {
  Mesh view;
  view.vertices = {{0.1f, std::nextafter(1.0f, 2.0f), std::numeric_limits<float>::denorm_min()},
                   {std::numeric_limits<float>::max(), -std::numeric_limits<float>::min(), 1.0f / 3}};
  std::ostringstream out;
  scenefile::WriteObj(out, view.vertices, view.faces);
  std::istringstream in(out.str());
  for (const Vector3f& vertex : view.vertices) {
    std::string tag;
    // The numbers are read as words and converted by strtof, because some standard libraries
    // report a range error when a stream reads a subnormal float.
    std::string x, y, z;
    in >> tag >> x >> y >> z;
    EXPECT_EQ(tag, "v");
    EXPECT_EQ(std::strtof(x.c_str(), nullptr), vertex.x);
    EXPECT_EQ(std::strtof(y.c_str(), nullptr), vertex.y);
    EXPECT_EQ(std::strtof(z.c_str(), nullptr), vertex.z);
  }
}

TEST(ObjWriter, SpellsNonFiniteNumbersAndBadIndicesAsStored) {
  Mesh view;
  view.vertices = {{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}};
  // Adding one to 2147483647 does not fit in 32 bits, so the writer has to add in a wider type to
  // print 2147483648. Index -1 becomes 0, and a face without corners is a bare f with no space
  // after it.
  view.faces = {{-1, 2147483647}, {}};
  std::ostringstream out;
  scenefile::WriteObj(out, view.vertices, view.faces);
  EXPECT_EQ(out.str(), "v nan inf -inf\nf 0 2147483648\nf\n");
}

TEST(ObjWriter, WritesAFileAndNamesOneItCannotWrite) {
  const std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / "scenefile_obj_writer_test.obj";
  const Mesh triangle = Triangle();
  scenefile::WriteObjFile(path.string(), triangle.vertices, triangle.faces);
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  std::ostringstream expected;
  scenefile::WriteObj(expected, triangle.vertices, triangle.faces);
  EXPECT_EQ(text.str(), expected.str());
  std::filesystem::remove(path);

  // The parent folder does not exist, so the file cannot be created. The message must begin with
  // the full path and end with the system's reason.
  const std::string unwritable = (path.parent_path() / "no such folder" / "x.obj").string();
  try {
    scenefile::WriteObjFile(unwritable, triangle.vertices, triangle.faces);
    FAIL() << "wrote into a missing folder";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              unwritable +
                  ": cannot be written: cannot create a file in its folder: No such file or directory");
  }

  // A folder where the file should go: nothing is left half-written beside it, and the folder stays.
  const std::filesystem::path blocked = path.parent_path() / "obj_writer_test_blocked.obj";
  // The inner folder makes the blocked one non-empty, so a plain remove cannot delete it to make
  // room for the file.
  std::filesystem::create_directories(blocked / "inside");
  EXPECT_THROW(scenefile::WriteObjFile(blocked.string(), Triangle().vertices, Triangle().faces),
               std::runtime_error);
  EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
  EXPECT_FALSE(std::filesystem::exists(blocked.string() + ".partial"));
  std::filesystem::remove_all(blocked);
}

} // namespace
