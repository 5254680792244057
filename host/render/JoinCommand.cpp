/*
 * Each piece is opened, its recorded frame range read from its tags and its video packets counted.
 * The pieces are then sorted by first frame, compared with the first for encoding, headers, time
 * base and split, and checked to follow on without gaps or overlaps; only then does RunJoin claim
 * the output and open the sound. JoinedFile writes to a pending file: its constructor copies the
 * first piece's stream settings and writes the header, Append is called for each piece in order,
 * and Finish writes the last sound and the trailer and commits the file.
 */
#include "host/render/JoinCommand.h"

#include "host/FFmpegUtil.h"
#include "host/HostError.h"
#include "host/MediaReader.h"
#include "host/PendingFile.h"
#include "host/render/AudioTrack.h"
#include "host/render/OutputGuard.h"
#include "host/render/PiecePlan.h"
#include "host/render/VideoWriter.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ffglrender {
using ffglhost::HostError;

namespace {

// End is one past the piece's last frame: a piece recording first 100 and holding 50 packets ends
// at 150.
struct Piece {
  std::string path;
  PieceRange range;
  int frames = 0;  // the video packets it holds
  int End() const { return range.first + frames; }
};

struct OpenedPiece {
  ffglhost::InputFormatPtr file;
  AVStream* video = nullptr;
};

OpenedPiece OpenPiece(const std::string& path) {
  AVFormatContext* opened = nullptr;
  if (const int code = avformat_open_input(&opened, path.c_str(), nullptr, nullptr); code < 0)
    throw HostError("cannot read the piece " + path + " (" + ffglhost::FFmpegError(code) + ")");
  OpenedPiece piece{ffglhost::InputFormatPtr(opened), nullptr};
  const int index = avformat_find_stream_info(opened, nullptr) < 0
                        ? -1
                        : av_find_best_stream(opened, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) throw HostError("the piece " + path + " holds no video");
  piece.video = opened->streams[index];
  return piece;
}

std::string Range(int first, int end) { return "frames " + std::to_string(first) + " to " + std::to_string(end - 1); }

std::string SegmentName(const Piece& piece) {
  if (!piece.range.segment) return piece.path;
  return piece.path + " (segment " + std::to_string(piece.range.segment->first) + "/" +
         std::to_string(piece.range.segment->second) + ")";
}

// The range a piece records and the frames it really holds.
Piece ReadPiece(const std::string& path) {
  const OpenedPiece opened = OpenPiece(path);
  const auto range = ReadPieceTags(opened.file->metadata);
  if (!range)
    throw HostError(path + " is not a piece of a render: it records no frame range (pieces are made with --segment or --preroll)");
  Piece piece{path, *range, 0};
  const ffglhost::PacketPtr packet(av_packet_alloc());
  while (av_read_frame(opened.file.get(), packet.get()) >= 0) {
    // Only packets of the video stream count as frames; sound and other streams in the piece are
    // skipped.
    piece.frames += packet->stream_index == opened.video->index;
    av_packet_unref(packet.get());
  }
  // A piece that records its end must hold exactly that many frames: first 100, end 150 and 48
  // packets gives End 148 and fails. A piece without a recorded end is taken at its packet count.
  if (range->end && piece.End() != *range->end)
    throw HostError("the piece " + SegmentName(piece) + " holds " + std::to_string(piece.frames) + " frames, but its " +
                    Range(range->first, *range->end) + " are " + std::to_string(*range->end - range->first) +
                    ": it is incomplete");
  return piece;
}

// What must be alike in every piece for them to join by copying.
std::string Encoding(const AVStream& video, const PieceRange& range) {
  // Codec, pixel format, size, recorded rate and recorded start all go into one text, so a single
  // string comparison finds any difference and the message can show both sides.
  const AVCodecParameters& p = *video.codecpar;
  const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(p.format));
  char text[200];
  std::snprintf(text, sizeof text, "%s %s %dx%d at %g fps from %g s", avcodec_get_name(p.codec_id), format ? format : "?",
                p.width, p.height, range.fps, range.start);
  return text;
}

void CheckAlike(const Piece& first, const Piece& other) {
  const OpenedPiece a = OpenPiece(first.path), b = OpenPiece(other.path);
  const std::string ea = Encoding(*a.video, first.range), eb = Encoding(*b.video, other.range);
  if (ea != eb) throw HostError("the piece " + other.path + " (" + eb + ") does not match " + first.path + " (" + ea + ")");
  const AVCodecParameters &pa = *a.video->codecpar, &pb = *b.video->codecpar;
  // The codec's extradata holds the stream headers, and every piece is copied under the parameters
  // taken from the first piece, so byte-equal extradata and an equal time base are required.
  const bool sameHeaders = pa.extradata_size == pb.extradata_size &&
                           (pa.extradata_size == 0 || std::memcmp(pa.extradata, pb.extradata, pa.extradata_size) == 0);
  if (!sameHeaders || av_cmp_q(a.video->time_base, b.video->time_base) != 0)
    throw HostError("the piece " + other.path + " was encoded with other settings than " + first.path +
                    " (render every piece with the same --codec, --crf, --preset and --pix-fmt)");
  // Pieces without a segment count as a split of 0, so a segment and a piece that is not one also
  // differ here.
  const int na = first.range.segment ? first.range.segment->second : 0, nb = other.range.segment ? other.range.segment->second : 0;
  if (na != nb) throw HostError("the piece " + SegmentName(other) + " belongs to another split than " + SegmentName(first));
}

