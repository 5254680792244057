/*
 * Defines the shared cases, input pictures, host clock and text and byte forms both hosts use.
 * RenderCase ties them together: one fresh instance per case, the case's parameter texts applied,
 * then kFrames pictures fed at FrameTime, each result passed to the callback. DescribeTable prints
 * floats as bit patterns, so two hosts' tables compare by plain string equality.
 */
#include "tests/windows/host/CrossHostCases.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace crosshost {
namespace {

// Prints the float's raw bits in hex, so values that print alike in decimal but differ in their
// last bit still differ; 0.5f gives 3f000000.
std::string Bits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  char text[16];
  std::snprintf(text, sizeof text, "%08x", bits);
  return text;
}

// Rounds to nearest, then clamps, so slight overshoot cannot wrap: 256.7 gives 255 and -0.3 gives
// 0.
std::uint8_t Byte(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

// Built once on first call; the tests index it in step with the frames they collect, so the order
// matters.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"defaults-ramp", Picture::Ramp, {}},
      {"defaults-disc", Picture::MovingDisc, {}},
      {"render-scale-half", Picture::MovingDisc, {{"Render_Scale", "50%"}}},
      {"motion-mode-motion", Picture::MovingDisc, {{"Motion_Mode", "Motion"}}},
      {"scope-person", Picture::MovingDisc, {{"Scope", "Person"}}},
  };
  return cases;
}

ffglhost::Image Ramp(int width, int height) {
  ffglhost::Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double u = width > 1 ? double(x) / (width - 1) : 0.0;
      const double v = height > 1 ? double(y) / (height - 1) : 0.0;
      // Alpha is 255 throughout, so these colours are already premultiplied; at the far corner,
      // where u = v = 1, the pixel is 255, 255, 0.
      image.Set(x, y, {Byte(255 * u), Byte(255 * v), Byte(255 * (1.0 - (u + v) / 2)), 255});
    }
  return image;
}

ffglhost::Image MovingDisc(int width, int height, int frame) {
  ffglhost::Image image(width, height);
  // At 256x144 the centre starts at 76.8, 72 with a radius of 43.2.
  const double centreX = width * 0.3 + 2.0 * frame, centreY = height * 0.5, radius = height * 0.3;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double distance = std::hypot(x + 0.5 - centreX, y + 0.5 - centreY);
      const double coverage = std::clamp(radius + 0.5 - distance, 0.0, 1.0);  // one-pixel soft rim
      // Grey follows coverage as alpha does, keeping the pixel premultiplied: a half-covered rim
      // pixel is grey 100 at alpha 128.
      const std::uint8_t alpha = Byte(255 * coverage), grey = Byte(200 * coverage);
      image.Set(x, y, {grey, grey, grey, alpha});
    }
  return image;
}

double FrameTime(int frame) { return 1.0 + frame / 30.0; }

void RenderCase(ffglhost::Host& host, const ffglhost::PluginLibrary& library, const Case& testCase,
                const std::function<void(int frame, const ffglhost::FrameResult&)>& frameDone) {
  ffglhost::PluginInstance instance(library, host, kWidth, kHeight);
  ffglhost::FrameResult instantiation;
  instantiation.result = FF_SUCCESS;
  instantiation.report = instance.InstantiationReport();
  // Frame -1 carries only the instantiation report; the result is set to success by hand.
  frameDone(-1, instantiation);
  for (const auto& [name, value] : testCase.settings) instance.SetParameterText(name, value);
  for (int frame = 0; frame < kFrames; ++frame) {
    ffglhost::FrameSettings settings;
    settings.time = FrameTime(frame);
    settings.bpm = 120.0f;
    // Time times 0.5, wrapped to 0..1: frame 0 at 1 s gives 0.5.
    settings.barPhase = static_cast<float>(std::fmod(settings.time * 0.5, 1.0));
    const ffglhost::Image input =
        testCase.picture == Picture::Ramp ? Ramp(kWidth, kHeight) : MovingDisc(kWidth, kHeight, frame);
    frameDone(frame, instance.Process(input, settings));
  }
  ffglhost::FrameResult deinstantiation;
  deinstantiation.result = FF_SUCCESS;
  deinstantiation.report = instance.Deinstantiate();
  frameDone(kFrames, deinstantiation);
}

std::string DescribeTable(const ffglhost::PluginLibrary& library) {
  const ffglhost::PluginIdentity& id = library.Identity();
  std::ostringstream out;
  out << "plugin " << id.uniqueId << " \"" << id.name << "\" api " << id.apiMajor << "." << id.apiMinor << " type "
      << id.type << " version " << id.versionMajor << "." << id.versionMinor << "\n";
  out << "description \"" << id.description << "\"\nabout \"" << id.about << "\"\n";
  for (const ffglhost::ParameterInfo& p : library.Parameters()) {
    out << p.index << " \"" << p.name << "\" display \"" << p.displayName << "\" group \"" << p.group << "\" type "
        << p.type << " default " << Bits(p.defaultValue) << " range " << Bits(p.min) << " " << Bits(p.max)
        << (p.visible ? " visible" : " hidden");
    // A label without a matching element value prints a dash.
    for (std::size_t e = 0; e < p.labels.size(); ++e)
      out << " [\"" << p.labels[e] << "\" "
          << (e < p.elementValues.size() ? Bits(p.elementValues[e]) : std::string("-")) << "]";
    out << "\n";
  }
  return out.str();
}

std::string RawBytes(const ffglhost::Image& image) {
  return std::string(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size());
}

ffglhost::Image FromRawBytes(const std::string& bytes, int width, int height) {
  // Any byte count other than width times height times 4 gives an empty image, so a truncated file
  // fails the comparison.
  if (width <= 0 || height <= 0 || bytes.size() != std::size_t(width) * std::size_t(height) * 4) return {};
  ffglhost::Image image(width, height);
  std::memcpy(image.pixels.data(), bytes.data(), bytes.size());
  return image;
}

std::string FrameName(const Case& testCase, int frame) { return testCase.id + "-" + std::to_string(frame); }

}  // namespace crosshost
