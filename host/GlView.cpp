#include "host/GlView.h"

#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace tsxhost {

namespace {

constexpr wchar_t ViewClass[] = L"TsxHostView";
constexpr wchar_t SurfaceClass[] = L"TsxHostViewSurface";
constexpr float FieldOfView = 40; // degrees, vertical
constexpr double Pi = 3.14159265358979323846;

constexpr UINT_PTR ZoomSettleTimer = 1;

// A frame of more triangles and edges than this is drawn in layers, one context each, at the same time;
// at most this many layers.
constexpr size_t LayeredThreshold = 200000;
constexpr size_t MaxLayers = 8;
// What a triangle and an edge cost a layer, for sharing the frame out evenly: a triangle that covers pixels
// costs about what an edge does, but most triangles of a large mesh cover no pixel's centre and are left
// out before the GL sees them.
constexpr size_t TriangleWeight = 1, EdgeWeight = 4;

// An OpenGL function past 1.1, from the current context; null where it has none.
template <typename Function> void Resolve(Function& function, const char* name) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

// The drawables' pixel format: double-buffered RGBA with a depth buffer of 24 bits.
bool SetViewPixelFormat(HDC dc) {
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 24;
  format.cDepthBits = 24;
  format.iLayerType = PFD_MAIN_PLANE;
  const int chosen = ChoosePixelFormat(dc, &format);
  return chosen != 0 && SetPixelFormat(dc, chosen, &format);
}

} // namespace

bool GlView::MakeSurface(int width, int height) {
  if (dc_ != nullptr) {
    wglMakeCurrent(nullptr, nullptr);
    ReleaseDC(surface_, dc_);
    DestroyWindow(surface_);
  }
  // Its drawable keeps the size it was made with while it is hidden, so it is made as large as the view
  // can be and frames use its lower left corner.
  surface_ = CreateWindowExW(
      WS_EX_TOOLWINDOW, SurfaceClass, L"3D view surface", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE)), nullptr);
  surfaceWidth_ = width;
  surfaceHeight_ = height;
  dc_ = GetDC(surface_);
  if (!SetViewPixelFormat(dc_)) {
    return false;
  }
  return context_ == nullptr || wglMakeCurrent(dc_, context_);
}

void GlView::SetUpContext() {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE); // vertex transforms may scale
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE); // sections and skins are seen from both sides
  const GLfloat ambient[] = {0.15f, 0.15f, 0.15f, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glShadeModel(GL_FLAT); // each triangle in the colour of its last corner, which carries the face's normal
  glEnableClientState(GL_VERTEX_ARRAY);
}

bool GlView::Create(HWND parent, int id, std::wstring& error) {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &GlView::Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_CROSS);
  windowClass.lpszClassName = ViewClass;
  RegisterClassExW(&windowClass);
  window_ = CreateWindowExW(WS_EX_CLIENTEDGE, ViewClass, L"3D view", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                            0, 0, 0, 0, parent, reinterpret_cast<HMENU>(INT_PTR(id)), instance, this);
  WNDCLASSEXW surfaceClass{};
  surfaceClass.cbSize = sizeof surfaceClass;
  surfaceClass.style = CS_OWNDC;
  surfaceClass.lpfnWndProc = DefWindowProcW;
  surfaceClass.hInstance = instance;
  surfaceClass.lpszClassName = SurfaceClass;
  RegisterClassExW(&surfaceClass);
  if (!MakeSurface(std::max(GetSystemMetrics(SM_CXVIRTUALSCREEN), 640),
                   std::max(GetSystemMetrics(SM_CYVIRTUALSCREEN), 480))) {
    error = L"no OpenGL pixel format for the view (error " + std::to_wstring(GetLastError()) + L")";
    return false;
  }
  context_ = wglCreateContext(dc_);
  if (context_ == nullptr || !wglMakeCurrent(dc_, context_)) {
    error = L"no OpenGL context for the view (error " + std::to_wstring(GetLastError()) + L")";
    return false;
  }
  SetUpContext();
  // Buffer objects are OpenGL 1.5's; Windows' own OpenGL is 1.1, so they may be missing.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (version != nullptr && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
      (major > 1 || (major == 1 && minor >= 5))) {
    Resolve(buffers_.generate, "glGenBuffers");
    Resolve(buffers_.bind, "glBindBuffer");
    Resolve(buffers_.data, "glBufferData");
    Resolve(buffers_.remove, "glDeleteBuffers");
    haveBuffers_ = buffers_.generate != nullptr && buffers_.bind != nullptr && buffers_.data != nullptr &&
                   buffers_.remove != nullptr;
  }
  return true;
}

