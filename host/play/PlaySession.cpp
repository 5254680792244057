/*
 * Runs one ffgl-play session. It loads the plugin and resolves the starting values and sound
 * links, opens the input, the window and a GL host borrowing the window's context, then builds the
 * instance, the sound and the panel. Each pass polls the window and advances the play clock by the
 * real interval or by --step. It then replays scripted keys, acts on requests that keys and the
 * panel raised in the previous pass, uploads the newest picture, lets the sound move linked
 * parameters, runs the plugin, and presents its output under the panel. Requests travel in one
 * KeyRequests value that is cleared after use. At the end it writes any requested snapshots and
 * prints a summary.
 */
#include "host/play/PlaySession.h"

#include "host/Host.h"
#include "host/HostError.h"
#include "host/HostGL.h"
#include "host/InputTexture.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/play/GpuTimer.h"
#include "host/play/InputScript.h"
#include "host/play/LiveInput.h"
#include "host/play/ParameterPanel.h"
#include "host/play/PlaySound.h"
#include "host/play/PlayWindow.h"
#include "host/play/Snapshots.h"
#include "host/ParameterFile.h"
#include "host/PluginLocator.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace ffglplay {
namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so changes to the system time do not move it.
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Room for the panel beside a small picture: at least 960 pixels wide.
void WindowSize(int frameWidth, int frameHeight, int& width, int& height) {
  // Only scales up: a 640x360 frame gives scale 1.5 and a 960x540 window, while a 1920x1080 frame
  // keeps its size.
  const double scale = std::max(1.0, 960.0 / frameWidth);
  width = static_cast<int>(frameWidth * scale);
  height = static_cast<int>(frameHeight * scale);
}

