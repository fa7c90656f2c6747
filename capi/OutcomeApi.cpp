// OutcomeApi.cpp - reading what one Skin command left: how it ended, its message, its sections, the
// skin's arrays (handed out where they lie) and what the host saw; the skin as OBJ.
#include <string>
#include <vector>

#include "capi/Boundary.h"
#include "capi/FloatArrays.h"
#include "capi/Registry.h"
#include "capi/veldamo_skin_testing.h"

using namespace capi;

namespace {

// The reference points into the outcome, so the caller must keep its shared_ptr for as long as it
// uses the skin.
const SkinMesh& SkinOf(const Outcome& outcome) {
  if (!outcome.skin)
    Refuse(VS_ERR_NO_SKIN, "the command made no skin: " + outcome.message);
  return *outcome.skin;
}

} // namespace

extern "C" {

// Freeing handle 0 does nothing and succeeds. Freeing the same handle twice is refused, since
// handle numbers are not given out again. A call on another thread that already holds the outcome
// finishes with it, but pointers handed out earlier do not keep it alive.
int32_t vs_outcome_free(vs_outcome outcome) {
  return Guarded([&] {
    if (outcome.id != 0 && !RemoveOutcome(outcome))
      Refuse(VS_ERR_BAD_HANDLE, "outcome " + std::to_string(outcome.id) +
                                    " is not an outcome in use: it was freed or never made");
  });
}

int32_t vs_outcome_result(vs_outcome outcome, int32_t* out_result, int32_t* out_error_code) {
  return Guarded([&] {
    const std::shared_ptr<Outcome> held = OutcomeOf(outcome);
    const Outcome& source = *held;
    // Each result is optional: a null pointer skips it, though a bad handle is still refused.
    if (out_result != nullptr)
      *out_result = source.result;
    if (out_error_code != nullptr)
      *out_error_code = source.errorCode;
  });
}

// The text is not copied: the pointer leads into the outcome's own string and must not be used
// once the outcome is gone.
int32_t vs_outcome_message(vs_outcome outcome, const char** out_text) {
  return Guarded([&] {
    const std::shared_ptr<Outcome> held = OutcomeOf(outcome);
    const Outcome& source = *held;
    RequirePointer(out_text, "out_text");
    *out_text = source.message.c_str();
  });
}

int32_t vs_outcome_sections(vs_outcome outcome, uint32_t* out_section_count, uint32_t* out_ring_vertex_count,
                            const int32_t** out_ring_starts) {
  return Guarded([&] {
    const std::shared_ptr<Outcome> held = OutcomeOf(outcome);
    const Outcome& source = *held;
    if (out_section_count != nullptr)
      *out_section_count = source.sectionCount;
    if (out_ring_vertex_count != nullptr)
      *out_ring_vertex_count = source.ringVertexCount;
    // data() of an empty vector need not be null, so null is given explicitly to mark that there
    // are no ring starts.
    if (out_ring_starts != nullptr)
      *out_ring_starts = source.ringStarts.empty() ? nullptr : source.ringStarts.data();
  });
}

int32_t vs_outcome_vertices(vs_outcome outcome, const float** out_xyz, size_t* out_count) {
  return Guarded([&] {
    const std::shared_ptr<Outcome> held = OutcomeOf(outcome);
    const SkinMesh& skin = SkinOf(*held);
    RequirePointer(out_xyz, "out_xyz");
    RequirePointer(out_count, "out_count");
    // The cast below hands out the vertices as one flat run of floats, which works only without
    // padding. The count stays in vertices: 8 vertices give a count of 8 and 24 floats to read.
    static_assert(sizeof(Vector3f) == 3 * sizeof(float), "a vertex is three floats, unpadded");
    *out_xyz = reinterpret_cast<const float*>(skin.vertices);
    *out_count = skin.vertexCount;
  });
}

int32_t vs_outcome_faces(vs_outcome outcome, const int32_t** out_corners, size_t* out_corner_count,
                         size_t* out_face_count) {
  return Guarded([&] {
    const std::shared_ptr<Outcome> held = OutcomeOf(outcome);
    const SkinMesh& skin = SkinOf(*held);
    // The corners of all faces lie one after another with no separators; the sizes from
    // vs_outcome_face_sizes tell where each face ends.
    if (out_corners != nullptr)
      *out_corners = skin.corners;
    if (out_corner_count != nullptr)
      *out_corner_count = skin.cornerCount;
    if (out_face_count != nullptr)
      *out_face_count = skin.faceCount;
  });
}

int32_t vs_outcome_face_sizes(vs_outcome outcome, const uint32_t** out_sizes) {
  return Guarded([&] {
    const std::shared_ptr<Outcome> held = OutcomeOf(outcome);
    Outcome& source = *held;
    SkinOf(source); // refuses an outcome without a skin
    RequirePointer(out_sizes, "out_sizes");
    // Exclusive, because the first call writes the array and the flag; later calls find the flag
    // set and return at once. The pointer stays good after the lock is let go, since the sizes are
    // not written a second time.
    const ExclusiveLock lock(source.faceSizesLock);
    MakeFaceSizes(source);
    *out_sizes = source.skin->faceSizes;
  });
}

int32_t vs_outcome_axes(vs_outcome outcome, float* out_axes, float* out_transform) {
  return Guarded([&] {
    const std::shared_ptr<Outcome> held = OutcomeOf(outcome);
    const SkinMesh& skin = SkinOf(*held);
    // Each array given must have room for 12 floats, laid out as FloatArrays.h describes.
    if (out_axes != nullptr)
      CopyAxes(skin.axes, out_axes);
    if (out_transform != nullptr)
      CopyTransform(skin.transform, out_transform);
  });
}

int32_t vs_outcome_read(vs_outcome outcome, vs_outcome_data* out_data) {
  return Guarded([&] {
    const std::shared_ptr<Outcome> held = OutcomeOf(outcome);
    Outcome& source = *held;
    RequirePointer(out_data, "out_data");
    // Zeroed first, so an outcome without a skin is no refusal here: its pointers stay null and
    // its counts 0. The fields are gathered in this local and copied out at the end, so *out_data
    // is written in one step.
    vs_outcome_data data = {};
    data.result = source.result;
    data.error_code = source.errorCode;
    data.message = source.message.c_str();
    data.section_count = source.sectionCount;
    data.ring_vertex_count = source.ringVertexCount;
    data.ring_starts = source.ringStarts.empty() ? nullptr : source.ringStarts.data();
    if (source.skin) {
      const SkinMesh& skin = *source.skin;
      data.vertices = reinterpret_cast<const float*>(skin.vertices);
      data.vertex_count = skin.vertexCount;
      data.corners = skin.corners;
      data.corner_count = skin.cornerCount;
      data.face_count = skin.faceCount;
      {
        // This call does not make the face sizes: face_sizes stays null until they have been made,
        // for instance by vs_outcome_face_sizes. The lock keeps the flag from being read while
        // another thread is filling the array, and is shared because nothing is written here.
        const SharedLock lock(source.faceSizesLock);
        if (source.faceSizesMade)
          data.face_sizes = skin.faceSizes;
      }
      CopyAxes(skin.axes, data.axes);
      CopyTransform(skin.transform, data.transform);
    }
    *out_data = data;
  });
}

int32_t vs_outcome_host(vs_outcome outcome, size_t* out_fault_count, size_t* out_outstanding_blocks) {
  return Guarded([&] {
    const std::shared_ptr<Outcome> held = OutcomeOf(outcome);
    const Outcome& source = *held;
    // Both counts are optional, and both can be read whether or not a skin was made.
    if (out_fault_count != nullptr)
      *out_fault_count = source.hostFaults.size();
    if (out_outstanding_blocks != nullptr)
      *out_outstanding_blocks = source.outstandingBlocks;
  });
}

int32_t vs_outcome_host_fault(vs_outcome outcome, size_t index, const char** out_text) {
  return Guarded([&] {
    const std::shared_ptr<Outcome> held = OutcomeOf(outcome);
    const Outcome& source = *held;
    RequirePointer(out_text, "out_text");
    // Indices run from 0, so with 2 faults index 2 is refused, and the message ends in "2 host
    // faults". With no faults every index is refused.
    if (index >= source.hostFaults.size())
      Refuse(VS_ERR_INVALID_ARGUMENT,
             "index " + std::to_string(index) + " names no host fault: the outcome has " +
                 (source.hostFaults.empty()
                      ? std::string("none")
                      : std::to_string(source.hostFaults.size()) +
                            (source.hostFaults.size() == 1 ? " host fault" : " host faults")));
    *out_text = source.hostFaults[index].c_str();
  });
}

// The skin is checked before the path, so an outcome without one gives VS_ERR_NO_SKIN even when
// the path is null.
int32_t vs_outcome_write_obj(vs_outcome outcome, const char* path) {
  return Guarded([&] {
    const std::shared_ptr<Outcome> held = OutcomeOf(outcome);
    const SkinMesh& skin = SkinOf(*held);
    RequirePointer(path, "path");
    // The writer takes faces as lists; the copy lives only while the file is written.
    std::vector<std::vector<int32_t>> faces(skin.faceCount);
    // FaceStart(f + 1) is valid for the last face too, because faceStarts ends with cornerCount.
    // With 5 uniform faces of 4 corners and faceStarts {20, 25, 30}, face 4 takes corners 16 to
    // 19, and face 6, the last, takes 25 to 29.
    for (size_t f = 0; f < skin.faceCount; ++f)
      faces[f].assign(skin.corners + skin.FaceStart(f), skin.corners + skin.FaceStart(f + 1));
    try {
      scenefile::WriteObjFile(path, std::vector<Vector3f>(skin.vertices, skin.vertices + skin.vertexCount),
                              faces);
    } catch (const scenefile::FileWriteError& error) {
      RefuseFile(VS_ERR_WRITE, error);
    }
  });
}

} // extern "C"