GlView::~GlView() {
  for (const auto& layer : layers_) {
    DestroyLayer(*layer);
  }
  if (context_ != nullptr) {
    wglMakeCurrent(dc_, context_);
    Release();
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context_);
  }
  if (dc_ != nullptr && surface_ != nullptr) {
    ReleaseDC(surface_, dc_);
  }
  if (surface_ != nullptr) {
    DestroyWindow(surface_);
  }
}

bool GlView::Show(const SceneModel& scene) {
  // The old geometry goes before the new one is made, so that the two never take memory at once.
  Drop();
  try {
    ViewGeometry geometry = BuildViewGeometry(scene);
    meshes_ = std::move(geometry.meshes);
    preview_ = std::move(geometry.preview);
    haveBounds_ = geometry.haveBounds;
    std::copy(std::begin(geometry.boundsMin), std::end(geometry.boundsMin), boundsMin_);
    std::copy(std::begin(geometry.boundsMax), std::end(geometry.boundsMax), boundsMax_);
    selected_ = SelectedMeshes(scene, scene.selection);
    if (context_ != nullptr) {
      wglMakeCurrent(dc_, context_);
      while (glGetError() != GL_NO_ERROR) {
      }
      Store(meshes_, meshStores_);
      Store(preview_, previewStores_);
      if (glGetError() == GL_OUT_OF_MEMORY) {
        throw std::bad_alloc();
      }
      size_t primitives = 0;
      for (size_t m = 0; m < meshes_.size(); ++m) {
        primitives += meshes_[m].triangles.size() / 3 + meshStores_[m].edgeCount;
      }
      if (primitives > LayeredThreshold) {
        StartLayers();
      }
    }
  } catch (const std::bad_alloc&) {
    Drop();
    return false;
  }
  InvalidateRect(window_, nullptr, FALSE);
  return true;
}

void GlView::Drop() {
  if (context_ != nullptr) {
    wglMakeCurrent(dc_, context_);
    Release();
  }
  std::vector<ViewMesh>().swap(meshes_);
  std::vector<ViewMesh>().swap(preview_);
  std::vector<bool>().swap(selected_);
  std::vector<uint32_t>().swap(covering_);
  for (const auto& layer : layers_) {
    std::vector<uint32_t>().swap(layer->covering);
  }
  InvalidateRect(window_, nullptr, FALSE);
}

