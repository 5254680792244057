#include "host/render/AlphaFilter.h"

#include "host/HostError.h"
#include "host/FFmpegUtil.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <cstring>

namespace ffglrender {
using ffglhost::HostError;
using ffglhost::Image;

namespace {

constexpr const char* kKeyers[] = {"chromakey", "colorkey", "lumakey"};

struct GraphFree {
  void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
struct InOutFree {
  void operator()(AVFilterInOut* i) const { avfilter_inout_free(&i); }
};

AVPixelFormat PixelFormat(ffglhost::SampleDepth depth) {
  return depth == ffglhost::SampleDepth::k16 ? AV_PIX_FMT_RGBA64 : AV_PIX_FMT_RGBA;
}

// FFmpeg's own words for what went wrong, when it logged any.
std::string Reason(int code) {
  // The first message names the cause; the rest say where it was caught.
  const std::vector<std::string> messages = ffglhost::TakeFFmpegMessages();
  return messages.empty() ? ffglhost::FFmpegError(code) : messages.front() + " (" + ffglhost::FFmpegError(code) + ")";
}

// The keyer's options must stay the keyer's: no second filter, no link.
std::string KeyFilter(const std::string& key) {
  if (key.find_first_of(",;[]") != std::string::npos)
    throw HostError("--key takes one keyer and its options (NAME=OPTION=VALUE:OPTION=VALUE), not \"" + key + "\"");
  const std::string name = key.substr(0, key.find('='));
  bool known = false;
  for (const char* keyer : kKeyers) known = known || name == keyer;
  if (!known)
    throw HostError("--key takes one of FFmpeg's keyers (" + std::string(AlphaFilter::KeyerNames()) +
                    ") with its options, such as chromakey=color=green:similarity=0.12, not \"" + key + "\"");
  return key;
}

void CopyIn(const Image& picture, AVFrame& frame) {
  const int rowBytes = picture.width * static_cast<int>(picture.BytesPerPixel());
  av_image_copy_plane(frame.data[0], frame.linesize[0], picture.pixels.data(), rowBytes, rowBytes, picture.height);
}

}  // namespace

struct AlphaFilter::Graph {
  std::unique_ptr<AVFilterGraph, GraphFree> graph{avfilter_graph_alloc()};
  AVFilterContext* picture = nullptr;
  AVFilterContext* matte = nullptr;
  AVFilterContext* sink = nullptr;
  ffglhost::FramePtr in{av_frame_alloc()}, out{av_frame_alloc()};
  int width = 0, height = 0;
  ffglhost::SampleDepth depth = ffglhost::SampleDepth::k8, matteDepth = ffglhost::SampleDepth::k8;
  std::int64_t pts = 0;
};

// The graphs see straight alpha. FFmpeg picks the formats in between (the
// keyers work in YUV or RGB as they need).
AlphaFilter::AlphaFilter(MatteChannel channel) : channel_(channel), what_("the matte"), usesMatte_(true) {}

AlphaFilter::AlphaFilter(const std::string& key) : what_("--key " + key), usesMatte_(false) {
  description_ = "[picture]" + KeyFilter(key) + "[out]";
  // Options the keyer refuses fail here, before a file is written.
  Build(16, 16, ffglhost::SampleDepth::k8, ffglhost::SampleDepth::k8);
}

AlphaFilter::~AlphaFilter() = default;

const char* AlphaFilter::KeyerNames() { return "chromakey, colorkey, lumakey"; }

void AlphaFilter::Build(int width, int height, ffglhost::SampleDepth depth, ffglhost::SampleDepth matteDepth) {
  if (usesMatte_) {
    // mergeplanes takes the matte as the fourth plane (where alphamerge
    // would take it at 8 bits only): G, B, R of the picture, then the
    // matte. An 8-bit matte is made grey at 8 bits and then widened, which
    // keeps its white white (FFmpeg's 16-bit grey from RGB falls short).
    const bool deep = depth == ffglhost::SampleDepth::k16, deepMatte = matteDepth == ffglhost::SampleDepth::k16;
    const std::string planar = deep ? "gbrap16" : "gbrap";
    std::string alpha = channel_ == MatteChannel::Alpha ? "extractplanes=a" : deepMatte ? "format=gray16" : "format=gray";
    if (deep != deepMatte) alpha += deep ? ",format=gray16" : ",format=gray";
    description_ = "[picture]format=" + planar + "[straight];[matte]" + alpha +
                   "[alpha];[straight][alpha]mergeplanes=0x00010210:" + planar + "[out]";
  }
  auto g = std::make_unique<Graph>();
  g->width = width, g->height = height, g->depth = depth, g->matteDepth = matteDepth;
  AVFilterGraph* graph = g->graph.get();
  if (!graph || !g->in || !g->out) throw HostError("out of memory for FFmpeg's filters");
  graph->nb_threads = 1;  // the decoding thread does this work; the GL thread needs the other core
  const auto arguments = [&](ffglhost::SampleDepth d) {
    char text[160];
    std::snprintf(text, sizeof text, "video_size=%dx%d:pix_fmt=%d:time_base=1/1000:pixel_aspect=1/1", width, height,
                  static_cast<int>(PixelFormat(d)));
    return std::string(text);
  };
  const AVFilter* buffer = avfilter_get_by_name("buffer");
  int code = avfilter_graph_create_filter(&g->picture, buffer, "picture", arguments(depth).c_str(), nullptr, graph);
  if (code >= 0 && usesMatte_)
    code = avfilter_graph_create_filter(&g->matte, buffer, "matte", arguments(matteDepth).c_str(), nullptr, graph);
  if (code >= 0) code = avfilter_graph_create_filter(&g->sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph);
  const AVPixelFormat format = PixelFormat(depth);
  if (code >= 0)
    code = av_opt_set_bin(g->sink, "pix_fmts", reinterpret_cast<const std::uint8_t*>(&format), static_cast<int>(sizeof format),
                          AV_OPT_SEARCH_CHILDREN);
  if (code < 0) throw HostError("FFmpeg's filters cannot be set up: " + Reason(code));

  // The open ends of the description, named as the sources and the sink.
  AVFilterInOut* sources = avfilter_inout_alloc();
  std::unique_ptr<AVFilterInOut, InOutFree> sourcesOwner(sources);
  AVFilterInOut* sinks = avfilter_inout_alloc();
  std::unique_ptr<AVFilterInOut, InOutFree> sinksOwner(sinks);
  if (!sources || !sinks) throw HostError("out of memory for FFmpeg's filters");
  sources->name = av_strdup("picture");
  sources->filter_ctx = g->picture;
  if (usesMatte_) {
    sources->next = avfilter_inout_alloc();
    if (!sources->next) throw HostError("out of memory for FFmpeg's filters");
    sources->next->name = av_strdup("matte");
    sources->next->filter_ctx = g->matte;
  }
  sinks->name = av_strdup("out");
  sinks->filter_ctx = g->sink;
  AVFilterInOut* sourcesLeft = sourcesOwner.release();
  AVFilterInOut* sinksLeft = sinksOwner.release();
  code = avfilter_graph_parse_ptr(graph, description_.c_str(), &sinksLeft, &sourcesLeft, nullptr);
  avfilter_inout_free(&sourcesLeft);
  avfilter_inout_free(&sinksLeft);
  if (code >= 0) code = avfilter_graph_config(graph, nullptr);
  if (code < 0) throw HostError("FFmpeg refuses " + what_ + ": " + Reason(code));
  graph_ = std::move(g);
}

void AlphaFilter::Apply(Image& picture, const Image* matte) {
  if (picture.Empty()) return;
  if (usesMatte_ && (!matte || matte->width != picture.width || matte->height != picture.height))
    throw HostError("the matte picture does not match the input picture");
  const ffglhost::SampleDepth matteDepth = usesMatte_ ? matte->depth : ffglhost::SampleDepth::k8;
  if (!graph_ || graph_->width != picture.width || graph_->height != picture.height || graph_->depth != picture.depth ||
      graph_->matteDepth != matteDepth)
    Build(picture.width, picture.height, picture.depth, matteDepth);
  Graph& g = *graph_;
  // FFmpeg's premultiply truncates (an opaque 96 comes back as 95); the
  // host's own conversions round, and leave opaque pixels as they are.
  ffglhost::Unpremultiply(picture);
  const auto push = [&](AVFilterContext* source, const Image& image) {
    AVFrame& frame = *g.in;
    av_frame_unref(&frame);
    frame.width = image.width;
    frame.height = image.height;
    frame.format = PixelFormat(image.depth);
    frame.pts = g.pts;
    int code = av_frame_get_buffer(&frame, 0);
    if (code >= 0) {
      CopyIn(image, frame);
      code = av_buffersrc_add_frame_flags(source, &frame, 0);
    }
    if (code < 0) throw HostError("FFmpeg's filters failed on a picture: " + Reason(code));
  };
  push(g.picture, picture);
  if (usesMatte_) push(g.matte, *matte);
  ++g.pts;
  av_frame_unref(g.out.get());
  const int code = av_buffersink_get_frame(g.sink, g.out.get());
  if (code < 0) throw HostError("FFmpeg's filters gave back no picture: " + Reason(code));
  const int rowBytes = picture.width * static_cast<int>(picture.BytesPerPixel());
  av_image_copy_plane(picture.pixels.data(), rowBytes, g.out->data[0], g.out->linesize[0], rowBytes, picture.height);
  av_frame_unref(g.out.get());
  ffglhost::Premultiply(picture);
}

}  // namespace ffglrender
