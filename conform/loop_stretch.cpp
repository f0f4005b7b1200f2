// SPDX-License-Identifier: GPL-3.0-or-later
#include "conform/loop_stretch.h"

#include <rubberband/RubberBandStretcher.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "conform/conform_constants.h"

namespace conform {
namespace {

// The loop with `context` frames of its tail before it and of its head after it (the
// loop's length at most).
Channels WithContext(const Channels& loop, std::size_t context) {
  Channels around;
  for (const std::vector<float>& channel : loop) {
    std::vector<float> samples;
    samples.reserve(channel.size() + 2 * context);
    samples.insert(samples.end(), channel.end() - static_cast<std::ptrdiff_t>(context),
                   channel.end());
    samples.insert(samples.end(), channel.begin(), channel.end());
    samples.insert(samples.end(), channel.begin(),
                   channel.begin() + static_cast<std::ptrdiff_t>(context));
    around.push_back(std::move(samples));
  }
  return around;
}

std::size_t ContextFor(std::size_t frames, int rate) {
  return std::min(frames, static_cast<std::size_t>(kLoopContextSeconds * rate));
}

}  // namespace

Channels StretchLoop(const Channels& loop, std::int64_t frames, int rate) {
  using RubberBand::RubberBandStretcher;
  const std::size_t length = loop.front().size();
  const std::size_t context = ContextFor(length, rate);
  const Channels input = WithContext(loop, context);
  const std::size_t inputFrames = input.front().size();
  const auto out = static_cast<std::size_t>(frames);
  const double ratio = static_cast<double>(frames) / static_cast<double>(length);
  const auto before = static_cast<std::size_t>(std::llround(static_cast<double>(context) * ratio));
  const std::size_t total = before + out + before;
  // R3 places a drum's hits within a millisecond or two where R2's crisp transients moved
  // them by up to 7 ms (ours, on generated drum loops); channels together keep a stereo
  // image where it is.
  RubberBandStretcher stretcher(
      static_cast<std::size_t>(rate), loop.size(),
      RubberBandStretcher::OptionProcessOffline | RubberBandStretcher::OptionEngineFiner |
          RubberBandStretcher::OptionThreadingNever | RubberBandStretcher::OptionChannelsTogether,
      static_cast<double>(total) / static_cast<double>(inputFrames), 1.0);
  stretcher.setExpectedInputDuration(inputFrames);
  stretcher.setMaxProcessSize(kBlockFrames);
  // The loop's first and last frames go exactly where the copy's are.
  stretcher.setKeyFrameMap({{context, before}, {context + length, before + out}});
  std::vector<const float*> in(loop.size());
  Channels streamed(loop.size());
  const auto feed = [&](bool study) {
    for (std::size_t at = 0; at < inputFrames; at += kBlockFrames) {
      const std::size_t count = std::min<std::size_t>(kBlockFrames, inputFrames - at);
      for (std::size_t c = 0; c < loop.size(); ++c) {
        in[c] = input[c].data() + at;
      }
      const bool last = at + count == inputFrames;
      study ? stretcher.study(in.data(), count, last) : stretcher.process(in.data(), count, last);
      if (!study) {
        // Taken as it comes, so that the stretcher's buffers stay small.
        while (stretcher.available() > 0) {
          const auto available = static_cast<std::size_t>(stretcher.available());
          std::vector<std::vector<float>> block(loop.size(), std::vector<float>(available));
          std::vector<float*> pointers;
          for (auto& channel : block) {
            pointers.push_back(channel.data());
          }
          const std::size_t got = stretcher.retrieve(pointers.data(), available);
          for (std::size_t c = 0; c < loop.size(); ++c) {
            block[c].resize(got);
            streamed[c].insert(streamed[c].end(), block[c].begin(), block[c].end());
          }
        }
      }
    }
  };
  feed(true);
  feed(false);
  Channels copy(loop.size(), std::vector<float>(out, 0.0f));
  const auto fade = static_cast<std::size_t>(kWrapCrossfadeSeconds * rate);
  for (std::size_t c = 0; c < loop.size(); ++c) {
    const std::vector<float>& stream = streamed[c];
    const auto at = [&](std::size_t i) { return i < stream.size() ? stream[i] : 0.0f; };
    for (std::size_t i = 0; i < out; ++i) {
      copy[c][i] = at(before + i);
    }
    // The head made again after the tail, fading into the head: what follows the copy's
    // last frame is the stream's own next frame.
    for (std::size_t i = 0; i < fade && i < out; ++i) {
      const double rise = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) /
                                               static_cast<double>(fade));
      copy[c][i] = static_cast<float>(rise * static_cast<double>(copy[c][i]) +
                                      (1 - rise) * static_cast<double>(at(before + out + i)));
    }
  }
  return copy;
}

Channels TapeLoop(const Channels& loop, std::int64_t frames, int rate) {
  const std::size_t length = loop.front().size();
  const std::size_t channels = loop.size();
  const std::size_t context = ContextFor(length, rate);
  const Channels input = WithContext(loop, context);
  const std::size_t inputFrames = input.front().size();
  const double ratio = static_cast<double>(frames) / static_cast<double>(length);
  const auto capacity =
      static_cast<std::size_t>(std::ceil(static_cast<double>(inputFrames) * ratio)) + 64;
  Channels converted(channels, std::vector<float>(capacity, 0.0f));
  std::vector<const float*> in;
  std::vector<float*> out;
  for (std::size_t c = 0; c < channels; ++c) {
    in.push_back(input[c].data());
    out.push_back(converted[c].data());
  }
  // The rates as lengths: the speed is exactly the one that makes `frames` of the loop.
  const soxr_io_spec_t planar = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
  const soxr_quality_spec_t quality = soxr_quality_spec(kTapeQuality, 0);
  const soxr_runtime_spec_t oneThread = soxr_runtime_spec(1);
  std::size_t got = 0;
  const soxr_error_t error = soxr_oneshot(
      static_cast<double>(length), static_cast<double>(frames), static_cast<unsigned>(channels),
      in.data(), inputFrames, nullptr, out.data(), capacity, &got, &planar, &quality, &oneThread);
  if (error != nullptr) {
    got = 0;
  }
  const auto before = static_cast<std::size_t>(std::llround(static_cast<double>(context) * ratio));
  const auto made = static_cast<std::size_t>(frames);
  Channels copy(channels, std::vector<float>(made, 0.0f));
  for (std::size_t c = 0; c < channels; ++c) {
    for (std::size_t i = 0; i < made && before + i < got; ++i) {
      copy[c][i] = converted[c][before + i];
    }
  }
  return copy;
}

}  // namespace conform