void GlView::Store(std::vector<ViewMesh>& meshes, std::vector<MeshStore>& stores) {
  stores.assign(meshes.size(), MeshStore{});
  for (size_t m = 0; m < meshes.size(); ++m) {
    ViewMesh& mesh = meshes[m];
    MeshStore& store = stores[m];
    store.edgeCount = mesh.edges.size() / 2;
    // The edges are drawn from the GL's copy alone: ours goes once that is made.
    struct LetGo {
      std::vector<uint32_t>& edges;
      ~LetGo() { std::vector<uint32_t>().swap(edges); }
    } letGo{mesh.edges};
    if (mesh.vertices.empty()) {
      continue;
    }
    if (haveBuffers_) {
      buffers_.generate(3, store.buffers);
      const auto fill = [this](unsigned target, unsigned buffer, size_t bytes, const void* data) {
        buffers_.bind(target, buffer);
        buffers_.data(target, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
        buffers_.bind(target, 0);
      };
      fill(GL_ARRAY_BUFFER, store.buffers[0], mesh.vertices.size() * sizeof(ShadedVertex),
           mesh.vertices.data());
      // No copy of the triangles: each frame sends those of ours that may cover a pixel's centre.
      fill(GL_ELEMENT_ARRAY_BUFFER, store.buffers[2], mesh.edges.size() * sizeof(uint32_t),
           mesh.edges.data());
      continue;
    }
    // Client array state is not part of a display list: the arrays are read when the list is compiled.
    glVertexPointer(3, GL_FLOAT, sizeof(ShadedVertex), mesh.vertices[0].position);
    if (!mesh.triangles.empty() && (store.triangleList = glGenLists(1)) != 0) {
      glEnableClientState(GL_NORMAL_ARRAY);
      glNormalPointer(GL_BYTE, sizeof(ShadedVertex), mesh.vertices[0].normal);
      glNewList(store.triangleList, GL_COMPILE);
      glDrawElements(GL_TRIANGLES, GLsizei(mesh.triangles.size()), GL_UNSIGNED_INT, mesh.triangles.data());
      glEndList();
      glDisableClientState(GL_NORMAL_ARRAY);
    }
    if (!mesh.edges.empty() && (store.edgeList = glGenLists(1)) != 0) {
      glNewList(store.edgeList, GL_COMPILE);
      glDrawElements(GL_LINES, GLsizei(mesh.edges.size()), GL_UNSIGNED_INT, mesh.edges.data());
      glEndList();
    }
  }
}

void GlView::Release() {
  for (std::vector<MeshStore>* stores : {&meshStores_, &previewStores_}) {
    for (const MeshStore& store : *stores) {
      for (const unsigned list : {store.triangleList, store.edgeList}) {
        if (list != 0) {
          glDeleteLists(list, 1);
        }
      }
      if (store.buffers[0] != 0) {
        buffers_.remove(3, store.buffers);
      }
    }
    stores->clear();
  }
}

void GlView::DrawTriangles(const ViewMesh& mesh, const MeshStore& store, size_t first, size_t count,
                           int width, int height, std::vector<uint32_t>& covering) {
  if (store.buffers[0] == 0) {
    if (store.triangleList != 0) {
      glCallList(store.triangleList); // all of them: layers, which draw parts, need buffers
    }
    return;
  }
  // Only the triangles that may cover a pixel's centre, from an index array of ours; the vertices
  // from their buffer, where the arrays' pointers are offsets.
  CoveringTriangles(mesh, Camera(), width, height, first, count, covering);
  if (covering.empty()) {
    return;
  }
  buffers_.bind(GL_ARRAY_BUFFER, store.buffers[0]);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(ShadedVertex),
                  reinterpret_cast<const void*>(offsetof(ShadedVertex, position)));
  glNormalPointer(GL_BYTE, sizeof(ShadedVertex),
                  reinterpret_cast<const void*>(offsetof(ShadedVertex, normal)));
  glDrawElements(GL_TRIANGLES, GLsizei(covering.size()), GL_UNSIGNED_INT, covering.data());
  glDisableClientState(GL_NORMAL_ARRAY);
  buffers_.bind(GL_ARRAY_BUFFER, 0);
}

void GlView::DrawEdges(const MeshStore& store, size_t first, size_t count) {
  if (store.buffers[0] == 0) {
    if (store.edgeList != 0) {
      glCallList(store.edgeList);
    }
    return;
  }
  buffers_.bind(GL_ARRAY_BUFFER, store.buffers[0]);
  buffers_.bind(GL_ELEMENT_ARRAY_BUFFER, store.buffers[2]);
  glVertexPointer(3, GL_FLOAT, sizeof(ShadedVertex),
                  reinterpret_cast<const void*>(offsetof(ShadedVertex, position)));
  glDrawElements(GL_LINES, GLsizei(2 * count), GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(2 * first * sizeof(uint32_t)));
  buffers_.bind(GL_ELEMENT_ARRAY_BUFFER, 0);
  buffers_.bind(GL_ARRAY_BUFFER, 0);
}

void GlView::ShowSelection(const SceneModel& scene, TsxHandle selection) {
  selected_ = SelectedMeshes(scene, selection);
  InvalidateRect(window_, nullptr, FALSE);
}

void GlView::SetSectionsFilled(bool filled) {
  sectionsFilled_ = filled;
  InvalidateRect(window_, nullptr, FALSE);
}

size_t GlView::Primitives(bool preview) const {
  size_t primitives = 0;
  const std::vector<ViewMesh>& meshes = preview ? preview_ : meshes_;
  const std::vector<MeshStore>& stores = preview ? previewStores_ : meshStores_;
  for (size_t m = 0; m < meshes.size() && m < stores.size(); ++m) {
    primitives += (FacesShown(meshes[m]) ? meshes[m].triangles.size() / 3 : 0) +
                  (EdgesShown(meshes[m], stores[m]) ? stores[m].edgeCount : 0);
  }
  return primitives;
}

