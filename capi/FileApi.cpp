// FileApi.cpp - scenes from scene files and OBJ sections, and scene files from scenes, through the
// readers and writers of the file formats that tsxskin uses.
#include <sstream>
#include <string>

#include "capi/Boundary.h"
#include "capi/Registry.h"

using namespace capi;

namespace {

// Runs a reader; its refusal becomes VS_ERR_READ with the reader's own message.
template <class Read> scenefile::SceneDescription Reading(Read&& read) {
  try {
    return read();
  } catch (const scenefile::FileError& error) {
    // RefuseFile throws a Refusal, so this handler gives no value; the Refusal passes through the
    // scene building and is turned into a status by Guarded.
    RefuseFile(VS_ERR_READ, error);
  }
}

} // namespace

extern "C" {

// The file is read and the scene built before AddScene, so a failed read leaves no handle behind
// and *out_scene untouched.
int32_t vs_scene_read_file(const char* path, vs_scene* out_scene) {
  return Guarded([&] {
    RequirePointer(path, "path");
    RequirePointer(out_scene, "out_scene");
    const std::string file(path);
    std::unique_ptr<Scene> scene = SceneFromDescription(Reading([&] {
      return scenefile::IsObjPath(file) ? scenefile::ReadObjSectionsFile(file)
                                        : scenefile::ReadSceneFile(file);
    }));
    *out_scene = AddScene(std::move(scene));
  });
}

int32_t vs_scene_read_text(const char* text, size_t size, uint32_t format, const char* name,
                           vs_scene* out_scene) {
  return Guarded([&] {
    if (size > 0)
      RequirePointer(text, "text");
    RequirePointer(out_scene, "out_scene");
    if (format != VS_FORMAT_SCENE_FILE && format != VS_FORMAT_OBJ_SECTIONS)
      Refuse(VS_ERR_INVALID_ARGUMENT, "format " + std::to_string(format) +
                                          " is neither VS_FORMAT_SCENE_FILE nor VS_FORMAT_OBJ_SECTIONS");
    // At size 0 the text pointer was not checked and may be null, so the view then starts at a
    // literal instead.
    const std::string_view content(size > 0 ? text : "", size);
    const std::string fileName = name != nullptr ? name : "sections";
    std::unique_ptr<Scene> scene = SceneFromDescription(Reading([&] {
      if (format == VS_FORMAT_SCENE_FILE)
        return scenefile::ReadSceneText(content, fileName);
      // The OBJ reader takes a stream, so the content is copied once more on this path.
      std::istringstream in{std::string(content)};
      return scenefile::ReadObjSections(in, fileName, fileName);
    }));
    *out_scene = AddScene(std::move(scene));
  });
}

int32_t vs_scene_write_file(vs_scene scene, const char* path) {
  return Guarded([&] {
    // Held for reading until the file is written: other readers go on meanwhile, while a call that
    // changes the scene waits.
    const HeldScene held = ReadScene(scene);
    const Scene& source = *held;
    RequirePointer(path, "path");
    const scenefile::SceneDescription& description = source.description;
    // A negative selection means nothing is selected and passes; index 0 is a real node and needs
    // a name.
    if (description.selection >= 0 &&
        description.nodes[static_cast<size_t>(description.selection)].name.empty())
      Refuse(VS_ERR_INVALID_ARGUMENT,
             "the selected node has no name, and a scene file selects a node by its name");
    // Without this translation, Guarded would report a failed write as VS_ERR_INTERNAL and lose
    // the system's error number.
    try {
      scenefile::WriteSceneFile(path, description);
    } catch (const scenefile::FileWriteError& error) {
      RefuseFile(VS_ERR_WRITE, error);
    }
  });
}

} // extern "C"
