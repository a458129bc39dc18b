// Held drawing: the steps kept while nothing reads the pixels, drawn in
// order when something does.
#include "console/drawing_queue.h"

#include <algorithm>
#include <cstring>

#include "console/window_state.h"

namespace console {

namespace {

// A quick digest of an image's bytes, from one word in four: copies with
// other digests are not compared byte by byte.
std::uint64_t digestOf(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t digest = size;
  for (std::size_t i = 0; i + 8 <= size; i += 32) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    digest = (digest ^ word) * 0x9E3779B97F4A7C15u;
  }
  return digest;
}

bool holds(const HeldDrawing::Image& image, const std::uint8_t* bytes, std::size_t size) {
  return image.pixels.size() == size && std::memcmp(image.pixels.data(), bytes, size) == 0;
}

// An image step's pixels copied into the held images, so that the game may
// change its array: one copy of the same pixels, wherever they were put
// from (a game puts a few sprites again and again, often through one array).
ImageStep withHeldPixels(HeldDrawing& held, ImageStep step) {
  const auto size = static_cast<std::size_t>(std::int64_t{step.width} * 4 * step.rows);
  auto source = std::find_if(held.sources.begin(), held.sources.end(),
                             [&](const HeldDrawing::ImageSource& s) { return s.at == step.pixels; });
  if (source != held.sources.end() && holds(held.images[source->copy], step.pixels, size)) {
    step.pixels = held.images[source->copy].pixels.data();
    return step;
  }
  const std::uint64_t digest = digestOf(step.pixels, size);
  auto copy = std::find_if(held.images.begin(), held.images.end(), [&](const HeldDrawing::Image& image) {
    return image.digest == digest && holds(image, step.pixels, size);
  });
  if (copy == held.images.end()) {
    held.images.push_back({digest, std::vector<std::uint8_t>(step.pixels, step.pixels + size)});
    copy = held.images.end() - 1;
  }
  const auto index = static_cast<std::size_t>(copy - held.images.begin());
  if (source != held.sources.end()) {
    source->copy = index;
  } else {
    held.sources.push_back({step.pixels, index});
  }
  step.pixels = copy->pixels.data();
  return step;
}

void drawNow(MainWindow& w, const DrawingStep& step) {
  std::visit([&w](const auto& s) { draw(w, s); }, step);
}

// What a held step keeps: the step itself, or for an image one that draws
// from the held copy of its pixels.
template <class Step>
Step heldCopy(HeldDrawing&, const Step& step) {
  return step;
}

ImageStep heldCopy(HeldDrawing& held, const ImageStep& step) { return withHeldPixels(held, step); }

}  // namespace

template <class Step>
void drawOrHold(MainWindow& w, const Step& step, std::optional<bool> touches) {
  HeldDrawing& held = w.held;
  if (!held.holding) {
    draw(w, step);
    return;
  }
  if (!touches) {
    drawHeldSteps(w);
    draw(w, step);
    return;
  }
  if (held.steps.size() >= kMostHeldSteps) drawHeldSteps(w);
  held.steps.emplace_back(std::in_place_type<Step>, heldCopy(held, step));
  if (*touches) w.dirty = true;
}

template void drawOrHold(MainWindow&, const FillLayerStep&, std::optional<bool>);
template void drawOrHold(MainWindow&, const RestoreCellsStep&, std::optional<bool>);
template void drawOrHold(MainWindow&, const GlyphStep&, std::optional<bool>);
template void drawOrHold(MainWindow&, const ScrollStep&, std::optional<bool>);
template void drawOrHold(MainWindow&, const PointStep&, std::optional<bool>);
template void drawOrHold(MainWindow&, const LineStep&, std::optional<bool>);
template void drawOrHold(MainWindow&, const OutlineStep&, std::optional<bool>);
template void drawOrHold(MainWindow&, const BlockStep&, std::optional<bool>);
template void drawOrHold(MainWindow&, const ImageStep&, std::optional<bool>);

void drawHeldSteps(MainWindow& w) {
  HeldDrawing& held = w.held;
  if (held.steps.empty()) return;
  const bool dirty = w.dirty;
  for (const DrawingStep& step : held.steps) drawNow(w, step);
  w.dirty = dirty;
  dropHeldSteps(w);
}

void dropHeldSteps(MainWindow& w) {
  HeldDrawing& held = w.held;
  held.steps.clear();
  held.images.clear();
  held.sources.clear();
}

}  // namespace console