void GlView::Fit() {
  if (haveBounds_) {
    float radius = 0;
    for (int axis = 0; axis < 3; ++axis) {
      target_[axis] = (boundsMin_[axis] + boundsMax_[axis]) / 2;
      radius += (boundsMax_[axis] - boundsMin_[axis]) * (boundsMax_[axis] - boundsMin_[axis]) / 4;
    }
    radius = std::max(std::sqrt(radius), 1e-3f);
    distance_ = radius / float(std::sin(FieldOfView / 2 * Pi / 180)) * 1.1f;
  }
  CameraMoved();
}

void GlView::CameraMoved() {
  // The camera as the view's (never shown) window text, for whoever reads windows: tests, screen readers.
  wchar_t text[160];
  swprintf(text, 160, L"3D view: yaw %.3f pitch %.3f distance %.6g target %.6g %.6g %.6g", double(yaw_),
           double(pitch_), double(distance_), double(target_[0]), double(target_[1]), double(target_[2]));
  SetWindowTextW(window_, text);
  InvalidateRect(window_, nullptr, FALSE);
}

void GlView::SetMode(Mode mode) {
  mode_ = mode;
  InvalidateRect(window_, nullptr, FALSE);
}

void GlView::Orbit(float degrees) {
  yaw_ += degrees;
  CameraMoved();
}

double GlView::DrawTimed(bool preview) {
  HDC target = GetDC(window_);
  const double milliseconds = DrawAndTime(target, preview && !preview_.empty());
  ReleaseDC(window_, target);
  return milliseconds;
}

double GlView::DrawAndTime(HDC target, bool preview) {
  LARGE_INTEGER frequency, begin, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&begin);
  Draw(target, preview);
  QueryPerformanceCounter(&end);
  lastFrame_ = double(end.QuadPart - begin.QuadPart) * 1000.0 / double(frequency.QuadPart);
  return lastFrame_;
}

bool GlView::FacesShown(const ViewMesh& mesh) const {
  return !mesh.triangles.empty() && mode_ != Mode::SeeThrough && (!mesh.section || sectionsFilled_);
}

bool GlView::EdgesShown(const ViewMesh& mesh, const MeshStore& store) const {
  return store.edgeCount > 0 && (mode_ != Mode::Shaded || mesh.section);
}

ViewCamera GlView::Camera() const {
  ViewCamera camera;
  std::copy(std::begin(target_), std::end(target_), camera.target);
  camera.distance = distance_;
  camera.yaw = yaw_;
  camera.pitch = pitch_;
  camera.fieldOfView = FieldOfView;
  return camera;
}

