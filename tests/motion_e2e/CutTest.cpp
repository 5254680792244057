// Cuts in the picture against motion. Through the field probe: the restart
// state the framework hands its temporal passes after each frame, for
// synthetic clips whose every frame's answer is known (a hard cut between
// two unrelated pictures restarts them on that frame; a fast body, a pan, a
// fading flash and compression noise never do); the frames after a cut,
// picture and fields, against those of a fresh instance that starts on the
// new shot; and the debris pieces across a cut.
#include "tests/motion_e2e/MotionE2E.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace motione2e {
namespace {

// 320 x 180 gives a 480 x 270 field grid: 1.5 field texels per pixel.
constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFrames = 10;

using Clip = std::function<Image(int frame)>;

Image Textured(int seed, int offsetX = 0, int offsetY = 0) {
  return TexturedPicture(kWidth, kHeight, seed, offsetX, offsetY);
}

// mix(picture, white, amount), as a flash that whitens the picture.
Image Whitened(Image image, double amount) {
  for (std::uint8_t& value : image.pixels)
    value = static_cast<std::uint8_t>(std::lround(value + (255 - value) * amount));
  return image;
}

// The picture brightened by `levels` on every colour channel, clipped.
Image Brightened(Image image, int levels) {
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    if (i % 4 != 3) image.pixels[i] = static_cast<std::uint8_t>(std::min(255, image.pixels[i] + levels));
  return image;
}

// Uniform in -range..range, from a hash of the arguments.
int Noise(int range, int seed, int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(seed) * 0x9e3779b9U ^ static_cast<std::uint32_t>(x) * 0x85ebca6bU ^
                    static_cast<std::uint32_t>(y) * 0xc2b2ae35U;
  h ^= h >> 15;
  h *= 0x2c1b3c6dU;
  h ^= h >> 12;
  return static_cast<int>(h % static_cast<std::uint32_t>(2 * range + 1)) - range;
}

// What a lossy encoder leaves on a still shot, drawn afresh each frame:
// grain of up to +-6 levels per pixel and an offset of up to +-3 levels per
// 8 x 8 block.
Image Compressed(Image image, int frame) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const int change = Noise(3, frame, x / 8, y / 8 + 1000) + Noise(6, frame, x, y);
      Rgba8 colour = image.At(x, y);
      for (std::size_t c = 0; c < 3; ++c) colour[c] = static_cast<std::uint8_t>(std::clamp(colour[c] + change, 0, 255));
      image.Set(x, y, colour);
    }
  return image;
}

// A body of plane `bodySeed`, a quarter of the frame wide and three
// quarters high, over a still picture of plane `backgroundSeed` (plain grey
// for a negative seed), its left edge at x.
Image BodyOver(int backgroundSeed, int bodySeed, int x) {
  Image image = backgroundSeed < 0 ? Image(kWidth, kHeight, {90, 90, 90, 255}) : Textured(backgroundSeed);
  const Image body = Textured(bodySeed);
  for (int y = kHeight / 8; y < kHeight * 7 / 8; ++y)
    for (int column = std::max(0, x); column < std::min(kWidth, x + kWidth / 4); ++column)
      image.Set(column, y, body.At(column - x, y));
  return image;
}

struct Case {
  std::string name;
  Clip clip;
  std::vector<int> cuts;  // frames that restart, after the first two
};

