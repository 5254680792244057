/*
 * Opens a GLFW window with an OpenGL 4.1 core context and sets Dear ImGui up on it, then serves
 * each frame: Poll handles events and reports a close request, BeginFrame and EndFrame wrap the
 * panel's widgets, and Swap shows the result. The window handle and the three ImGui flags record
 * how far setup got. Release undoes only those steps, in reverse order, and then ends GLFW; both a
 * failing constructor and the destructor call it. Key presses reach the OnKey handler through a
 * static callback that finds the object by the window's user pointer.
 */
#include "host/play/PlayWindow.h"

#include "host/HostError.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace ffglplay {
namespace {

// GLFW reports failures through a callback; the last one explains a null.
std::string lastGlfwError;

// A null description is stored as "?", so a reported failure never leaves the reason empty.
void OnGlfwError(int /*code*/, const char* description) { lastGlfwError = description ? description : "?"; }

std::string GlfwReason() { return lastGlfwError.empty() ? "no reason given" : lastGlfwError; }

}  // namespace

PlayWindow::PlayWindow(const std::string& title, int width, int height, bool vsync) {
  // Installed before glfwInit so that a failing init also leaves its reason.
  glfwSetErrorCallback(OnGlfwError);
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Either an X11 or a Wayland display will do; a variable set to the empty string counts as
  // unset.
  if ((!display || !*display) && (!wayland || !*wayland))
    throw ffglhost::HostError("no display: DISPLAY is not set (run it in a desktop session, or under xvfb-run)");
  if (!glfwInit()) throw ffglhost::HostError("no display: the window system cannot be reached (" + GlfwReason() + ")");
  try {
    // The context's version must match the "#version 410" given to ImGui's OpenGL 3 backend below.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
      // Room for the window's frame: at most nine tenths of the screen.
      if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
        // One scale for both sides keeps the shape, and the 1.0 means it only ever shrinks:
        // 3840x2160 on a 1920x1080 screen gives min(1, 0.45, 0.45), so 1728x972.
        const double scale = std::min({1.0, 0.9 * mode->width / width, 0.9 * mode->height / height});
        width = std::max(1, static_cast<int>(width * scale));
        height = std::max(1, static_cast<int>(height * scale));
      }
    }
    // Cleared so that a message left by an earlier call is not given as the reason the window
    // failed.
    lastGlfwError.clear();
    window_ = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (!window_)
      throw ffglhost::HostError("no OpenGL 4.1 core context: the display offers none (" + GlfwReason() + ")");
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(vsync ? 1 : 0);
    // Before ImGui's backend, which calls the callbacks it finds installed.
    glfwSetWindowUserPointer(window_, this);
    glfwSetKeyCallback(window_, KeyCallback);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // Set as soon as the context exists, so Release destroys it if a later step throws.
    imguiContext_ = true;
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini left in the user's folder
    ImGui::StyleColorsDark();
    imguiGlfw_ = ImGui_ImplGlfw_InitForOpenGL(window_, true);
    imguiGl_ = ImGui_ImplOpenGL3_Init("#version 410");
    if (!imguiGlfw_ || !imguiGl_) throw ffglhost::HostError("the control panel could not be set up on this OpenGL");
  } catch (...) {
    // A constructor that throws gets no destructor call, so the partial setup and GLFW itself are
    // undone here.
    Release();
    throw;
  }
}

PlayWindow::~PlayWindow() { Release(); }

void PlayWindow::Release() {
  // The OpenGL backend deletes its GL objects on shutdown, so the window's context must be current
  // first.
  if (window_) glfwMakeContextCurrent(window_);
  if (imguiGl_) ImGui_ImplOpenGL3_Shutdown();
  if (imguiGlfw_) ImGui_ImplGlfw_Shutdown();
  if (imguiContext_) ImGui::DestroyContext();
  // Reset so that nothing is shut down a second time.
  imguiGl_ = imguiGlfw_ = imguiContext_ = false;
  if (window_) glfwDestroyWindow(window_);
  window_ = nullptr;
  glfwTerminate();
}

void PlayWindow::KeyCallback(GLFWwindow* window, int key, int /*scancode*/, int action, int mods) {
  auto* self = static_cast<PlayWindow*>(glfwGetWindowUserPointer(window));
  if (!self || action != GLFW_PRESS || !self->keyHandler_) return;
  // Keys typed into a panel field are not passed on as commands; the flag check keeps GetIO from
  // being called without a context.
  if (self->imguiContext_ && ImGui::GetIO().WantCaptureKeyboard) return;
  self->keyHandler_(key, mods);
}

void PlayWindow::MakeCurrent() const {
  if (glfwGetCurrentContext() != window_) glfwMakeContextCurrent(window_);
}

bool PlayWindow::Poll() const {
  glfwPollEvents();
  return glfwWindowShouldClose(window_);
}

void PlayWindow::RequestClose() const { glfwSetWindowShouldClose(window_, GLFW_TRUE); }

void PlayWindow::FramebufferSize(int& width, int& height) const { glfwGetFramebufferSize(window_, &width, &height); }

// The backends' NewFrame calls load this frame's input into ImGui; beforeWidgets then runs, and
// ImGui::NewFrame starts the widgets on what it left.
void PlayWindow::BeginFrame(const std::function<void()>& beforeWidgets) const {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  if (beforeWidgets) beforeWidgets();
  ImGui::NewFrame();
}

void PlayWindow::EndFrame() const {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void PlayWindow::Swap() const { glfwSwapBuffers(window_); }

}  // namespace ffglplay