void GlView::RenderPart(bool preview, int width, int height, size_t first, size_t last,
                        std::vector<uint32_t>& covering) {
  glViewport(0, 0, width, height);
  glClearColor(0.23f, 0.25f, 0.29f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const double nearPlane = std::max(distance_ * 0.01, 1e-4);
  const double farPlane = distance_ * 4 + 1;
  const double top = nearPlane * std::tan(FieldOfView / 2 * Pi / 180);
  const double right = top * width / height;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-right, right, -top, top, nearPlane, farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The light sits at the eye: set in eye coordinates, before the camera's turn.
  const GLfloat eye[] = {0, 0, 1, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, eye);
  glTranslatef(0, 0, -distance_);
  glRotatef(-(90 - pitch_), 1, 0, 0); // Z up
  glRotatef(-yaw_, 0, 0, 1);
  glTranslatef(-target_[0], -target_[1], -target_[2]);

  const std::vector<ViewMesh>& meshes = preview ? preview_ : meshes_;
  const std::vector<MeshStore>& stores = preview ? previewStores_ : meshStores_;
  // The scene's primitives in drawing order, each mesh's triangles then its edges, weighed by their
  // cost; this part draws those whose weight lies from `first` to `last`.
  size_t at = 0;
  const auto part = [&](size_t count, size_t weight, size_t& from, size_t& n) {
    const size_t span = count * weight;
    const size_t low = std::clamp(first, at, at + span) - at, high = std::clamp(last, at, at + span) - at;
    from = (low + weight - 1) / weight;
    n = (high + weight - 1) / weight - from;
    at += span;
    return n > 0;
  };
  for (size_t m = 0; m < meshes.size() && m < stores.size() && at < last; ++m) {
    const ViewMesh& mesh = meshes[m];
    const MeshStore& store = stores[m];
    const bool selected = !preview && m < selected_.size() && selected_[m];
    glPushMatrix();
    glMultMatrixf(mesh.transform);
    size_t from = 0, count = 0;
    if (FacesShown(mesh) && part(mesh.triangles.size() / 3, TriangleWeight, from, count)) {
      glEnable(GL_LIGHTING);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1, 1); // edges drawn on top win the depth test
      if (selected) {
        glColor3f(0.98f, 0.86f, 0.45f);
      } else if (mesh.section) {
        glColor3f(0.95f, 0.75f, 0.35f);
      } else {
        glColor3f(0.72f, 0.78f, 0.86f);
      }
      DrawTriangles(mesh, store, from, count, width, height, covering);
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
    if (EdgesShown(mesh, store) && part(store.edgeCount, EdgeWeight, from, count)) {
      glDisable(GL_LIGHTING);
      // The faces show the selection; seen through, or for a section drawn as an outline, its edges do.
      if (selected && (mode_ == Mode::SeeThrough || mesh.section)) {
        glColor3f(1.0f, 0.95f, 0.3f);
        glLineWidth(2);
      } else if (mesh.section) {
        glColor3f(1.0f, 0.55f, 0.1f);
        glLineWidth(2);
      } else if (mode_ == Mode::SeeThrough) {
        glColor3f(0.75f, 0.82f, 0.9f); // light on the dark background
        glLineWidth(1);
      } else {
        glColor3f(0.1f, 0.12f, 0.16f);
        glLineWidth(1);
      }
      DrawEdges(store, from, count);
    }
    glPopMatrix();
  }
}

void GlView::Draw(HDC target, bool preview) {
  RECT client;
  GetClientRect(window_, &client);
  const int width = std::max<int>(client.right, 1), height = std::max<int>(client.bottom, 1);
  if ((width > surfaceWidth_ || height > surfaceHeight_) &&
      !MakeSurface(std::max(width, surfaceWidth_), std::max(height, surfaceHeight_))) {
    return;
  }
  wglMakeCurrent(dc_, context_);
  size_t total = 0; // the frame's weight
  const std::vector<ViewMesh>& meshes = preview ? preview_ : meshes_;
  const std::vector<MeshStore>& stores = preview ? previewStores_ : meshStores_;
  for (size_t m = 0; m < meshes.size() && m < stores.size(); ++m) {
    total += (FacesShown(meshes[m]) ? meshes[m].triangles.size() / 3 * TriangleWeight : 0) +
             (EdgesShown(meshes[m], stores[m]) ? stores[m].edgeCount * EdgeWeight : 0);
  }
  const size_t pixels = size_t(width) * size_t(height);
  pixels_.resize(pixels);
  const bool layered = !preview && !layers_.empty() && Primitives(false) > LayeredThreshold &&
                       width <= layers_[0]->width && height <= layers_[0]->height;
  lastLayers_ = layered ? layers_.size() + 1 : 1;
  if (!layered) {
    RenderPart(preview, width, height, 0, total, covering_);
    ReadPicture(width, height, pixels_.data(), nullptr);
  } else {
    // Each layer draws its share of the drawing order in a context of its own, at the same time; the
    // picture is then what one context would have drawn: at each pixel the nearest fragment, the earlier
    // part's where two are as near (the depth test passes only nearer ones).
    const size_t parts = layers_.size() + 1;
    // Every array the frame needs is made before any layer starts, so that a failed allocation
    // (std::bad_alloc) leaves no layer drawing.
    std::vector<HANDLE> done;
    depths_.resize(pixels);
    for (const auto& layer : layers_) {
      layer->pixels.resize(pixels);
      layer->depths.resize(pixels);
      done.push_back(layer->done);
    }
    for (size_t l = 0; l < layers_.size(); ++l) {
      Layer& layer = *layers_[l];
      layer.first = total * (l + 1) / parts;
      layer.last = total * (l + 2) / parts;
      layer.frameWidth = width;
      layer.frameHeight = height;
      layer.failed = false;
      SetEvent(layer.start);
    }
    bool failed = false;
    try {
      RenderPart(preview, width, height, 0, total / parts, covering_);
      ReadPicture(width, height, pixels_.data(), depths_.data());
    } catch (const std::bad_alloc&) {
      failed = true; // once the layers have ended: they draw from the same buffers
    }
    WaitForMultipleObjects(DWORD(done.size()), done.data(), TRUE, INFINITE);
    for (const auto& layer : layers_) {
      failed = failed || layer->failed;
    }
    if (failed) {
      throw std::bad_alloc();
    }
    for (const auto& layer : layers_) {
      const uint32_t* depth = layer->depths.data();
      const uint32_t* colour = layer->pixels.data();
      for (size_t i = 0; i < pixels; ++i) {
        if (depth[i] < depths_[i]) {
          depths_[i] = depth[i];
          pixels_[i] = colour[i];
        }
      }
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(target, 0, 0, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), pixels_.data(), &info,
                    DIB_RGB_COLORS);
}

void GlView::ReadPicture(int width, int height, uint32_t* pixels, uint32_t* depths) {
  // Bottom-up rows of 32-bit BGRA pixels: what a device-independent bitmap of positive height holds.
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels);
  if (depths != nullptr) {
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depths);
  }
}

