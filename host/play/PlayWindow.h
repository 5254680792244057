// The window of ffgl-play: GLFW with an OpenGL 4.1 core context, and Dear
// ImGui drawn into it through its GLFW and OpenGL 3 backends. Everything GLFW
// and ImGui hold is released in the destructor, in order.
#pragma once

#include <functional>
#include <string>
#include <utility>

struct GLFWwindow;

namespace ffglplay {

class PlayWindow {
 public:
  // Opens a window of about width x height (shrunk to fit the screen) and
  // makes its context current. Throws ffglhost::HostError with one line:
  // no display, no OpenGL 4.1 core context.
  PlayWindow(const std::string& title, int width, int height, bool vsync);
  ~PlayWindow();
  PlayWindow(const PlayWindow&) = delete;
  PlayWindow& operator=(const PlayWindow&) = delete;

  GLFWwindow* Handle() const { return window_; }
  // Makes the window's context current on this thread (cheap when it is).
  void MakeCurrent() const;
  // Handles pending events; true once the window has been asked to close.
  bool Poll() const;
  void RequestClose() const;
  // Called for each key pressed while the panel is not taking the keyboard
  // (GLFW key code and modifier bits), from within Poll.
  void OnKey(std::function<void(int key, int mods)> handler) { keyHandler_ = std::move(handler); }
  // The drawable's size in pixels.
  void FramebufferSize(int& width, int& height) const;

  // Starts ImGui's frame; its widgets follow, then EndFrame draws them into
  // the window's framebuffer (bound, with its whole viewport).
  // `beforeWidgets` runs once the window's input is in ImGui's hands and
  // before the widgets see it, so that scripted input can stand in for it.
  void BeginFrame(const std::function<void()>& beforeWidgets = {}) const;
  void EndFrame() const;
  void Swap() const;

 private:
  void Release();
  static void KeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
  GLFWwindow* window_ = nullptr;
  std::function<void(int, int)> keyHandler_;
  bool imguiContext_ = false, imguiGlfw_ = false, imguiGl_ = false;
};

}  // namespace ffglplay