std::vector<Case> Cases() {
  return {
      {"a hard cut between two unrelated pictures", [](int f) { return Textured(f < 5 ? 1 : 2); }, {5}},
      {"two cuts three frames apart, the second back to the first shot",
       [](int f) { return Textured(f < 4 || f >= 7 ? 3 : 4); }, {4, 7}},
      {"a cut from a pan to a still picture", [](int f) { return f < 6 ? Textured(5, 6 * f) : Textured(6); }, {6}},
      {"a body a quarter of the frame wide crossing at 40 px a frame",
       [](int f) { return BodyOver(7, 8, -60 + 40 * f); }, {}},
      {"the same body over a plain background, where it is all the structure there is",
       [](int f) { return BodyOver(-1, 8, -60 + 40 * f); }, {}},
      {"a pan of 8 px a frame", [](int f) { return Textured(9, 8 * f); }, {}},
      {"a pan of 6 px a frame each way", [](int f) { return Textured(10, 6 * f, -6 * f); }, {}},
      {"a flash to white that fades over four frames",
       [](int f) { return Whitened(Textured(11), f < 4 || f > 7 ? 0.0 : 1.0 - 0.25 * (f - 4)); }, {}},
      {"a flash that brightens by half and fades over four frames",
       [](int f) { return Brightened(Textured(12), f < 4 || f > 7 ? 0 : 128 - 32 * (f - 4)); }, {}},
      {"compression noise on a still shot", [](int f) { return Compressed(Textured(13), f); }, {}},
  };
}

// A keyed picture from plane `seed`: its texture inside soft-edged blobs of
// another plane, transparent around them (premultiplied). The blobs move
// with the offset too.
Image KeyedTextured(int seed, int offsetX) {
  Image image = Textured(seed, offsetX);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double blob = TextureAt(seed + 100, 0.5 * (x + offsetX), 0.5 * y);
      const double matte = std::clamp((blob - 0.5) * 10.0 + 0.5, 0.0, 1.0);
      Rgba8 colour = image.At(x, y);
      for (std::uint8_t& channel : colour) channel = static_cast<std::uint8_t>(std::lround(channel * matte));
      image.Set(x, y, colour);
    }
  return image;
}

class Cuts : public ProbeTest {};

TEST_F(Cuts, OnlyACutInThePictureRestartsTheTemporalPasses) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    ffglhost::PluginInstance instance(*library_, HostGL(), kWidth, kHeight);
    for (int frame = 0; frame < kFrames; ++frame) {
      Frame(instance, c.clip(frame), frame);
      const FieldCapture state = probe_->Read(ProbeAccess::kRestart);
      ASSERT_EQ(state.texels.size(), 4u);
      // Set-up restarts like a cut: two frames without history.
      const bool cut = std::count(c.cuts.begin(), c.cuts.end(), frame) > 0;
      const bool afterCut = std::count(c.cuts.begin(), c.cuts.end(), frame - 1) > 0;
      const float expected = frame == 0 || cut ? 2.0f : frame == 1 || afterCut ? 1.0f : 0.0f;
      EXPECT_EQ(state.At(0, 0)[0], expected)
          << "frame " << frame << ": share gone " << state.At(0, 0)[1] << ", voting " << state.At(0, 0)[2];
    }
  }
}

// Motion reveal, edge smoothing and the inertia at 2, so that every
// temporal pass carries history from frame to frame.
std::unique_ptr<ffglhost::PluginInstance> Carrying(ffglhost::PluginLibrary& library, ffglhost::Host& host) {
  auto instance = std::make_unique<ffglhost::PluginInstance>(library, host, kWidth, kHeight);
  instance->SetParameterText("Scope", "Person");
  instance->SetParameter("Edge_Smooth", 0.8f);
  instance->SetParameterText("Motion_Mode", "Motion");
  instance->SetParameter("Motion", 0.7f);
  instance->SetParameter("Inertia", 2.0f);
  return instance;
}

