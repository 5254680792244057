// Debris through the host: a keyed grey disc crosses a transparent picture
// (Scope "Person"), so the body moves and pieces break off it. Frames are
// compared with an instance that runs without debris on the same input.
#include "tests/motion_e2e/MotionE2E.h"

#include <cstdint>
#include <memory>
#include <string>

namespace motione2e {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;

// The disc crosses from left to right at 2 pixels per frame.
Image Disc(int frame) { return DiscPicture(kWidth, kHeight, 40.0 + 2.0 * frame, 45.0, 22.0, 200, 2.0); }

int PixelsDiffering(const Image& a, const Image& b, int tolerance) {
  int count = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (std::size_t c = 0; c < 4; ++c)
        if (std::abs(a.At(x, y)[c] - b.At(x, y)[c]) > tolerance) {
          ++count;
          break;
        }
  return count;
}

class Debris : public HostTest {
 protected:
  void SetUp() override { library_ = std::make_unique<ffglhost::PluginLibrary>(kyvitest::QuorvelinPath()); }

  std::unique_ptr<ffglhost::PluginInstance> Person(const char* material, float amount) {
    auto instance = std::make_unique<ffglhost::PluginInstance>(*library_, HostGL(), kWidth, kHeight);
    instance->SetParameterText("Scope", "Person");
    instance->SetParameterText("Material", material);
    instance->SetParameter("Debris", amount);
    return instance;
  }

  std::unique_ptr<ffglhost::PluginLibrary> library_;
};

TEST_F(Debris, OffRendersExactlyAsWithoutDebris) {
  auto reference = Person("None", 0.0f);
  auto noMaterial = Person("None", 1.0f);
  auto noAmount = Person("Fragment", 0.001f);
  for (int frame = 0; frame < 12; ++frame) {
    const Image expected = Frame(*reference, Disc(frame), frame);
    EXPECT_EQ(MaxDifference(Frame(*noMaterial, Disc(frame), frame), expected), 0) << frame;
    EXPECT_EQ(MaxDifference(Frame(*noAmount, Disc(frame), frame), expected), 0) << frame;
  }
}

// Ordinary footage has no alpha: the same disc over an opaque grey moves
// just as much, but the whole frame is the body and nothing has an edge to
// break off, so every frame is bit for bit that of the render without debris.
TEST_F(Debris, OpaqueFootageIsBitForBitTheSameWithAndWithoutDebris) {
  const auto opaque = [](int frame) {
    Image picture = Disc(frame);
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
      const int cover = picture.pixels[i + 3];
      for (std::size_t c = 0; c < 3; ++c)
        picture.pixels[i + c] = static_cast<std::uint8_t>(picture.pixels[i + c] + (255 - cover) * 60 / 255);
      picture.pixels[i + 3] = 255;
    }
    return picture;
  };
  for (const char* scope : {"Person", "Full Frame"}) {
    SCOPED_TRACE(scope);
    auto reference = Person("None", 0.0f);
    auto debris = Person("Sparks", 1.0f);
    reference->SetParameterText("Scope", scope);
    debris->SetParameterText("Scope", scope);
    for (int frame = 0; frame < 12; ++frame) {
      const Image input = opaque(frame);
      EXPECT_EQ(MaxDifference(Frame(*debris, input, frame), Frame(*reference, input, frame)), 0) << frame;
    }
  }
}

TEST_F(Debris, EveryMaterialThrowsPiecesOffTheMovingBody) {
  const char* materials[] = {"Fragment", "Solid", "Leaf Paper", "Water", "Viscous",
                             "Gas Fire", "Light", "Sparks", "Sand Dust", "Digital"};
  auto reference = Person("None", 0.0f);
  std::vector<Image> expected;
  for (int frame = 0; frame < 14; ++frame) expected.push_back(Frame(*reference, Disc(frame), frame));
  for (const char* material : materials) {
    auto instance = Person(material, 1.0f);
    Image last;
    for (int frame = 0; frame < 14; ++frame) last = Frame(*instance, Disc(frame), frame);
    EXPECT_GT(PixelsDiffering(last, expected.back(), 12), 10) << material;
  }
}

TEST_F(Debris, AutoIsTheEffectsOwnLightMaterial) {
  auto autoMaterial = Person("Auto", 1.0f);
  auto light = Person("Light", 1.0f);
  for (int frame = 0; frame < 16; ++frame)
    EXPECT_EQ(MaxDifference(Frame(*autoMaterial, Disc(frame), frame), Frame(*light, Disc(frame), frame)), 0)
        << frame;
}

TEST_F(Debris, PiecesKeepTheirStateWhileOffAndGoOnWhenSwitchedBackOn) {
  // Back on at an amount that spawns almost nothing, what shows is old pieces.
  auto reference = Person("None", 0.0f);
  auto paused = Person("Fragment", 1.0f);
  auto fresh = Person("Fragment", 0.0f);
  int frame = 0;
  for (; frame < 14; ++frame) {
    Frame(*reference, Disc(frame), frame);
    Frame(*paused, Disc(frame), frame);
    Frame(*fresh, Disc(frame), frame);
  }
  paused->SetParameter("Debris", 0.0f);
  for (; frame < 20; ++frame) {
    const Image expected = Frame(*reference, Disc(frame), frame);
    EXPECT_EQ(MaxDifference(Frame(*paused, Disc(frame), frame), expected), 0) << frame;
    Frame(*fresh, Disc(frame), frame);
  }
  paused->SetParameter("Debris", 0.0011f);
  fresh->SetParameter("Debris", 0.0011f);
  const Image expected = Frame(*reference, Disc(frame), frame);
  EXPECT_GT(PixelsDiffering(Frame(*paused, Disc(frame), frame), expected, 12), 10);
  EXPECT_LE(PixelsDiffering(Frame(*fresh, Disc(frame), frame), expected, 12), 2);
}

TEST_F(Debris, FramesStayCleanWithDebrisOnOffToggledEveryFrameAndScaled) {
  // Frame() checks every frame for GL errors and the host's GL state.
  auto toggled = Person("Sparks", 1.0f);
  auto scaled = Person("Solid", 1.0f);
  scaled->SetParameterText("Render_Scale", "50%");
  for (int frame = 0; frame < 12; ++frame) {
    toggled->SetParameterText("Material", frame % 2 == 0 ? "Sparks" : "None");
    Frame(*toggled, Disc(frame), frame);
    Frame(*scaled, Disc(frame), frame);
  }
}

}  // namespace
}  // namespace motione2e
