#include "host/GlView.h"

#include <GL/gl.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace tsxhost {

namespace {

constexpr wchar_t ViewClass[] = L"TsxHostView";
constexpr wchar_t SurfaceClass[] = L"TsxHostViewSurface";
constexpr float FieldOfView = 40; // degrees, vertical
constexpr double Pi = 3.14159265358979323846;

bool Finite(const Vector3f& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Above this many triangles and edges a scene moves as its preview.
constexpr size_t PreviewThreshold = 200000;
// Cells of the preview's grid along the scene's longest side.
constexpr double PreviewCells = 64;
constexpr UINT_PTR ZoomSettleTimer = 1;

Vector3f Apply(const Transform3f& m, const Vector3f& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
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
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 24;
  format.cDepthBits = 24;
  format.iLayerType = PFD_MAIN_PLANE;
  const int chosen = ChoosePixelFormat(dc_, &format);
  if (chosen == 0 || !SetPixelFormat(dc_, chosen, &format)) {
    return false;
  }
  return context_ == nullptr || wglMakeCurrent(dc_, context_);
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
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE); // vertex transforms may scale
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE); // sections and skins are seen from both sides
  const GLfloat ambient[] = {0.15f, 0.15f, 0.15f, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glShadeModel(GL_FLAT);
  glEnableClientState(GL_VERTEX_ARRAY);
  return true;
}

GlView::~GlView() {
  if (context_ != nullptr) {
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

namespace {

// Merges the vertices of polyhedra cell by cell of a grid (each cell's vertex at the mean of those in
// it) and keeps the triangles and edges whose corners land in different cells, once each: vertex
// clustering. Polyhedra given to one builder share its cells, so that a thousand close sections become
// a few dozen outlines. The preview is in scene coordinates, its transform the identity.
template <class Mesh, class ShadedVertex> class PreviewBuilder {
public:
  PreviewBuilder(const double origin[3], double cell, bool sections) : cell_(cell) {
    std::copy(origin, origin + 3, origin_);
    preview_.section = sections;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(std::begin(identity), std::end(identity), preview_.transform);
  }

  // First every polyhedron's vertices...
  void AddVertices(const SceneMesh& source) {
    std::vector<int64_t>& clusterOf = clusterOf_.emplace_back(source.vertices.size(), -1);
    for (size_t v = 0; v < source.vertices.size(); ++v) {
      const Vector3f world = Apply(source.transform, source.vertices[v]);
      if (!Finite(source.vertices[v]) || !Finite(world)) {
        continue;
      }
      const auto [found, added] = cells_.emplace(CellOf(world), uint32_t(counts_.size()));
      if (added) {
        sums_.insert(sums_.end(), {0.0, 0.0, 0.0});
        counts_.push_back(0);
      }
      const uint32_t cluster = found->second;
      sums_[3 * cluster] += world.x;
      sums_[3 * cluster + 1] += world.y;
      sums_[3 * cluster + 2] += world.z;
      ++counts_[cluster];
      clusterOf[v] = cluster;
    }
  }

  // ...then their faces, in the same order.
  void AddFaces(const SceneMesh& source, size_t index) {
    if (preview_.positions.empty()) {
      preview_.positions.resize(counts_.size() * 3);
      for (size_t c = 0; c < counts_.size(); ++c) {
        for (size_t axis = 0; axis < 3; ++axis) {
          preview_.positions[3 * c + axis] = float(sums_[3 * c + axis] / counts_[c]);
        }
      }
    }
    const std::vector<int64_t>& clusterOf = clusterOf_[index];
    // A section's second face is its first reversed.
    const size_t shownFaces = preview_.section ? 1 : source.faceSizes.size();
    std::vector<int64_t> clusters;
    size_t start = 0;
    for (size_t f = 0; f < source.faceSizes.size(); start += size_t(source.faceSizes[f]), ++f) {
      const size_t count = size_t(source.faceSizes[f]);
      if (f >= shownFaces || count < 2) {
        continue;
      }
      const int32_t* corners = source.corners.data() + start;
      clusters.assign(count, -1);
      bool drawable = true;
      for (size_t c = 0; c < count && drawable; ++c) {
        drawable =
            corners[c] >= 0 && size_t(corners[c]) < clusterOf.size() && clusterOf[size_t(corners[c])] >= 0;
        clusters[c] = drawable ? clusterOf[size_t(corners[c])] : -1;
      }
      if (!drawable) {
        continue;
      }
      for (size_t c = 0; c < count; ++c) {
        AddEdge(clusters[c], clusters[(c + 1) % count]);
      }
      for (size_t c = 1; c + 1 < count; ++c) {
        AddTriangle(clusters[0], clusters[c], clusters[c + 1]);
      }
    }
  }

  Mesh Take() { return std::move(preview_); }

private:
  uint64_t CellOf(const Vector3f& world) const {
    const double coordinates[3] = {world.x, world.y, world.z};
    uint64_t key = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const auto index = uint64_t(std::clamp((coordinates[axis] - origin_[axis]) / cell_, 0.0, 2097150.0));
      key = (key << 21) | index;
    }
    return key;
  }

  void AddEdge(int64_t a, int64_t b) {
    if (a != b && edges_.insert((uint64_t(std::min(a, b)) << 32) | uint64_t(std::max(a, b))).second) {
      preview_.edges.push_back(uint32_t(a));
      preview_.edges.push_back(uint32_t(b));
    }
  }

  void AddTriangle(int64_t a, int64_t b, int64_t c) {
    if (a == b || b == c || a == c) {
      return;
    }
    int64_t sorted[3] = {a, b, c};
    std::sort(std::begin(sorted), std::end(sorted));
    if (!triangles_.insert({sorted[0], sorted[1], sorted[2]}).second) {
      return;
    }
    const float* p[3] = {&preview_.positions[3 * size_t(a)], &preview_.positions[3 * size_t(b)],
                         &preview_.positions[3 * size_t(c)]};
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    ShadedVertex corner{};
    for (int axis = 0; axis < 3 && length > 0; ++axis) {
      corner.normal[axis] = int8_t(std::lround(127 * n[axis] / length));
    }
    for (const float* position : p) {
      std::copy(position, position + 3, corner.position);
      preview_.triangles.push_back(corner);
    }
  }

  struct TripleHash {
    size_t operator()(const std::array<int64_t, 3>& t) const {
      return std::hash<uint64_t>()(uint64_t(t[0]) * 0x9E3779B97F4A7C15ull ^
                                   uint64_t(t[1]) * 0xC2B2AE3D27D4EB4Full ^ uint64_t(t[2]));
    }
  };

  double origin_[3];
  double cell_;
  Mesh preview_;
  std::unordered_map<uint64_t, uint32_t> cells_;
  std::vector<double> sums_;
  std::vector<uint32_t> counts_;
  std::vector<std::vector<int64_t>> clusterOf_;
  std::unordered_set<uint64_t> edges_;
  std::unordered_set<std::array<int64_t, 3>, TripleHash> triangles_;
};

} // namespace

void GlView::Show(const SceneModel& scene) {
  meshes_.clear();
  haveBounds_ = false;
  for (const SceneMesh& source : scene.meshes) {
    Mesh& mesh = meshes_.emplace_back();
    mesh.section = source.IsSection();
    const Transform3f& m = source.transform;
    const float columnMajor[16] = {m.m[0][0], m.m[1][0], m.m[2][0], 0, m.m[0][1], m.m[1][1], m.m[2][1], 0,
                                   m.m[0][2], m.m[1][2], m.m[2][2], 0, m.m[0][3], m.m[1][3], m.m[2][3], 1};
    std::copy(std::begin(columnMajor), std::end(columnMajor), mesh.transform);
    const size_t vertexCount = source.vertices.size();
    mesh.positions.resize(vertexCount * 3);
    for (size_t v = 0; v < vertexCount; ++v) {
      const Vector3f& p = source.vertices[v];
      mesh.positions[3 * v] = p.x;
      mesh.positions[3 * v + 1] = p.y;
      mesh.positions[3 * v + 2] = p.z;
      if (!Finite(p)) {
        continue;
      }
      const Vector3f world = Apply(m, p);
      if (!Finite(world)) {
        continue;
      }
      const float coordinates[3] = {world.x, world.y, world.z};
      for (int axis = 0; axis < 3; ++axis) {
        boundsMin_[axis] = haveBounds_ ? std::min(boundsMin_[axis], coordinates[axis]) : coordinates[axis];
        boundsMax_[axis] = haveBounds_ ? std::max(boundsMax_[axis], coordinates[axis]) : coordinates[axis];
      }
      haveBounds_ = true;
    }
    // A section's second face is its first reversed: one outline and one set of triangles serve.
    const size_t shownFaces = mesh.section ? 1 : source.faceSizes.size();
    size_t triangleCorners = 0;
    for (size_t f = 0; f < shownFaces; ++f) {
      triangleCorners += size_t(std::max(source.faceSizes[f] - 2, 0)) * 3;
    }
    mesh.triangles.reserve(triangleCorners);
    size_t start = 0;
    for (size_t f = 0; f < source.faceSizes.size(); start += size_t(source.faceSizes[f]), ++f) {
      if (f >= shownFaces) {
        continue;
      }
      const int32_t* corners = source.corners.data() + start;
      const size_t count = size_t(source.faceSizes[f]);
      // Faces with an index outside the vertex array or a non-finite corner are bad host data: not drawn.
      bool drawable = count >= 2;
      for (size_t c = 0; c < count && drawable; ++c) {
        drawable = corners[c] >= 0 && size_t(corners[c]) < vertexCount &&
                   Finite(source.vertices[size_t(corners[c])]);
      }
      if (!drawable) {
        continue;
      }
      for (size_t c = 0; c < count; ++c) {
        mesh.edges.push_back(uint32_t(corners[c]));
        mesh.edges.push_back(uint32_t(corners[(c + 1) % count]));
      }
      if (count < 3) {
        continue;
      }
      // Newell's normal, as the host gives it.
      double n[3] = {0, 0, 0};
      for (size_t c = 0; c < count; ++c) {
        const Vector3f& a = source.vertices[size_t(corners[c])];
        const Vector3f& b = source.vertices[size_t(corners[(c + 1) % count])];
        n[0] += (double(a.y) - b.y) * (double(a.z) + b.z);
        n[1] += (double(a.z) - b.z) * (double(a.x) + b.x);
        n[2] += (double(a.x) - b.x) * (double(a.y) + b.y);
      }
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      ShadedVertex corner{};
      if (length > 0) {
        for (int axis = 0; axis < 3; ++axis) {
          corner.normal[axis] = int8_t(std::lround(127 * n[axis] / length));
        }
      }
      const auto put = [&](int32_t index) {
        const Vector3f& p = source.vertices[size_t(index)];
        corner.position[0] = p.x;
        corner.position[1] = p.y;
        corner.position[2] = p.z;
        mesh.triangles.push_back(corner);
      };
      for (size_t c = 1; c + 1 < count; ++c) {
        put(corners[0]);
        put(corners[c]);
        put(corners[c + 1]);
      }
    }
  }
  preview_.clear();
  size_t primitives = 0;
  for (const Mesh& mesh : meshes_) {
    primitives += mesh.triangles.size() / 3 + mesh.edges.size() / 2;
  }
  if (primitives > PreviewThreshold && haveBounds_) {
    double longest = 0;
    for (int axis = 0; axis < 3; ++axis) {
      longest = std::max(longest, double(boundsMax_[axis]) - boundsMin_[axis]);
    }
    const double origin[3] = {boundsMin_[0], boundsMin_[1], boundsMin_[2]};
    const double cell = std::max(longest / PreviewCells, 1e-30);
    for (const bool sections : {false, true}) {
      PreviewBuilder<Mesh, ShadedVertex> builder(origin, cell, sections);
      std::vector<size_t> chosen;
      for (size_t m = 0; m < scene.meshes.size(); ++m) {
        if (meshes_[m].section == sections) {
          chosen.push_back(m);
          builder.AddVertices(scene.meshes[m]);
        }
      }
      for (size_t i = 0; i < chosen.size(); ++i) {
        builder.AddFaces(scene.meshes[chosen[i]], i);
      }
      preview_.push_back(builder.Take());
    }
  }
  InvalidateRect(window_, nullptr, FALSE);
}

size_t GlView::Primitives(bool preview) const {
  size_t primitives = 0;
  for (const Mesh& mesh : preview ? preview_ : meshes_) {
    primitives += mesh.triangles.size() / 3 + ((wireframe_ || mesh.section) ? mesh.edges.size() / 2 : 0);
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

void GlView::SetWireframe(bool wireframe) {
  wireframe_ = wireframe;
  InvalidateRect(window_, nullptr, FALSE);
}

void GlView::Orbit(float degrees) {
  yaw_ += degrees;
  CameraMoved();
}

double GlView::DrawTimed(bool preview) {
  LARGE_INTEGER frequency, begin, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&begin);
  HDC target = GetDC(window_);
  Draw(target, preview && !preview_.empty());
  ReleaseDC(window_, target);
  QueryPerformanceCounter(&end);
  lastFrame_ = double(end.QuadPart - begin.QuadPart) * 1000.0 / double(frequency.QuadPart);
  return lastFrame_;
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

  for (const Mesh& mesh : preview ? preview_ : meshes_) {
    glPushMatrix();
    glMultMatrixf(mesh.transform);
    if (!mesh.triangles.empty()) {
      glEnable(GL_LIGHTING);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(1, 1); // edges drawn on top win the depth test
      glEnableClientState(GL_NORMAL_ARRAY);
      if (mesh.section) {
        glColor3f(0.95f, 0.75f, 0.35f);
      } else {
        glColor3f(0.72f, 0.78f, 0.86f);
      }
      glVertexPointer(3, GL_FLOAT, sizeof(ShadedVertex), mesh.triangles[0].position);
      glNormalPointer(GL_BYTE, sizeof(ShadedVertex), mesh.triangles[0].normal);
      glDrawArrays(GL_TRIANGLES, 0, GLsizei(mesh.triangles.size()));
      glDisableClientState(GL_NORMAL_ARRAY);
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
    if ((wireframe_ || mesh.section) && !mesh.edges.empty()) {
      glDisable(GL_LIGHTING);
      if (mesh.section) {
        glColor3f(1.0f, 0.55f, 0.1f);
        glLineWidth(2);
      } else {
        glColor3f(0.1f, 0.12f, 0.16f);
        glLineWidth(1);
      }
      glVertexPointer(3, GL_FLOAT, 0, mesh.positions.data());
      glDrawElements(GL_LINES, GLsizei(mesh.edges.size()), GL_UNSIGNED_INT, mesh.edges.data());
    }
    glPopMatrix();
  }
  // Bottom-up rows of 32-bit BGRA pixels: what a device-independent bitmap of positive height holds.
  pixels_.resize(size_t(width) * size_t(height));
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels_.data());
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

LRESULT CALLBACK GlView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* view = reinterpret_cast<GlView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (view != nullptr && view->window_ == window) {
    return view->Handle(message, wParam, lParam);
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
    if (context_ != nullptr) {
      LARGE_INTEGER frequency, begin, end;
      QueryPerformanceFrequency(&frequency);
      QueryPerformanceCounter(&begin);
      Draw(target, Moving() && !preview_.empty());
      QueryPerformanceCounter(&end);
      lastFrame_ = double(end.QuadPart - begin.QuadPart) * 1000.0 / double(frequency.QuadPart);
    }
    EndPaint(window_, &paint);
    return 0;
  }
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
    SetFocus(window_);
    SetCapture(window_);
    dragFrom_ = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    (message == WM_LBUTTONDOWN ? orbiting_ : panning_) = true;
    return 0;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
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