// The pieces in order, each beginning where the one before it ends.
void CheckContiguous(const std::vector<Piece>& pieces) {
  // The pieces are sorted by now, so the front holds the lowest first frame; a segmented split
  // must start at frame 0.
  const Piece& head = pieces.front();
  if (head.range.segment && head.range.first != 0)
    throw HostError("segment 1/" + std::to_string(head.range.segment->second) + " is missing: the pieces begin at frame " +
                    std::to_string(head.range.first) + " with " + head.path);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const Piece &a = pieces[i - 1], &b = pieces[i];
    // With a ending at 150: b starting at 140 overlaps frames 140 to 149 (fewer when b is
    // shorter); b starting at 160 leaves frames 150 to 159 missing.
    if (b.range.first < a.End())
      throw HostError("the pieces " + SegmentName(a) + " and " + SegmentName(b) + " overlap: " +
                      Range(b.range.first, std::min(a.End(), b.End())) + " are in both");
    if (b.range.first > a.End())
      throw HostError(Range(a.End(), b.range.first) + " are missing between " + SegmentName(a) + " and " + SegmentName(b) +
                      (a.range.segment ? ": segment " + std::to_string(a.range.segment->first + 1) + "/" +
                                             std::to_string(a.range.segment->second) + " is not among the pieces"
                                       : ""));
  }
  const Piece& tail = pieces.back();
  // The last segment i/n must have i equal to n, otherwise the later segments were not given.
  if (tail.range.segment && tail.range.segment->first != tail.range.segment->second)
    throw HostError("segment " + std::to_string(tail.range.segment->second) + "/" + std::to_string(tail.range.segment->second) +
                    " is missing: the pieces end at frame " + std::to_string(tail.End() - 1) + " with " + tail.path);
}

std::vector<Piece> CheckedPieces(const std::vector<std::string>& paths) {
  std::vector<Piece> pieces;
  for (const std::string& path : paths) pieces.push_back(ReadPiece(path));
  // The stable sort keeps the given order among pieces with the same first frame, so their overlap
  // is reported in that order.
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.range.first < b.range.first; });
  for (std::size_t i = 1; i < pieces.size(); ++i) CheckAlike(pieces.front(), pieces[i]);
  CheckContiguous(pieces);
  return pieces;
}

