// Held drawing: the steps kept while nothing reads the pixels, drawn in
// order when something does.
#include "console/drawing_queue.h"

#include <algorithm>
#include <cstring>

#include "console/runtime.h"

namespace console {

namespace {

// An image step's pixels copied into the held images (once for the same
// pixels at the same address), so that the game may change its array.
ImageStep withHeldPixels(HeldDrawing& held, ImageStep step) {
  const auto bytes = static_cast<std::size_t>(step.width * 4 * step.rows);
  auto source = std::find_if(held.sources.begin(), held.sources.end(),
                             [&](const HeldDrawing::ImageSource& s) { return s.at == step.pixels; });
  if (source != held.sources.end()) {
    const std::vector<std::uint8_t>& copy = held.images[source->copy];
    if (copy.size() == bytes && std::memcmp(copy.data(), step.pixels, bytes) == 0) {
      step.pixels = copy.data();
      return step;
    }
  }
  held.images.emplace_back(step.pixels, step.pixels + bytes);
  if (source != held.sources.end()) {
    source->copy = held.images.size() - 1;
  } else {
    held.sources.push_back({step.pixels, held.images.size() - 1});
  }
  step.pixels = held.images.back().data();
  return step;
}

void drawNow(MainWindow& w, const DrawingStep& step) {
  std::visit([&w](const auto& s) { draw(w, s); }, step);
}

}  // namespace

void drawOrHold(MainWindow& w, const DrawingStep& step, std::optional<bool> touches) {
  HeldDrawing& held = w.held;
  if (!held.holding) {
    drawNow(w, step);
    return;
  }
  if (!touches) {
    drawHeldSteps(w);
    drawNow(w, step);
    return;
  }
  if (held.steps.size() >= kMostHeldSteps) drawHeldSteps(w);
  if (const auto* image = std::get_if<ImageStep>(&step)) {
    held.steps.emplace_back(withHeldPixels(held, *image));
  } else {
    held.steps.push_back(step);
  }
  if (*touches) w.dirty = true;
}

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
