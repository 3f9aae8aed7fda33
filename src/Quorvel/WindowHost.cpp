/*
 * Carries window and view-tree changes to painted pixels, and window input to the owner's hooks. A
 * redraw of the tree paints at once, while the window's own display requests are gathered into one
 * posted task. Both end in repaint(), which draws straight into the window's buffer and presents
 * it.
 */
#include "Quorvel/WindowHost.hpp"

#include <cairo.h>

#include <variant>

namespace app {

WindowHost::WindowHost(WindowContext& context, const platform::WindowOptions& options, ui::View root)
    : context_(context), window_(context.system.createWindow(options)), title_(options.title) {
  host_ = std::make_unique<ui::Host>(&context.loop, context.text, std::move(root), window_->frame().size);
  subscriptions_.push_back(host_->redrawn().connect([this] { repaint(); }));
  subscriptions_.push_back(window_->needsDisplay.connect([this] { scheduleRepaint(); }));
  subscriptions_.push_back(window_->input.connect([this](const platform::InputEvent& event) { handle(event); }));
  scheduleRepaint();
}

WindowHost::~WindowHost() {
  // Disconnected first, so no signal sent while the host or window is torn down can reach this
  // half-destroyed object.
  subscriptions_.clear();
  host_.reset();
  window_.reset();
}

void WindowHost::setTitle(const std::string& title) {
  title_ = title;
  window_->setTitle(title);
}

void WindowHost::setFrame(const base::Rect& frame) {
  window_->setFrame(frame);
  host_->setSize(frame.size);
}

void WindowHost::close() {
  context_.windowWillClose.emit(*this);
  window_->orderOut();
}

void WindowHost::scheduleRepaint() {
  repaintWanted_ = true;
  if (repaintPosted_) return;
  repaintPosted_ = true;
  std::weak_ptr<bool> alive = alive_;
  context_.loop.post([this, alive] {
    // The task can outlive this object, so the token is tested before any member is touched.
    if (alive.expired()) return;
    repaintPosted_ = false;
    // A direct repaint since the post has already cleared the flag, which spares a second paint.
    if (repaintWanted_) repaint();
  });
}

void WindowHost::repaint() {
  repaintWanted_ = false;
  platform::ImageBuffer& buffer = window_->surface();
  if (buffer.empty()) return;
  // Layout follows the buffer's real pixel size, whatever size was asked for.
  host_->setSize(base::Size{static_cast<double>(buffer.width()), static_cast<double>(buffer.height())});
  cairo_surface_t* surface = cairo_image_surface_create_for_data(buffer.data(), CAIRO_FORMAT_ARGB32,
                                                                 buffer.width(), buffer.height(), buffer.stride());
  cairo_t* cr = cairo_create(surface);
  // The buffer may still hold earlier pixels, which would show through translucent parts of the
  // new frame.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  host_->paint(cr);
  cairo_destroy(cr);
  // Cairo must finish its writes to the shared buffer before it is presented.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  window_->present();
  ++repaints_;
}

bool WindowHost::editingText() const {
  // The view tree's text fields arrive with the UI layer's input; until
  // then no field is ever being edited.
  return false;
}

void WindowHost::handle(const platform::InputEvent& event) {
  if (const auto* key = std::get_if<platform::KeyEvent>(&event)) {
    if (onKey && onKey(*key)) return;
  } else if (const auto* pointer = std::get_if<platform::PointerEvent>(&event)) {
    if (onPointer) onPointer(*pointer);
  }
  // The view tree takes pointer, scroll and key events once the UI layer
  // handles input.
}

}  // namespace app
