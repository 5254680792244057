/*
 * Builds one Automation per cell before anything is drawn, so a bad value fails early, then
 * renders each cell with its own plugin instance and its own read of the input through RunStages.
 * A KeepLast sink holds only each cell's final frame. The pictures and labels are then composed
 * into one sheet, which is written as a PNG through a PendingFile. A single RenderSound is shared
 * by all cells and restarted before each one, and one Progress counts the frames of every cell
 * together.
 */
#include "host/render/ContactSheet.h"

#include "host/Host.h"
#include "host/HostError.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/render/Automation.h"
#include "host/render/OutputSink.h"
#include "host/PendingFile.h"
#include "host/PngFile.h"
#include "host/render/ProblemLog.h"
#include "host/render/Progress.h"
#include "host/render/RenderPlan.h"
#include "host/render/RenderSound.h"
#include "host/render/RenderStages.h"
#include "host/render/SheetPicture.h"

#include <cstdio>

namespace ffglrender {
namespace {

// Keeps the last frame of a cell's render.
class KeepLast final : public OutputSink {
 public:
  explicit KeepLast(ffglhost::Image& kept) : kept_(kept) {}
  // Each frame overwrites the one kept before, so once the render ends kept_ holds the last frame;
  // the frame number is ignored.
  void Write(const ffglhost::Image& picture, int) override { kept_ = picture; }
  void Finish() override {}

 private:
  ffglhost::Image& kept_;
};

// Compares the table entries the names resolve to, not the spellings, so two spellings of one
// parameter are caught. An unknown name gives null here and is reported later by the Automation
// constructor.
void CheckVariedOnce(const Options& o, const ffglhost::PluginLibrary& library) {
  if (o.variations.size() < 2) return;
  const ffglhost::ParameterInfo* a = ffglhost::FindParameterIn(library.Parameters(), o.variations[0].name);
  if (a && a == ffglhost::FindParameterIn(library.Parameters(), o.variations[1].name))
    throw ffglhost::HostError("both --vary options name the parameter " + a->name + "; vary two different parameters");
}

}  // namespace

int RunContactSheet(const Options& o, const ffglhost::PluginLibrary& library, const std::vector<ffglhost::ParameterFileEntry>& fromFile,
                    const Plan& plan, InputChain first, const std::function<bool()>& interrupted) {
  CheckVariedOnce(o, library);
  const std::vector<SheetCell> cells = SheetCells(o.variations);
  // Every value is checked before the first cell is drawn; a varied value
  // replaces what --params and --set say for that parameter.
  std::vector<Automation> automations;
  for (const SheetCell& cell : cells) {
    Options cellOptions = o;
    // The cell's settings come after the user's, and the constructor lets a later setting of a
    // parameter replace an earlier one, so the varied value wins.
    cellOptions.settings.insert(cellOptions.settings.end(), cell.settings.begin(), cell.settings.end());
    automations.emplace_back(cellOptions, library, fromFile);
  }
  // The cells follow the sound as a render does; a trace or a plot would
  // mix the cells, so there is none.
  Options soundOptions = o;
  soundOptions.trace.reset();
  soundOptions.plot.reset();
  RenderSound sound(soundOptions, plan, first.reader.get(), library, fromFile);
  ffglhost::Host host;
  ProblemLog problems;
  // The total covers every cell, e.g. 4 cells of 30 frames give 120.
  Progress progress(plan.frames * static_cast<int>(cells.size()), !o.quiet);
  std::vector<ffglhost::Image> pictures(cells.size());
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // A fresh instance and a fresh read of the input, so no cell inherits
    // another's history.
    InputChain input = i == 0 ? std::move(first) : OpenInputChain(o);
    ffglhost::PluginInstance instance(library, host, plan.width, plan.height, plan.depth);
    problems.Add(instance.InstantiationReport(), 0);
    instance.SetSampleRate(static_cast<FFUInt32>(sound.SampleRate()));
    // Each cell hears the sound from its beginning, like a single render.
    sound.Restart();
    std::vector<std::unique_ptr<OutputSink>> outputs;
    outputs.push_back(std::make_unique<KeepLast>(pictures[i]));
    // Progress continues across cells: cell 2 of a 30-frame plan starts its count at 60.
    progress.SetFramesBefore(plan.frames * static_cast<int>(i));
    const int rendered = RunStages(plan, input.reader.get(), outputs, {instance, automations[i], sound, problems, progress, interrupted, nullptr});
    // A cell without a frame stops the whole sheet rather than leaving a blank cell.
    if (rendered == 0 || pictures[i].Empty()) throw ffglhost::HostError("the cell " + cells[i].label + " rendered no frame");
    problems.AddFFmpeg(rendered);
    labels.push_back(cells[i].label);
  }
  const ffglhost::Image sheet = ComposeSheet(pictures, labels, SheetColumns(o.variations));
  // The PNG goes into a PendingFile, and Commit is called only after it is fully written.
  ffglhost::PendingFile file(plan.output);
  ffglhost::WritePng(file.Stream(), sheet, plan.output);
  file.Commit();
  progress.Finish();
  if (!o.quiet)
    std::printf("Rendered a contact sheet of %zu cells (%dx%d each, the frame at %g s after %d before it) through %s in %.1f s -> %s\n",
                cells.size(), plan.width, plan.height, o.start, plan.frames - 1, library.Identity().name.c_str(),
                progress.ElapsedSeconds(), plan.output.c_str());
  return 0;
}

}  // namespace ffglrender
