// GlView.h - the 3D view: every polyhedron of the scene with its own vertex transform, shaded by its face
// normals with the light at the eye; edges on top in wireframe mode; sections also drawn as outlines.
// Left drag orbits, right drag pans, the wheel zooms. OpenGL 1.1, as every Windows has it, with buffer
// objects (1.5) where the context has them.
//
// The frame is drawn in the back buffer of a hidden window of its own and copied into the view with GDI:
// Wine (8, under Xvfb) shows nothing that OpenGL draws into a child window, and a copy also lets every
// GDI reader of the screen (screenshots, tests) see the picture. A large scene at rest is drawn in
// layers by several contexts at once and the layers are put together by their depths.
#ifndef VELDAMO_HOST_GLVIEW_H
#define VELDAMO_HOST_GLVIEW_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "host/SceneModel.h"
#include "host/ViewMesh.h"

namespace tsxhost {

// Posted to the view's parent when a click (a press and release without a drag) picks an object in the
// view: wParam = its handle, 0 when the click was beside every object.
constexpr UINT WM_VIEW_PICKED = WM_APP + 3;
// Posted to the view's parent when a frame found no memory: the view has let the scene's geometry go
// (Drop) and shows nothing of it.
constexpr UINT WM_VIEW_NO_MEMORY = WM_APP + 4;

class GlView {
public:
  // False, with the reason, when no OpenGL context can be made for the window.
  bool Create(HWND parent, int id, std::wstring& error);
  ~GlView();
  HWND Window() const { return window_; }

