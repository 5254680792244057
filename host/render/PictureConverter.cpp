/*
 * Converts decoded frames to RGBA8 with libswscale. One conversion context is reused for as long
 * as the size, pixel format, colour matrix, range and chroma siting stay the same, and it is
 * rebuilt when any of them changes. Convert prepares the context, writes the rows bottom-up into
 * the image, then premultiplies the alpha.
 */
#include "host/render/PictureConverter.h"

#include "host/HostError.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace ffglrender {
namespace {

// An unknown or unspecified matrix is guessed from the height: 1080 lines give BT.709, and 576
// give BT.601.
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

// The YUVJ formats imply full range by themselves. Any other format is full range only when the
// frame declares JPEG range.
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
  // This is the cache check. A null context_ always forces a rebuild.
  if (context_ && f.width == width_ && f.height == height_ && f.format == format_ && space == space_ &&
      range == range_ && siting == siting_)
    return;
  context_.reset(sws_alloc_context());
  SwsContext* c = context_.get();
  if (!c) throw ffglhost::HostError("out of memory for colour conversion");
  av_opt_set_int(c, "srcw", f.width, 0);
  av_opt_set_int(c, "srch", f.height, 0);
  av_opt_set_int(c, "src_format", f.format, 0);
  av_opt_set_int(c, "dstw", f.width, 0);
  av_opt_set_int(c, "dsth", f.height, 0);
  av_opt_set_int(c, "dst_format", AV_PIX_FMT_RGBA, 0);
  // Accurate rounding and full-resolution chroma interpolation keep FFmpeg
  // off its fast path, which repeats each chroma sample.
  av_opt_set_int(c, "sws_flags", SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, 0);
  int x = 0, y = 0;
  // A siting is passed on only when the frame declares one that FFmpeg can turn into positions;
  // otherwise swscale keeps its own default.
  if (siting != AVCHROMA_LOC_UNSPECIFIED && avcodec_enum_to_chroma_pos(&x, &y, static_cast<AVChromaLocation>(siting)) == 0) {
    av_opt_set_int(c, "src_h_chr_pos", x, 0);
    av_opt_set_int(c, "src_v_chr_pos", y, 0);
  }
  if (sws_init_context(c, nullptr, nullptr) < 0) {
    // The context is dropped so that the next Prepare cannot match a context that failed to
    // initialise.
    context_.reset();
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(f.format));
    throw ffglhost::HostError(std::string("cannot convert pictures of pixel format ") + (name ? name : "unknown"));
  }
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f.format));
  // RGB sources need no matrix. YUV sources get their matrix and range, with full-range output
  // (1), brightness 0, and contrast and saturation of 1.0 in 16.16 fixed point.
  if (desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB)) {
    const int* matrix = sws_getCoefficients(SwsMatrix(static_cast<AVColorSpace>(space), f.height));
    sws_setColorspaceDetails(c, matrix, range, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
  }
  // The cache key is stored only after initialisation has succeeded.
  width_ = f.width, height_ = f.height, format_ = f.format, space_ = space, range_ = range, siting_ = siting;
}

void PictureConverter::Convert(const AVFrame& f, ffglhost::Image& out) {
  Prepare(f);
  // The image is reallocated only when the size changes, so a run of same-size frames reuses its
  // storage.
  if (out.width != f.width || out.height != f.height) out = ffglhost::Image(f.width, f.height);
  // Files store rows top-down; write them bottom-up by starting at the last
  // row with a negative stride.
  std::uint8_t* bottom[4] = {out.Row(f.height - 1), nullptr, nullptr, nullptr};
  // The stride is the row width in bytes, negated. For a width of 1920 it is -7680, so each
  // following source row lands one row earlier in memory.
  const int stride[4] = {-f.width * 4, 0, 0, 0};
  sws_scale(context_.get(), f.data, f.linesize, 0, f.height, bottom, stride);
  ffglhost::Premultiply(out);
}

}  // namespace ffglrender