TEST_F(Cuts, AfterACutThePictureAndEveryFieldAreThoseOfAnInstanceStartingOnTheNewShot) {
  // The probe draws its input displaced by the inertia and revealed where
  // the picture moves, and hands out every field.
  struct Seen {
    Image picture;
    std::vector<std::vector<float>> fields;
  };
  auto seen = [&](ffglhost::PluginInstance& instance, const Image& input, int frame) {
    Seen result{Frame(instance, input, frame), {}};
    for (ProbeAccess::Slot slot : {ProbeAccess::kMask, ProbeAccess::kMotion, ProbeAccess::kPhysics,
                                   ProbeAccess::kReveal, ProbeAccess::kCurrentInput})
      result.fields.push_back(probe_->Read(slot).texels);
    return result;
  };
  // Two keyed shots that pan.
  constexpr int kCut = 6;
  auto clip = [](int frame) { return frame < kCut ? KeyedTextured(30, 6 * frame) : KeyedTextured(31, 6 * frame); };
  auto cut = Carrying(*library_, HostGL());
  for (int frame = 0; frame < kCut - 1; ++frame) Frame(*cut, clip(frame), frame);
  // Just before the cut the history shows: the shot's last frame differs
  // from what an instance that starts on it draws.
  auto late = Carrying(*library_, HostGL());
  const int last = kCut - 1;
  EXPECT_GT(MaxDifference(Frame(*cut, clip(last), last), Frame(*late, clip(last), last)), 64);

  auto fresh = Carrying(*library_, HostGL());
  for (int frame = kCut; frame < kCut + 5; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const Seen afterCut = seen(*cut, clip(frame), frame);
    const Seen fromStart = seen(*fresh, clip(frame), frame);
    EXPECT_EQ(MaxDifference(afterCut.picture, fromStart.picture), 0);
    for (std::size_t field = 0; field < afterCut.fields.size(); ++field)
      EXPECT_TRUE(afterCut.fields[field] == fromStart.fields[field]) << "field " << field;
  }
}

TEST_F(Cuts, PiecesInFlightKeepFlyingAcrossACutAndNoneBreakOffIt) {
  ffglhost::PluginInstance instance(*library_, HostGL(), kWidth, kHeight);
  instance.SetParameterText("Scope", "Person");
  instance.SetParameterText("Material", "Fragment");
  // Little enough that most slots stay free for new pieces.
  instance.SetParameter("Debris", 0.08f);
  constexpr int kCut = 12;
  // A keyed shot that moves fast throws pieces; at the cut a still one of
  // other blobs takes over, which would read as violent motion everywhere.
  // Nothing moves after the cut, so nothing may break off then.
  auto clip = [](int frame) { return frame < kCut ? KeyedTextured(20, 9 * frame) : KeyedTextured(21, 0); };
  struct Pieces {
    std::vector<float> motion, life, birth;
  };
  auto read = [&] {
    return Pieces{probe_->Read(ProbeAccess::kDebrisMotion).texels, probe_->Read(ProbeAccess::kDebrisLife).texels,
                  probe_->Read(ProbeAccess::kDebrisBirth).texels};
  };
  std::vector<Pieces> after;  // after[k]: the pieces as frame kCut - 1 + k left them
  for (int frame = 0; frame <= kCut + 5; ++frame) {
    Frame(instance, clip(frame), frame);
    if (frame >= kCut) after.push_back(read());
  }
  const Pieces& before = after[0];
  ASSERT_EQ(before.life.size(), 4u * 96u);
  int flying = 0;
  for (int piece = 0; piece < 96; ++piece) flying += before.life[4 * piece] > 0.0f ? 1 : 0;
  ASSERT_GE(flying, 3) << "the moving shot must have thrown pieces";
  for (std::size_t k = 1; k < after.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(kCut - 1 + static_cast<int>(k)));
    for (int piece = 0; piece < 96; ++piece) {
      const std::size_t at = 4 * static_cast<std::size_t>(piece);
      const bool was = after[k - 1].life[at] > 0.0f;
      const bool is = after[k].life[at] > 0.0f;
      EXPECT_EQ(after[k].birth[at + 2], 0.0f) << "piece " << piece << " was born";
      if (!was) {
        EXPECT_FALSE(is) << "piece " << piece << " appeared";
        continue;
      }
      // Fragments live a second or more: none ends of age within a frame or two.
      const float x = after[k].motion[at], y = after[k].motion[at + 1];
      const bool inFrame = x > -0.2f && x < 1.2f && y > -0.2f && y < 1.35f;
      if (inFrame) {
        EXPECT_TRUE(is) << "piece " << piece << " stopped";
      }
      if (is) {
        EXPECT_TRUE(x != after[k - 1].motion[at] || y != after[k - 1].motion[at + 1])
            << "piece " << piece << " stands still";
      }
    }
  }
}

}  // namespace
}  // namespace motione2e