// The joined file: the pieces' video copied packet for packet, each piece
// moved to its place in the whole, and the sound written along with it.
class JoinedFile {
 public:
  JoinedFile(const std::string& path, const Piece& first, AudioTrack* audio) : file_(path), audio_(audio) {
    file_.CloseStream();
    const std::string container = VideoContainer(path);
    if (container.empty()) throw HostError("--join writes a video (.mp4, .mov or .webm), not " + path);
    // The muxer is made for the temporary path, and the file opened below is the temporary one
    // too; the final name only takes effect through Commit.
    Check(avformat_alloc_output_context2(&format_, nullptr, container.c_str(), file_.TemporaryPath().c_str()), "no muxer");
    const OpenedPiece piece = OpenPiece(first.path);
    // avformat_query_codec returns 1 only when the container can hold the codec; 0 and negative
    // answers are both refused.
    if (avformat_query_codec(format_->oformat, piece.video->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1)
      throw HostError(std::string("cannot write ") + path + ": ." + container + " files cannot hold " +
                      avcodec_get_name(piece.video->codecpar->codec_id) + " pieces");
    video_ = avformat_new_stream(format_, nullptr);
    if (!video_) throw HostError("cannot write " + path + ": no stream");
    Check(avcodec_parameters_copy(video_->codecpar, piece.video->codecpar), "stream parameters");
    // The codec tag copied from the piece belongs to the piece's container; zero lets this muxer
    // choose its own.
    video_->codecpar->codec_tag = 0;
    video_->time_base = piece.video->time_base;
    // The recorded rate as a fraction with terms up to 100000, e.g. 25 becomes 25/1; it places
    // each piece in Append and times the sound.
    rate_ = av_d2q(first.range.fps, 100000);
    video_->avg_frame_rate = rate_;
    // VP9 with alpha keeps it in side data that players look for by this tag.
    if (const AVDictionaryEntry* alpha = av_dict_get(piece.video->metadata, "alpha_mode", nullptr, 0))
      av_dict_set(&video_->metadata, "alpha_mode", alpha->value, 0);
    if (audio_) audio_->AddStream(format_);
    Check(avio_open(&format_->pb, file_.TemporaryPath().c_str(), AVIO_FLAG_WRITE), "cannot open the file");
    AVDictionary* options = nullptr;
    // faststart moves the MP4 or MOV index to the front once writing ends, so players can begin
    // before reading the whole file.
    if (container == "mp4" || container == "mov") av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(format_, &options);
    av_dict_free(&options);
    Check(header, "cannot write the header");
    origin_ = first.range.first;
  }
  ~JoinedFile() {
    if (format_ && format_->pb) avio_closep(&format_->pb);
    avformat_free_context(format_);
  }
  JoinedFile(const JoinedFile&) = delete;
  JoinedFile& operator=(const JoinedFile&) = delete;

  void Append(const Piece& piece, const std::function<bool()>& interrupted) {
    const OpenedPiece opened = OpenPiece(piece.path);
    // The piece's distance from the origin in output ticks: first 50, origin 0, rate 25/1 and time
    // base 1/12800 give 50 * 512 = 25600, i.e. 2 s, added to every time stamp of the piece.
    const std::int64_t shift = av_rescale_q(piece.range.first - origin_, av_inv_q(rate_), video_->time_base);
    const ffglhost::PacketPtr packet(av_packet_alloc());
    while (av_read_frame(opened.file.get(), packet.get()) >= 0) {
      if (interrupted()) throw HostError("interrupted while joining " + piece.path);
      if (packet->stream_index == opened.video->index) {
        av_packet_rescale_ts(packet.get(), opened.video->time_base, video_->time_base);
        if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
        packet->stream_index = video_->index;
        // The byte position refers to the piece's file and means nothing in the output, so it is
        // marked unknown.
        packet->pos = -1;
        Check(av_interleaved_write_frame(format_, packet.get()), ("copying " + piece.path + " failed").c_str());
        ++frames_;
        // Sound is written up to the time of the frames copied so far, e.g. 75 frames at 25 fps is
        // 3 s, so the two streams stay interleaved.
        if (audio_) audio_->WriteUntil(format_, frames_ / av_q2d(rate_), false);
      }
      av_packet_unref(packet.get());
    }
  }

  void Finish() {
    if (audio_) audio_->WriteUntil(format_, frames_ / av_q2d(rate_), true);
    Check(av_write_trailer(format_), "cannot complete the file");
    Check(avio_closep(&format_->pb), "cannot close the file");
    // Commit comes only after the trailer and the close succeeded; any throw before it leaves the
    // pending file uncommitted.
    file_.Commit();
  }

 private:
  void Check(int code, const char* what) const {
    if (code < 0) throw HostError("cannot write " + file_.FinalPath() + ": " + what + " (" + ffglhost::FFmpegError(code) + ")");
  }

  ffglhost::PendingFile file_;
  AudioTrack* audio_;
  AVFormatContext* format_ = nullptr;
  AVStream* video_ = nullptr;
  AVRational rate_{30, 1};
  int origin_ = 0;
  int frames_ = 0;
};

// The input's sound (or --audio's) from the whole's first joined frame on,
// as a render from there would carry it; null without either or with
// --no-audio.
std::unique_ptr<AudioTrack> OpenSound(const Options& o, const Piece& first) {
  if ((!o.input && !o.audio) || o.noAudio) return nullptr;
  // The time of the first joined frame in the source: start 1 s, first frame 50 at 25 fps gives 1
  // + 2 = 3 s.
  const double start = first.range.start + first.range.first / first.range.fps;
  if (o.audio) return AudioTrack::Open(*o.audio, start);
  const ffglhost::MediaReader reader(*o.input);
  return AudioTrack::Open(*o.input, start, reader.FirstPictureSeconds());
}

}  // namespace

int RunJoin(const Options& o, const std::function<bool()>& interrupted) {
  ffglhost::CollectFFmpegLog();
  // All pieces are read and checked before OUT is claimed or opened, so a piece that does not fit
  // throws first.
  const std::vector<Piece> pieces = CheckedPieces(o.joinPieces);
  OutputGuard guard(o.overwrite, o.input.value_or(""), stdin);
  for (const Piece& piece : pieces) guard.Protect(piece.path);
  guard.Claim({*o.join});
  const std::unique_ptr<AudioTrack> audio = OpenSound(o, pieces.front());
  JoinedFile joined(*o.join, pieces.front(), audio.get());
  for (const Piece& piece : pieces) joined.Append(piece, interrupted);
  joined.Finish();
  if (!o.quiet) {
    const Piece &head = pieces.front(), &tail = pieces.back();
    // From the first piece's first frame to one past the last piece's end: pieces from 0 ending at
    // 150 give 150 frames, 6 s at 25 fps.
    const int frames = tail.End() - head.range.first;
    std::printf("Joined %zu pieces (%s, %d frames, %.2f s) -> %s%s\n", pieces.size(), Range(head.range.first, tail.End()).c_str(),
                frames, frames / head.range.fps, o.join->c_str(),
                audio ? (" (sound " + audio->Description() + ")").c_str() : " (no sound)");
  }
  return 0;
}

}  // namespace ffglrender