// The picture letterboxed into the window, over a dark grey.
void Present(GLuint framebuffer, int width, int height, int windowWidth, int windowHeight) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, windowWidth, windowHeight);
  glClearColor(0.08f, 0.08f, 0.08f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // One scale that fits both directions: 640x360 in a 1000x1000 framebuffer takes min(1.5625,
  // 2.78) = 1.5625. That gives 1000x562 at y = 219, with equal bars above and below.
  const double scale = std::min(static_cast<double>(windowWidth) / width, static_cast<double>(windowHeight) / height);
  const int w = static_cast<int>(width * scale), h = static_cast<int>(height * scale);
  const int x = (windowWidth - w) / 2, y = (windowHeight - h) / 2;
  // Linear filtering smooths the scaled picture; the clear just before it paints the bars.
  glBlitFramebuffer(0, 0, width, height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // Leaves the window's framebuffer bound for both reading and drawing, so the panel drawn next
  // lands in the window.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// What the user or the script asked for with keys.
struct KeyRequests {
  bool snapshot = false, save = false, load = false, reset = false, pause = false, quit = false, panel = false;
};

// The Control combinations are tested first, so Ctrl+S saves without also taking a snapshot. Other
// modifiers are ignored, so Shift+S still takes one. This only sets flags; the loop acts on them
// at the start of its next pass.
void Take(KeyRequests& requests, int key, int mods) {
  const bool control = (mods & GLFW_MOD_CONTROL) != 0;
  if (key == GLFW_KEY_S && control) requests.save = true;
  else if (key == GLFW_KEY_O && control) requests.load = true;
  else if (key == GLFW_KEY_S) requests.snapshot = true;
  else if (key == GLFW_KEY_R) requests.reset = true;
  else if (key == GLFW_KEY_SPACE) requests.pause = true;
  else if (key == GLFW_KEY_TAB) requests.panel = true;
  else if (key == GLFW_KEY_ESCAPE || key == GLFW_KEY_Q) requests.quit = true;
}

// Reports each kind of GL problem once, so a faulty plugin does not flood
// the terminal at sixty frames a second.
class ProblemReporter {
 public:
  // Counts every frame whose report is not clean but prints only the first summary. The destructor
  // adds the total when more than one frame had problems.
  void Report(const ffglhost::CallReport& report) {
    if (report.Clean()) return;
    ++count_;
    if (count_ == 1) std::fprintf(stderr, "ffgl-play: warning: %s", report.Summary().c_str());
  }
  ~ProblemReporter() {
    if (count_ > 1) std::fprintf(stderr, "ffgl-play: warning: %ld frames had GL problems\n", count_);
  }

 private:
  long count_ = 0;
};

// Values are kept in the order they are to be applied, so when panel.Set runs them in turn, a
// later entry for the same parameter wins.
struct Starting {
  std::vector<std::pair<FFUInt32, float>> values;
  std::vector<ffglhost::SoundLink> links;
};

// --params, then each --set and --link, checked before any window opens.
Starting StartingValues(const PlayOptions& o, const ffglhost::PluginLibrary& library) {
  Starting starting;
  auto& values = starting.values;
  // Order: the parameter file, then each --link, then each --set. A --set therefore overrides the
  // file's value for the same parameter.
  if (o.params)
    for (const ffglhost::ParameterFileEntry& entry : ffglhost::LoadParameterFile(*o.params, library.Parameters())) {
      if (entry.link) ffglhost::AddSoundLink(starting.links, *entry.link);
      else values.emplace_back(entry.index, entry.value);
    }
  for (const std::string& text : o.links) ffglhost::AddSoundLink(starting.links, ffglhost::ParseSoundLink(text, library.Parameters()));
  for (const auto& [name, text] : o.settings) {
    const ffglhost::ParameterInfo* p = ffglhost::FindParameterIn(library.Parameters(), name);
    // An unknown name ends the run here, before the window opens.
    if (!p) throw ffglhost::HostError("unknown parameter \"" + name + "\" (see ffgl-render --list-params)");
    values.emplace_back(p->index, ffglhost::ParseParameterValue(*p, text));
  }
  return starting;
}

}  // namespace

int RunPlay(const PlayOptions& o, const std::function<bool()>& stopRequested) {
  // The plugin follows the host's clock, so pausing stops its motion too.
  setenv("FX_DEMO_CLOCK", "1", 1);
  // Construction order matters. The library and the starting values come first, so command-line
  // errors stop the run before a window appears. The window comes before the Host, which borrows
  // its context and a callback that makes it current. The instance comes after the host.
  const ffglhost::PluginLibrary library(ffglhost::ChosenPluginPath(o.plugin));
  const Starting starting = StartingValues(o, library);
  InputScript script = o.script ? InputScript(*o.script, library) : InputScript();
  LiveInput input(InputChoice{o.input, o.camera});
  // With --size the plugin renders at that size and the input is scaled to it through
  // SetFrameSize; without it, both use the input's own size.
  const int width = o.size ? o.size->first : input.Width();
  const int height = o.size ? o.size->second : input.Height();

  int windowWidth = 0, windowHeight = 0;
  WindowSize(width, height, windowWidth, windowHeight);
  PlayWindow window("ffgl-play: " + library.Identity().name, windowWidth, windowHeight, o.vsync);
  ffglhost::Host host(ffglhost::GLContext::Borrowed{window.Handle(), [&window] { window.MakeCurrent(); }});
  ffglhost::PluginInstance instance(library, host, width, height);
  // Opened once the window stands, so a refused start says only why it was refused.
  PlaySound sound(o, library, starting.links);
  ProblemReporter problems;
  problems.Report(instance.InstantiationReport());
  instance.SetSampleRate(static_cast<FFUInt32>(sound.SampleRate()));
  // The parameter file defaults to "ffgl-play.params" in the current folder unless --params named
  // one; Ctrl+S and Ctrl+O use the path shown in the panel.
  ParameterPanel panel(library, instance, o.params.value_or("ffgl-play.params"));
  for (const auto& [index, value] : starting.values) panel.Set(index, value);
  input.SetFrameSize(width, height);

  ffglhost::InputTexture texture;
  GpuTimer gpu;
  ffglhost::Image snapshot, windowPicture;
  KeyRequests keys;
  // The callback only records flags in keys; nothing is saved, loaded or drawn from inside it.
  window.OnKey([&keys](int key, int mods) { Take(keys, key, mods); });
  PanelStatus status;
  status.input = input.Description();
  status.renderer = host.Renderer();
  status.width = width;
  status.height = height;
  // status keeps a pointer into sound, which stays valid because both are locals of this function
  // and sound outlives every panel draw.
  status.links = &sound.Links();
  bool showPanel = !o.hidePanel, paused = false, haveInput = false, haveOutput = false;
  double playSeconds = 0.0, frameMs = 0.0;
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  int exitStatus = 0;
  int framesDrawn = 0;

  // Presents the plugin's latest output, then draws the panel between BeginFrame and EndFrame,
  // handing applyScript to BeginFrame. The panel's requests are ORed into keys, so the loop treats
  // them like key presses in its next pass. Link edits go straight to sound.
  auto drawWindow = [&](const std::function<void()>& applyScript) {
    int fbWidth = 0, fbHeight = 0;
    window.FramebufferSize(fbWidth, fbHeight);
    Present(instance.FramebufferName(), width, height, fbWidth, fbHeight);
    PanelRequests asked;
    window.BeginFrame(applyScript);
    if (showPanel) asked = panel.Draw(status);
    window.EndFrame();
    keys.snapshot |= asked.snapshot;
    keys.save |= asked.save;
    keys.load |= asked.load;
    keys.reset |= asked.reset;
    keys.pause |= asked.pause;
    if (asked.link) sound.SetLink(*asked.link);
    if (asked.unlink) sound.Unlink(*asked.unlink);
  };

  for (;;) {
    // The loop ends on a true result from Poll, or on stopRequested, which gives exit status 130.
    if (window.Poll()) break;
    if (stopRequested()) {
      exitStatus = 130;
      break;
    }
    const double wall = Since(start);
    // --seconds counts wall time, not the play clock, so a paused or --step run still ends after N
    // real seconds.
    if (o.seconds && wall >= *o.seconds) break;
    const Clock::time_point now = Clock::now();
    const double interval = std::chrono::duration<double>(now - last).count();
    last = now;
    // With --step the clock moves exactly that much each pass, however long the pass took; while
    // paused it stands still.
    if (!paused) playSeconds += o.step.value_or(interval);
    // The first interval is taken as it is; after that an average with weight 0.1. From 16.7 ms, a
    // 33.3 ms frame gives 0.9*16.7 + 0.1*33.3 = 18.36 ms.
    frameMs = frameMs == 0.0 ? interval * 1000.0 : 0.9 * frameMs + 0.1 * interval * 1000.0;

    std::vector<ScriptKey> scriptKeys;
    bool scriptClose = false;
    // The script is advanced to playSeconds, the play clock, not to wall time.
    script.Advance(playSeconds, scriptKeys, scriptClose);
    for (const ScriptKey& key : scriptKeys) Take(keys, key.key, key.mods);
    if (scriptClose) window.RequestClose();

    // What the keys and the panel asked for in the last frame.
    if (keys.quit) window.RequestClose();
    if (keys.panel) showPanel = !showPanel;
    if (keys.pause) paused = !paused;
    if (keys.reset) {
      panel.ResetAll();
      status.message = "every parameter back to its default";
    }
    // A HostError from saving, loading or writing the snapshot only sets the panel's message; the
    // run goes on.
    try {
      if (keys.save) {
        ffglhost::SaveParameterFile(panel.ParameterFilePath(), library.Parameters(), panel.Values(),
                                      "ffgl-play: " + library.Identity().name, sound.Links());
        status.message = "saved " + panel.ParameterFilePath();
      }
      if (keys.load) {
        // The links from the file replace the whole set, while its values go through panel.Set one
        // by one.
        std::vector<ffglhost::SoundLink> links;
        for (const auto& entry : ffglhost::LoadParameterFile(panel.ParameterFilePath(), library.Parameters())) {
          if (entry.link) ffglhost::AddSoundLink(links, *entry.link);
          else panel.Set(entry.index, entry.value);
        }
        sound.SetLinks(std::move(links));
        status.message = "loaded " + panel.ParameterFilePath();
      }
      // Reads the plugin's own framebuffer at the plugin's size, not the window.
      if (keys.snapshot && haveOutput) {
        ReadFramebuffer(instance.FramebufferName(), width, height, snapshot);
        const std::string name = NextSnapshotName();
        WritePngFile(name, snapshot);
        status.message = "wrote " + name;
      }
    } catch (const ffglhost::HostError& error) {
      status.message = error.what();
    }
    // A snapshot asked for before the first picture waits for it.
    const bool snapshotWaits = keys.snapshot && !haveOutput;
    // Every request is cleared once acted on; only a snapshot still waiting for the first output
    // carries over.
    keys = KeyRequests{};
    keys.snapshot = snapshotWaits;
    status.paused = paused;

    // Paused, the picture stays (a camera's too).
    if (const ffglhost::Image* picture = paused ? nullptr : input.Newest(playSeconds, o.step.has_value())) {
      texture.Upload(*picture);
      haveInput = true;
    }
    // No plugin call happens until a first picture has arrived. After that haveInput stays true,
    // so a pass with no new picture runs the plugin again on the last upload.
    if (haveInput) {
      ffglhost::FrameSettings settings;
      settings.time = playSeconds;
      settings.readBack = false;
      // Runs before the plugin call: it sets the tempo and bar phase in settings and writes linked
      // values through panel.Set, so the trace row and this frame both see them.
      sound.Frame(input.ClipSeconds(playSeconds), interval, paused, panel, settings);
      status.sound = sound.Features();
      sound.Trace(playSeconds, instance.Values());
      const Clock::time_point before = Clock::now();
      gpu.Begin();
      try {
        const ffglhost::FrameResult result = instance.ProcessTexture(texture.Record(), settings);
        problems.Report(result.report);
        if (!result.Succeeded()) status.message = "the plugin refused a frame";
        // Set even when the plugin refused the frame, so a snapshot can still be written
        // afterwards.
        haveOutput = true;
        ++framesDrawn;
      } catch (const ffglhost::HostError& error) {
        // A value the plugin refused: it keeps the one it had.
        status.message = error.what();
      }
      gpu.End();
      status.pluginCpuMs = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
      status.gpuMs = gpu.LatestMs();
      // Runs after ProcessTexture and before the panel draws again, so an event fired in the last
      // draw is seen by this one plugin call.
      panel.EndEvents();
    } else {
      // The first picture is on its way.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    status.frameMs = frameMs;
    status.fps = frameMs > 0.0 ? 1000.0 / frameMs : 0.0;
    drawWindow([&] { script.ApplyMouse(panel); });
    window.Swap();
  }

  // Finishes the sound and its trace before the snapshots, which can throw.
  sound.Finish();
  if (o.snapshot) {
    // Thrown after the loop, so the window closes normally first.
    if (!haveOutput) throw ffglhost::HostError("no picture was drawn, so there is no snapshot to write");
    ReadFramebuffer(instance.FramebufferName(), width, height, snapshot);
    WritePngFile(*o.snapshot, snapshot);
  }
  if (o.windowSnapshot) {
    // The last frame once more, read before it would be shown.
    drawWindow({});
    int fbWidth = 0, fbHeight = 0;
    window.FramebufferSize(fbWidth, fbHeight);
    ReadWindow(fbWidth, fbHeight, windowPicture);
    WritePngFile(*o.windowSnapshot, windowPicture);
  }
  const int restarts = input.Restarts();
  const double seconds = Since(start);
  // The rate is averaged over the whole run, waiting included; the loop count is added only if the
  // input restarted.
  std::printf("ffgl-play: %s on %s, %d frames at %dx%d in %.1f s (%.1f fps)%s\n", library.Identity().name.c_str(),
              input.Description().c_str(), framesDrawn, width, height, seconds, framesDrawn / seconds,
              restarts > 0 ? (", looped " + std::to_string(restarts) + (restarts == 1 ? " time" : " times")).c_str() : "");
  return exitStatus;
}

}  // namespace ffglplay
