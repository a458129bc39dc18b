// Held drawing: the steps kept while nothing reads the pixels, drawn in
// order when something does.
#include "console/drawing_queue.h"

#include <algorithm>
#include <cstring>

#include "console/window_state.h"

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