DWORD WINAPI GlView::LayerThread(void* parameter) {
  Layer& layer = *static_cast<Layer*>(parameter);
  wglMakeCurrent(layer.dc, layer.context);
  for (;;) {
    WaitForSingleObject(layer.start, INFINITE);
    if (layer.quit) {
      break;
    }
    // No exception leaves the thread: a part without memory is reported to the frame, which fails whole.
    try {
      layer.view->RenderPart(false, layer.frameWidth, layer.frameHeight, layer.first, layer.last,
                             layer.covering);
      layer.view->ReadPicture(layer.frameWidth, layer.frameHeight, layer.pixels.data(), layer.depths.data());
    } catch (const std::bad_alloc&) {
      layer.failed = true;
    }
    SetEvent(layer.done);
  }
  wglMakeCurrent(nullptr, nullptr);
  return 0;
}

void GlView::StartLayers() {
  if (!layers_.empty() || !haveBuffers_) {
    return;
  }
  // llvmpipe rasterizes the scenes of all contexts with one set of threads, so that past a few layers
  // the frame is no faster; half the processors, for those threads.
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  size_t parts = std::clamp<size_t>(system.dwNumberOfProcessors / 2, 1, MaxLayers);
  // A switch for tests, which compare the picture drawn in layers with the one of a single context:
  // VELDAMO_VIEW_LAYERS=N draws in N layers (1: one context).
  if (const char* wanted = std::getenv("VELDAMO_VIEW_LAYERS"); wanted != nullptr) {
    parts = std::clamp<size_t>(std::strtoul(wanted, nullptr, 10), 1, MaxLayers);
  }
  const size_t count = parts - 1;
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE));
  for (size_t l = 0; l < count; ++l) {
    auto layer = std::make_unique<Layer>();
    layer->view = this;
    layer->width = surfaceWidth_;
    layer->height = surfaceHeight_;
    layer->surface = CreateWindowExW(WS_EX_TOOLWINDOW, SurfaceClass, L"3D view layer", WS_POPUP, 0, 0,
                                     layer->width, layer->height, nullptr, nullptr, instance, nullptr);
    layer->dc = GetDC(layer->surface);
    if (!SetViewPixelFormat(layer->dc) || (layer->context = wglCreateContext(layer->dc)) == nullptr ||
        !wglShareLists(context_, layer->context)) {
      DestroyLayer(*layer);
      break;
    }
    wglMakeCurrent(layer->dc, layer->context);
    SetUpContext();
    wglMakeCurrent(dc_, context_);
    layer->start = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    layer->done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    layer->thread = CreateThread(nullptr, 0, &GlView::LayerThread, layer.get(), 0, nullptr);
    if (layer->start == nullptr || layer->done == nullptr || layer->thread == nullptr) {
      DestroyLayer(*layer);
      break;
    }
    layers_.push_back(std::move(layer));
  }
}

void GlView::DestroyLayer(Layer& layer) {
  if (layer.thread != nullptr) {
    layer.quit = true;
    SetEvent(layer.start);
    WaitForSingleObject(layer.thread, INFINITE);
    CloseHandle(layer.thread);
  }
  for (HANDLE event : {layer.start, layer.done}) {
    if (event != nullptr) {
      CloseHandle(event);
    }
  }
  if (layer.context != nullptr) {
    wglDeleteContext(layer.context);
  }
  if (layer.dc != nullptr) {
    ReleaseDC(layer.surface, layer.dc);
  }
  if (layer.surface != nullptr) {
    DestroyWindow(layer.surface);
  }
}

