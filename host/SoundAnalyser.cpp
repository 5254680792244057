#include "host/SoundAnalyser.h"

#include "host/HostError.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

namespace ffglhost {
namespace {

constexpr unsigned kHop = 512;
constexpr unsigned kWindow = 2048;  // 21.5 Hz a bin: enough to tell bass from the rest
constexpr unsigned kBeatWindow = 1024;
constexpr double kLowTop = 250.0, kMidTop = 4000.0;
// Aubio drops a hit or a beat when the hop where it is reported is quieter
// than this; a short click has died away by then, so only near-digital
// silence counts.
constexpr float kSilenceDb = -120.0f;

template <class T, void (*Free)(T*)>
struct AubioDeleter {
  void operator()(T* p) const {
    if (p) Free(p);
  }
};
template <class T, void (*Free)(T*)>
using AubioPtr = std::unique_ptr<T, AubioDeleter<T, Free>>;

template <class T>
T* Made(T* p) {
  if (!p) throw HostError("sound analysis: aubio could not set up");
  return p;
}

// Mean square of the sound under the window from the energy of spectrum
// bins [from, to): by Parseval's theorem over a Hann window, whose squares
// sum to 3/8 of its length; every bin but the first and the last stands
// for two (its mirror).
double MeanSquare(const cvec_t& spectrum, unsigned from, unsigned to) {
  double sum = 0.0;
  for (unsigned k = from; k < to; ++k) {
    const double norm = spectrum.norm[k];
    sum += (k == 0 || k + 1 == spectrum.length ? 1.0 : 2.0) * norm * norm;
  }
  return sum * 8.0 / (3.0 * kWindow * kWindow);
}

float Db(double meanSquare) { return static_cast<float>(10.0 * std::log10(meanSquare + 1e-12)); }

unsigned Bin(double hz) { return static_cast<unsigned>(std::lround(hz * kWindow / kAnalysisRate)); }

}  // namespace

struct SoundAnalyser::Impl {
  AubioPtr<fvec_t, del_fvec> hop{Made(new_fvec(kHop))};
  AubioPtr<fvec_t, del_fvec> found{Made(new_fvec(2))};
  AubioPtr<cvec_t, del_cvec> spectrum{Made(new_cvec(kWindow))};
  AubioPtr<aubio_pvoc_t, del_aubio_pvoc> vocoder{Made(new_aubio_pvoc(kWindow, kHop))};
  AubioPtr<aubio_onset_t, del_aubio_onset> onset{Made(new_aubio_onset("default", kBeatWindow, kHop, kAnalysisRate))};
  AubioPtr<aubio_tempo_t, del_aubio_tempo> tempo{Made(new_aubio_tempo("default", kBeatWindow, kHop, kAnalysisRate))};
  unsigned filled = 0;
  unsigned lastBeat = 0;
  unsigned long long hops = 0;
};

SoundAnalyser::SoundAnalyser() : m_(std::make_unique<Impl>()) {
  aubio_onset_set_silence(m_->onset.get(), kSilenceDb);
  aubio_tempo_set_silence(m_->tempo.get(), kSilenceDb);
}

SoundAnalyser::~SoundAnalyser() = default;

SoundTimeline SoundAnalyser::MakeTimeline() {
  return SoundTimeline(static_cast<double>(kHop) / kAnalysisRate, 0.5 * kWindow / kAnalysisRate);
}

void SoundAnalyser::Feed(const float* samples, std::size_t count, SoundTimeline& timeline) {
  while (count > 0) {
    const std::size_t take = std::min<std::size_t>(count, kHop - m_->filled);
    std::copy(samples, samples + take, m_->hop->data + m_->filled);
    m_->filled += static_cast<unsigned>(take);
    samples += take;
    count -= take;
    if (m_->filled == kHop) {
      AnalyseHop(timeline);
      m_->filled = 0;
    }
  }
}

void SoundAnalyser::AnalyseHop(SoundTimeline& timeline) {
  Impl& m = *m_;
  ++m.hops;
  const double now = static_cast<double>(m.hops * kHop) / kAnalysisRate;  // the end of this hop
  aubio_pvoc_do(m.vocoder.get(), m.hop.get(), m.spectrum.get());
  const cvec_t& s = *m.spectrum;
  SoundHop hop;
  hop.levelDb = Db(MeanSquare(s, 0, s.length));
  hop.low = LevelFromDb(Db(MeanSquare(s, 1, Bin(kLowTop))));
  hop.mid = LevelFromDb(Db(MeanSquare(s, Bin(kLowTop), Bin(kMidTop))));
  hop.high = LevelFromDb(Db(MeanSquare(s, Bin(kMidTop), s.length)));
  timeline.AddHop(hop);

  aubio_onset_do(m.onset.get(), m.hop.get(), m.found.get());
  if (m.found->data[0] > 0.0f) timeline.AddOnset({aubio_onset_get_last_s(m.onset.get()), now});
  // The tracker's output holds where in the hop a beat falls, which is 0
  // for a beat at its very start: a new beat shows as a new last beat.
  aubio_tempo_do(m.tempo.get(), m.hop.get(), m.found.get());
  if (const unsigned last = aubio_tempo_get_last(m.tempo.get()); last != m.lastBeat) {
    m.lastBeat = last;
    timeline.AddBeat({aubio_tempo_get_last_s(m.tempo.get()), now});
  }
}

}  // namespace ffglhost
