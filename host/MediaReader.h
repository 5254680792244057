// Pictures from a file decoded with FFmpeg's libraries: a video, a single
// image, or a numbered image sequence ("shots/%04d.png"). Each decoded
// picture is turned into premultiplied RGBA (bottom row first) with the
// colour matrix, range and chroma siting the stream declares, chroma
// interpolated rather than repeated, turned upright as the stream's display
// matrix says, then fitted inside the requested size keeping its shape, on
// transparency, at the depth the caller asks for.
#pragma once

#include "host/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct AVInputFormat;

namespace ffglhost {

struct ReaderOptions {
  // The rate of a numbered image sequence (default 25, as FFmpeg's).
  std::optional<double> sequenceFps;
  // An FFmpeg input device (a V4L2 camera) that the path names, instead of
  // a file; a device that cannot be opened (busy, missing) throws.
  const AVInputFormat* device = nullptr;
};

class MediaReader {
 public:
  // Opens and decodes the first picture. Throws HostError: a
  // missing file, something FFmpeg cannot read, no video in it. Damaged data
  // further on is not an error: decoding goes on, FFmpeg's messages are kept
  // (see TakeFFmpegMessages) and the input ends where the pictures end.
  explicit MediaReader(const std::string& path, const ReaderOptions& options = {});
  ~MediaReader();
  MediaReader(const MediaReader&) = delete;
  MediaReader& operator=(const MediaReader&) = delete;

  // The picture's size as shown: a portrait phone clip is taller than wide.
  int Width() const;
  int Height() const;
  // The stream's frame rate, when it has a meaningful one (a sequence has
  // its own): its steady base rate, which for a variable-rate video is its
  // fastest, so that frames at this rate skip none of its pictures.
  std::optional<double> FrameRate() const;
  // True when the pictures come at more than one rate (a phone clip that
  // slows down in the dark), so that FrameRate is faster than the average.
  bool IsVariableRate() const;
  // Length in seconds as the file declares it, when known (unknown for a
  // single image). A damaged file may end sooner.
  std::optional<double> Duration() const;
  bool IsStill() const;
  bool IsSequence() const;
  // True when the pictures hold more than 8 bits a channel.
  bool IsDeep() const;
  // True when the stream's pictures carry alpha of their own.
  bool HasAlpha() const;

  // Work on each input picture at its own size, before it is fitted (a new
  // alpha from a matte or a key), given the picture's time in seconds from
  // the start; done once a picture, on the thread that reads. Exceptions
  // pass through PictureAt and HeldPicture.
  using PictureHook = std::function<void(Image& picture, double seconds)>;
  void SetPictureHook(PictureHook hook);

  // The picture showing at `seconds` from the start (the last one decoded at
  // or before it), fitted into width x height; null once the input has ended
  // (the last picture's time plus its duration). A still image never ends.
  // Times must not go backwards.
  std::optional<Image> PictureAt(double seconds, int width, int height);
  // The same into `out` at `depth`, false once the input has ended (`out` is
  // then left as it was). A picture of the right size is reused, and
  // decoding reuses its own pictures, so reading frame after frame
  // allocates nothing beyond what FFmpeg allocates for each packet.
  bool PictureAt(double seconds, int width, int height, Image& out,
                 SampleDepth depth = SampleDepth::k8);
  // Once PictureAt has reported the end: the last picture decoded, fitted
  // into `out` the same way.
  void HeldPicture(int width, int height, Image& out, SampleDepth depth = SampleDepth::k8);
  // How many different input pictures PictureAt has handed out.
  int PicturesUsed() const;
  // Pictures passed over after the first one handed out: they came and went
  // between two of the times asked for.
  int PicturesSkipped() const;
  // Where the input ended, in seconds; null until it has.
  std::optional<double> EndSeconds() const;
  // Where the first picture stands on the file's own clock, in seconds: the
  // moment other streams of the file (its sound) are timed against.
  double FirstPictureSeconds() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ffglhost
