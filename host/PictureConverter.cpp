/*
 * Converts decoded FFmpeg frames into premultiplied RGBA images, optionally turned by quarter
 * turns. Convert calls Decode, which calls Prepare to build or reuse a swscale context keyed on
 * size, pixel format, colour space, range and chroma siting, then converts into the output
 * bottom-up and premultiplies. With turns set, the picture lands in lying_ first and TurnPicture
 * rotates it into the caller's image. The cached context and its key fields are the state kept
 * between calls.
 */
#include "host/PictureConverter.h"

#include "host/HostError.h"

#include <cstring>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace ffglhost {
namespace {

// Unknown or unspecified matrices fall back by height: a 1080-line frame gets BT.709, a 576-line
// frame BT.601.
int SwsMatrix(AVColorSpace space, int height) {
  switch (space) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
  }
}

// The YUVJ formats are full range by definition, whatever the frame's range field says.
bool FullRange(const AVFrame& frame) {
  switch (static_cast<AVPixelFormat>(frame.format)) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P: return true;
    default: return frame.color_range == AVCOL_RANGE_JPEG;
  }
}

}  // namespace

void PictureConverter::Prepare(const AVFrame& f) {
  const int space = f.colorspace, range = FullRange(f) ? 1 : 0, siting = f.chroma_location;
  // A change in any of these keys rebuilds the context; a stream of identical frames reuses it.
  if (context_ && f.width == width_ && f.height == height_ && f.format == format_ && space == space_ &&
      range == range_ && siting == siting_)
    return;
  context_.reset(sws_alloc_context());
  SwsContext* c = context_.get();
  if (!c) throw HostError("out of memory for colour conversion");
  av_opt_set_int(c, "srcw", f.width, 0);
  av_opt_set_int(c, "srch", f.height, 0);
  av_opt_set_int(c, "src_format", f.format, 0);
  // Output size equals input size: only colour and depth change here, never the picture's
  // dimensions.
  av_opt_set_int(c, "dstw", f.width, 0);
  av_opt_set_int(c, "dsth", f.height, 0);
  // Deep sources go to 16-bit RGBA, matching the SampleDepth that Decode picks with the same
  // IsDeep test.
  av_opt_set_int(c, "dst_format", IsDeep(f.format) ? AV_PIX_FMT_RGBA64 : AV_PIX_FMT_RGBA, 0);
  // Accurate rounding and full-resolution chroma interpolation keep FFmpeg
  // off its fast path, which repeats each chroma sample.
  av_opt_set_int(c, "sws_flags", SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, 0);
  int x = 0, y = 0;
  // Siting is applied only when it is declared and converts without error; otherwise swscale's
  // default chroma positions stand.
  if (siting != AVCHROMA_LOC_UNSPECIFIED && avcodec_enum_to_chroma_pos(&x, &y, static_cast<AVChromaLocation>(siting)) == 0) {
    av_opt_set_int(c, "src_h_chr_pos", x, 0);
    av_opt_set_int(c, "src_v_chr_pos", y, 0);
  }
  if (sws_init_context(c, nullptr, nullptr) < 0) {
    // Dropping the context makes the next frame retry from scratch instead of using a
    // half-initialised one.
    context_.reset();
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(f.format));
    throw HostError(std::string("cannot convert pictures of pixel format ") + (name ? name : "unknown"));
  }
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f.format));
  // Matrix and range apply only to YUV sources; the destination is full range, brightness 0 and
  // contrast and saturation 1 << 16 (1.0 in 16.16 fixed point) leave levels unchanged.
  if (desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB)) {
    const int* matrix = sws_getCoefficients(SwsMatrix(static_cast<AVColorSpace>(space), f.height));
    sws_setColorspaceDetails(c, matrix, range, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
  }
  // Keys are stored only after success, so a failed Prepare never counts as cached.
  width_ = f.width, height_ = f.height, format_ = f.format, space_ = space, range_ = range, siting_ = siting;
}

bool PictureConverter::IsDeep(int pixelFormat) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
  return desc && desc->comp[0].depth > 8;
}

void PictureConverter::Convert(const AVFrame& f, Image& out) {
  if (turns_ == 0) return Decode(f, out);
  Decode(f, lying_);
  TurnPicture(lying_, turns_, out);
}

void PictureConverter::Decode(const AVFrame& f, Image& out) {
  Prepare(f);
  out.Reshape(f.width, f.height, IsDeep(f.format) ? SampleDepth::k16 : SampleDepth::k8);
  // Files store rows top-down; write them bottom-up by starting at the last
  // row with a negative stride.
  std::uint8_t* bottom[4] = {out.Row(f.height - 1), nullptr, nullptr, nullptr};
  // The stride is width times bytes per pixel, so the rows of out are taken to lie back to back
  // without padding.
  const int stride[4] = {-f.width * static_cast<int>(out.BytesPerPixel()), 0, 0, 0};
  sws_scale(context_.get(), f.data, f.linesize, 0, f.height, bottom, stride);
  Premultiply(out);
}

void TurnPicture(const Image& in, int turns, Image& out) {
  const int w = in.width, h = in.height;
  // Odd turns swap width and height: a 1920x1080 picture turned once becomes 1080x1920.
  const bool sideways = turns % 2 != 0;
  out.Reshape(sideways ? h : w, sideways ? w : h, in.depth);
  const std::size_t bytes = in.BytesPerPixel();
  // Rows are bottom-up, so y counts upwards.
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* from = in.Row(y);
    for (int x = 0; x < w; ++x, from += bytes) {
      int toX = x, toY = y;
      // With y counting up from the bottom, one clockwise turn sends the bottom-left pixel (0,0)
      // to (0, w-1), the top-left of the turned picture; turns of 0 copy straight.
      if (turns == 1) toX = y, toY = w - 1 - x;
      else if (turns == 2) toX = w - 1 - x, toY = h - 1 - y;
      else if (turns == 3) toX = h - 1 - y, toY = x;
      std::memcpy(out.Row(toY) + static_cast<std::size_t>(toX) * bytes, from, bytes);
    }
  }
}

}  // namespace ffglhost
