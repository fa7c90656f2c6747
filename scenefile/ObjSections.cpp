// ObjSections.cpp - a small, strict OBJ reader for section polygons.
#include "scenefile/SceneFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "scenefile/InputFile.h"
#include "scenefile/JsonText.h"

namespace scenefile {

namespace {

// The name of the file at `path` without its folder and its last extension, split by hand: on Windows
// std::filesystem would take the UTF-8 bytes in the ANSI code page.
std::string Stem(const std::string& path) {
#ifdef _WIN32
  const size_t separator = path.find_last_of("/\\");
#else
  const size_t separator = path.find_last_of('/');
#endif
  const std::string name = path.substr(separator == std::string::npos ? 0 : separator + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Lines are counted in 64 bits: a file may have more than 2^31 of them.
using LineNumber = int64_t;

struct ObjFace {
  std::vector<int64_t> corners;
  LineNumber line;
};

struct ObjSection {
  std::string name;
  LineNumber line;
  std::vector<ObjFace> faces;
};

class Reader {
public:
  explicit Reader(const std::string& fileName) : fileName_(fileName) {}

  [[noreturn]] void Fail(LineNumber line, const std::string& reason) const {
    throw ObjSectionsError(scenefile::FileNameText(fileName_) + ":" + std::to_string(line) + ": " + reason);
  }

  void Statement(const std::vector<std::string_view>& words, LineNumber line) {
    const std::string_view keyword = words[0];
    if (keyword == "v")
      Vertex(words, line);
    else if (keyword == "f")
      Face(words, line);
    else if (keyword == "o" || keyword == "g")
      StartSection(words, line);
    else if (keyword == "vt" || keyword == "vn" || keyword == "vp" || keyword == "s" || keyword == "usemtl" ||
             keyword == "mtllib")
      return; // texture, normal, smoothing and material data do not shape a section
    else if (keyword == "l" || keyword == "p")
      Fail(line, "'" + scenefile::Excerpt(keyword) +
                     "' draws lines or points; only polygon faces ('f') make sections");
    else
      Fail(line, "unknown statement '" + scenefile::Excerpt(keyword) + "'");
  }

  scenefile::SceneDescription Finish(const std::string& groupName, LineNumber lastLine) {
    if (sections_.empty())
      Fail(std::max<LineNumber>(lastLine, 1), "no sections: no 'o' or 'g' statement is followed by a face");
    CheckFaceCount();
    scenefile::SceneDescription scene;
    const int group = scene.AddGroup(groupName);
    scene.selection = group;
    for (const ObjSection& section : sections_)
      AddSection(scene, group, section);
    return scene;
  }

private:
  // The float nearest to the written decimal, read straight from the digits as scene files read theirs.
  float Number(std::string_view text, LineNumber line) const {
    const std::string_view digits = WithoutPlus(text);
    float value = 0;
    const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (end != digits.data() + digits.size() ||
        (status != std::errc() && status != std::errc::result_out_of_range))
      Fail(line, "'" + scenefile::Excerpt(text) + "' is not a finite number");
    if (status == std::errc::result_out_of_range) {
      value = NearestFloat(digits); // zero below the float range, infinite beyond it
      if (std::isinf(value))
        Fail(line, "'" + scenefile::Excerpt(text) + "' is out of range for a float");
    }
    if (!std::isfinite(value))
      Fail(line, "'" + scenefile::Excerpt(text) + "' is not a finite number"); // "nan", "inf"
    return value;
  }

  // A number may be written with a plus sign, which the standard conversions do not take.
  static std::string_view WithoutPlus(std::string_view text) {
    if (text.size() > 1 && text[0] == '+' && text[1] != '+' && text[1] != '-')
      text.remove_prefix(1);
    return text;
  }

  void Vertex(const std::vector<std::string_view>& words, LineNumber line) {
    // x y z, then an optional w or an r g b colour, which do not place the vertex.
    if (words.size() != 4 && words.size() != 5 && words.size() != 7)
      Fail(line, "a vertex has x, y and z (and optionally w, or r g b)");
    Vector3f v{Number(words[1], line), Number(words[2], line), Number(words[3], line)};
    for (size_t i = 4; i < words.size(); ++i)
      Number(words[i], line);
    vertices_.push_back(v);
  }

  void Face(const std::vector<std::string_view>& words, LineNumber line) {
    if (sections_.empty())
      Fail(line, "a face before any 'o' or 'g': each section needs a name");
    if (words.size() < 4)
      Fail(line, "a face needs at least three corners");
    ObjSection& section = sections_.back();
    if (section.faces.size() == 2)
      Fail(line, "section '" + scenefile::Excerpt(section.name) +
                     "' has a third face; a section has one face or two");
    ObjFace face{{}, line};
    for (size_t i = 1; i < words.size(); ++i) {
      // v, v/vt, v//vn or v/vt/vn: only the vertex index matters.
      const std::string_view word = words[i];
      const std::string_view index = WithoutPlus(word.substr(0, word.find('/')));
      int64_t n = 0;
      const auto [end, status] = std::from_chars(index.data(), index.data() + index.size(), n);
      if (status != std::errc() || end != index.data() + index.size() || n == 0)
        Fail(line, "'" + scenefile::Excerpt(word) + "' is not a vertex index (1, 2, ... or -1, -2, ...)");
      if (n < 0) { // counted back from the last vertex read so far
        n += int64_t(vertices_.size());
        if (n < 0)
          Fail(line, "vertex index " + scenefile::Excerpt(index) + " reaches before the first vertex");
        face.corners.push_back(n);
      } else {
        face.corners.push_back(n - 1); // checked against the final count once the file is read
      }
    }
    section.faces.push_back(std::move(face));
  }

  void StartSection(const std::vector<std::string_view>& words, LineNumber line) {
    CheckFaceCount();
    if (words.size() < 2)
      Fail(line, "'" + scenefile::Excerpt(words[0]) + "' without a name");
    // The name as written, runs of spaces and tabs within it included: the words lie in one statement.
    const char* const first = words[1].data();
    std::string name(first, size_t(words.back().data() + words.back().size() - first));
    if (name.find('\0') != std::string::npos)
      Fail(line, "the name '" + scenefile::Excerpt(name) + "' holds a NUL byte, which no name may hold");
    sections_.push_back({std::move(name), line, {}});
  }

  void CheckFaceCount() const {
    if (!sections_.empty() && sections_.back().faces.empty())
      Fail(sections_.back().line, "section '" + scenefile::Excerpt(sections_.back().name) + "' has no face");
  }

  Vector3f At(const ObjFace& face, int64_t corner) const {
    if (corner >= int64_t(vertices_.size()))
      Fail(face.line, "vertex index " + std::to_string(corner + 1) + " is out of range: the file has " +
                          std::to_string(vertices_.size()) +
                          (vertices_.size() == 1 ? " vertex" : " vertices"));
    return vertices_[size_t(corner)];
  }

  void AddSection(scenefile::SceneDescription& scene, int group, const ObjSection& section) const {
    const ObjFace& first = section.faces[0];
    std::vector<Vector3f> vertices;
    for (int64_t corner : first.corners)
      vertices.push_back(At(first, corner));
    std::vector<std::vector<int32_t>> faces; // none: the ring and its reverse
    if (section.faces.size() == 2) {
      const ObjFace& second = section.faces[1];
      if (second.corners.size() != first.corners.size())
        Fail(second.line, "the two faces of section '" + scenefile::Excerpt(section.name) + "' have " +
                              std::to_string(first.corners.size()) + " and " +
                              std::to_string(second.corners.size()) +
                              " corners; they must be the two sides of one polygon");
      std::vector<int32_t> ring(first.corners.size()), other;
      // Each vertex's first place in the first face, found in constant time: a face has millions of
      // corners at most.
      std::unordered_map<int64_t, int32_t> placeOf;
      placeOf.reserve(ring.size());
      for (size_t i = 0; i < ring.size(); ++i) {
        ring[i] = int32_t(i);
        placeOf.emplace(first.corners[i], int32_t(i));
      }
      for (int64_t corner : second.corners) {
        At(second, corner);
        const auto found = placeOf.find(corner);
        if (found == placeOf.end())
          Fail(second.line, "the second face of section '" + scenefile::Excerpt(section.name) +
                                "' uses vertex " + std::to_string(corner + 1) +
                                ", which its first face does not");
        other.push_back(found->second);
      }
      faces = {ring, other};
    }
    scene.AddPolyhedron(section.name, group, vertices, IdentityTransform(), {}, faces);
  }

  std::string fileName_;
  std::vector<Vector3f> vertices_;
  std::vector<ObjSection> sections_;
};

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
      ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
      ++i;
    if (i > start)
      words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Reads the text that `read` hands out in blocks (it fills up to the size it is given and gives how many
// bytes it wrote, 0 at the end), line by line.
scenefile::SceneDescription ReadObjLines(const std::function<size_t(char*, size_t)>& read,
                                         const std::string& fileName, const std::string& groupName) {
  Reader reader(fileName);
  std::vector<char> block(1 << 16);
  std::string line, statement;
  LineNumber number = 0, statementLine = 0;
  bool lineOpen = false; // a line has begun that has not ended yet
  // A line ends at its line end, or at the end of the file if it does not end in one.
  const auto endLine = [&] {
    ++number;
    lineOpen = false;
    if (statement.empty())
      statementLine = number;
    if (const size_t hash = line.find('#'); hash != std::string::npos)
      line.erase(hash);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    // A backslash at the end of a line joins the next one to it.
    if (!line.empty() && line.back() == '\\') {
      line.pop_back();
      statement += line;
      statement += ' ';
    } else {
      if (statement.empty())
        statement.swap(line); // a long line is held once, not copied
      else
        statement += line;
      if (const std::vector<std::string_view> words = Words(statement); !words.empty())
        reader.Statement(words, statementLine);
      statement.clear();
    }
    line.clear();
  };
  bool afterReturn = false; // the last line ended in '\r': a '\n' right after it ends no other line
  bool atStart = true;
  for (size_t size; (size = read(block.data(), block.size())) > 0;) {
    const char* next = block.data();
    const char* const end = next + size;
    if (atStart) {
      atStart = false;
      // A byte-order mark, as some editors write at the start, is no statement. The first block is
      // filled as far as the text goes, so the mark is never split.
      if (std::string_view(next, size).starts_with("\xEF\xBB\xBF"))
        next += 3;
    }
    while (next < end) {
      if (afterReturn) {
        afterReturn = false;
        if (*next == '\n') {
          ++next;
          continue;
        }
      }
      if (!lineOpen && statement.empty()) {
        // Runs of empty lines are only counted.
        const char* text = next;
        while (text < end && *text == '\n')
          ++text;
        number += text - next;
        next = text;
        if (next == end)
          break;
      }
      // A line ends at '\n', '\r\n' or a lone '\r', as different systems write them.
      const char* lineEnd = std::find_if(next, end, [](char c) { return c == '\n' || c == '\r'; });
      line.append(next, lineEnd);
      lineOpen = true;
      if (lineEnd == end)
        break;
      endLine();
      afterReturn = *lineEnd == '\r';
      next = lineEnd + 1;
    }
  }
  if (lineOpen)
    endLine();
  if (const std::vector<std::string_view> words = Words(statement); !words.empty())
    reader.Statement(words, statementLine); // the last line ended in a backslash
  return reader.Finish(groupName, number);
}

} // namespace

scenefile::SceneDescription ReadObjSections(std::istream& in, const std::string& fileName,
                                            const std::string& groupName) {
  return ReadObjLines(
      [&](char* buffer, size_t size) {
        in.read(buffer, std::streamsize(size));
        if (in.bad())
          throw ObjSectionsError(scenefile::FileNameText(fileName) + ": cannot be read to its end");
        return size_t(in.gcount());
      },
      fileName, groupName);
}

scenefile::SceneDescription ReadObjSectionsFile(const std::string& path) {
  try {
    scenefile::InputFile file(path);
    return ReadObjLines([&](char* buffer, size_t size) { return file.Read(buffer, size); }, path, Stem(path));
  } catch (const scenefile::InputFileError& error) {
    throw ObjSectionsError(scenefile::FileNameText(path) + ": " + error.what(), error.SystemError());
  } catch (const std::bad_alloc&) {
    throw ObjSectionsError(scenefile::FileNameText(path) + ": is too large to read into memory");
  }
}

bool IsObjPath(const std::string& path) {
  if (path.size() < 4)
    return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return tail == ".obj";
}

} // namespace scenefile