  // Takes the scene's geometry into the view's arrays and the GL, and redraws. False when there is not
  // the memory for it: the view then shows nothing of the scene (as after Drop).
  bool Show(const SceneModel& scene);
  // Lets the scene's geometry go, in our arrays and in the GL: the view shows nothing until the next Show.
  void Drop();
  // Frames everything shown.
  void Fit();
  // Shaded faces; every edge over them; or the edges alone, seen through.
  enum class Mode { Shaded, Wireframe, SeeThrough };
  void SetMode(Mode mode);
  Mode GetMode() const { return mode_; }
  // Sections are drawn as outlines; filled too when asked (they would hide the skin).
  void SetSectionsFilled(bool filled);
  // Highlights the selected object (everything in a selected group).
  void ShowSelection(const SceneModel& scene, TsxHandle selection);
  // Draws one frame now and waits until it is on the screen; gives its time in milliseconds. With
  // `preview`, the frame shows the preview that stands in for a large scene while the view moves.
  double DrawTimed(bool preview = false);
  bool HasPreview() const { return !preview_.empty(); }
  // Triangles and edges drawn in a frame at rest, and in one of the preview.
  size_t Primitives(bool preview) const;
  // Turns the view about its vertical axis by `degrees` (for measuring redraws while orbiting).
  void Orbit(float degrees);
  // Time of the last frame drawn, in milliseconds.
  double LastFrameMilliseconds() const { return lastFrame_; }
  // The contexts that drew the last frame: more than one for a large scene at rest (see Layer).
  size_t LastFrameLayers() const { return lastLayers_; }

private:
  static LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  // Draws the frame and copies it into `target`, the view's device context.
  void Draw(HDC target, bool preview);
  // Draw, timed: the time becomes the last frame's, and is given in milliseconds.
  double DrawAndTime(HDC target, bool preview);
  // Names the camera in the view's window text and redraws.
  void CameraMoved();
  bool Moving() const { return orbiting_ || panning_ || zooming_; }
  // (Re)makes the hidden surface at that size; the context, if made, becomes current on it.
  bool MakeSurface(int width, int height);
  // The meshes' vertex data kept by the GL between frames, so that a frame does not send millions of
  // vertices from our arrays: in buffer objects where the context has them (OpenGL 1.5), else compiled
  // into display lists.
  // The mesh's edges are kept there alone (Store lets the mesh's own array go).
  struct MeshStore {
    unsigned buffers[3] = {0, 0, 0}; // the vertices, (none), the edges' indices
    unsigned triangleList = 0, edgeList = 0;
    size_t edgeCount = 0;
  };
  void Store(std::vector<ViewMesh>& meshes, std::vector<MeshStore>& stores);
  void Release();
  // The triangles or edges `first` to `first + count` of a mesh.
  // Triangles that cover no pixel's centre are left out (`covering` holds the others' indices).
  void DrawTriangles(const ViewMesh& mesh, const MeshStore& store, size_t first, size_t count, int width,
                     int height, std::vector<uint32_t>& covering);
  void DrawEdges(const MeshStore& store, size_t first, size_t count);
  bool FacesShown(const ViewMesh& mesh) const;
  bool EdgesShown(const ViewMesh& mesh, const MeshStore& store) const;
  // The state every context of the view draws with.
  static void SetUpContext();
  // Clears the current context's drawable and draws the part `first` to `last` of the frame: of its
  // primitives in drawing order (each mesh's triangles, then its edges), each weighed by its cost.
  void RenderPart(bool preview, int width, int height, size_t first, size_t last,
                  std::vector<uint32_t>& covering);
  ViewCamera Camera() const;
  // The current context's picture as bottom-up BGRA rows, and its depths when `depths` is given.
  static void ReadPicture(int width, int height, uint32_t* pixels, uint32_t* depths);
  // A large frame is drawn in parts by several contexts at once: a software OpenGL (Mesa's llvmpipe)
  // sets up every triangle on the thread that draws, which leaves the other processors idle. Each layer is a
  // thread with a context of its own (sharing the buffer objects) on a hidden surface of its own.
  struct Layer {
    GlView* view = nullptr;
    HWND surface = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
    int width = 0, height = 0; // its surface's
    HANDLE thread = nullptr, start = nullptr, done = nullptr;
    bool quit = false;
    // The frame it draws, set before `start`.
    int frameWidth = 0, frameHeight = 0;
    size_t first = 0, last = 0;
    bool failed = false; // its part found no memory
    std::vector<uint32_t> pixels, depths, covering;
  };
  static DWORD WINAPI LayerThread(void* layer);
  void StartLayers();
  static void DestroyLayer(Layer& layer);
  // OpenGL 1.5's buffer objects, when the context has them.
  struct BufferFunctions {
    PFNGLGENBUFFERSPROC generate = nullptr;
    PFNGLBINDBUFFERPROC bind = nullptr;
    PFNGLBUFFERDATAPROC data = nullptr;
    PFNGLDELETEBUFFERSPROC remove = nullptr;
  };
  BufferFunctions buffers_;
  bool haveBuffers_ = false;

  HWND window_ = nullptr;
  HWND surface_ = nullptr; // hidden; holds the OpenGL context's drawable
  HDC dc_ = nullptr;       // the surface's
  int surfaceWidth_ = 0, surfaceHeight_ = 0;
  std::vector<uint32_t> pixels_, depths_, covering_;
  std::vector<std::unique_ptr<Layer>> layers_;
  HGLRC context_ = nullptr;
  std::vector<ViewMesh> meshes_;
  std::vector<ViewMesh> preview_; // for a large scene while the view moves (see ViewMesh.h)
  std::vector<MeshStore> meshStores_, previewStores_;
  std::vector<bool> selected_; // per mesh
  float boundsMin_[3] = {-1, -1, -1}, boundsMax_[3] = {1, 1, 1};
  bool haveBounds_ = false;
  // Camera: orbit about `target_` at `distance_`, yaw about the scene's Z axis, pitch above its XY plane.
  float target_[3] = {0, 0, 0};
  float distance_ = 5, yaw_ = -30, pitch_ = 25;
  Mode mode_ = Mode::Shaded;
  bool sectionsFilled_ = false;
  POINT dragFrom_{}, pressedAt_{};
  bool dragged_ = false; // since the left button went down
  bool orbiting_ = false, panning_ = false, zooming_ = false;
  double lastFrame_ = 0;
  size_t lastLayers_ = 1;
};

} // namespace tsxhost

#endif