LRESULT CALLBACK GlView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* view = reinterpret_cast<GlView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (view != nullptr && view->window_ == window) {
    // No exception may leave a window procedure (the system's frames cannot pass it on): without
    // memory for a frame or a pick, the view lets the geometry go and tells its parent.
    try {
      return view->Handle(message, wParam, lParam);
    } catch (const std::bad_alloc&) {
      view->Drop();
      PostMessageW(GetParent(window), WM_VIEW_NO_MEMORY, 0, 0);
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT GlView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_ERASEBKGND:
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT paint;
    HDC target = BeginPaint(window_, &paint);
    bool drawn = true;
    if (context_ != nullptr) {
      try {
        DrawAndTime(target, Moving() && !preview_.empty());
      } catch (const std::bad_alloc&) {
        drawn = false;
      }
    }
    EndPaint(window_, &paint);
    if (!drawn) {
      Drop(); // and drawn again, empty
      PostMessageW(GetParent(window_), WM_VIEW_NO_MEMORY, 0, 0);
    }
    return 0;
  }
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
    SetFocus(window_);
    SetCapture(window_);
    dragFrom_ = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (message == WM_LBUTTONDOWN) {
      pressedAt_ = dragFrom_;
      dragged_ = false;
    }
    (message == WM_LBUTTONDOWN ? orbiting_ : panning_) = true;
    return 0;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
    if (message == WM_LBUTTONUP && orbiting_ && !dragged_) {
      // A click, not a drag: the object under the pointer, through the projection the view draws with.
      RECT client;
      GetClientRect(window_, &client);
      const int picked = PickMesh(meshes_, Camera(), client.right, client.bottom, GET_X_LPARAM(lParam),
                                  GET_Y_LPARAM(lParam));
      PostMessageW(GetParent(window_), WM_VIEW_PICKED,
                   picked < 0 ? 0 : WPARAM(meshes_[size_t(picked)].handle), 0);
    }
    (message == WM_LBUTTONUP ? orbiting_ : panning_) = false;
    if (!orbiting_ && !panning_) {
      ReleaseCapture();
      InvalidateRect(window_, nullptr, FALSE); // at rest again: the full scene
    }
    return 0;
  case WM_CAPTURECHANGED:
    orbiting_ = panning_ = false;
    InvalidateRect(window_, nullptr, FALSE);
    return 0;
  case WM_TIMER:
    if (wParam == ZoomSettleTimer) {
      KillTimer(window_, ZoomSettleTimer);
      zooming_ = false;
      InvalidateRect(window_, nullptr, FALSE);
    }
    return 0;
  case WM_MOUSEMOVE: {
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const float dx = float(at.x - dragFrom_.x), dy = float(at.y - dragFrom_.y);
    if (std::abs(at.x - pressedAt_.x) > 2 || std::abs(at.y - pressedAt_.y) > 2) {
      dragged_ = true;
    }
    dragFrom_ = at;
    if (orbiting_) {
      yaw_ -= dx * 0.5f;
      pitch_ = std::clamp(pitch_ + dy * 0.5f, -89.0f, 89.0f);
      CameraMoved();
    } else if (panning_) {
      RECT client;
      GetClientRect(window_, &client);
      // One pixel moves the target by what a pixel spans at its distance.
      const float unit = 2 * distance_ * float(std::tan(FieldOfView / 2 * Pi / 180)) /
                         float(std::max<LONG>(client.bottom, 1));
      const float yaw = float(yaw_ * Pi / 180), pitch = float(pitch_ * Pi / 180);
      const float rightAxis[3] = {std::cos(yaw), std::sin(yaw), 0};
      const float upAxis[3] = {-std::sin(yaw) * std::sin(pitch), std::cos(yaw) * std::sin(pitch),
                               std::cos(pitch)};
      for (int axis = 0; axis < 3; ++axis) {
        target_[axis] += (-dx * rightAxis[axis] + dy * upAxis[axis]) * unit;
      }
      CameraMoved();
    }
    return 0;
  }
  case WM_MOUSEWHEEL: {
    const float notches = float(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
    distance_ = std::clamp(distance_ * std::pow(0.85f, notches), 1e-4f, 1e7f);
    // The wheel turns in notches: the view counts as moving until the wheel has rested a moment.
    zooming_ = true;
    SetTimer(window_, ZoomSettleTimer, 300, nullptr);
    CameraMoved();
    return 0;
  }
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace tsxhost
