#include "webview/host/headless/headless_host.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace webview {

// A window that only keeps its state; sizes are physical pixels at a scale factor of 1.
class HeadlessWindow final : public Window {
public:
  HeadlessWindow(const WindowConfig& config, HeadlessHost& host, HostDelegate& delegate)
      : config_(config), label_(config.label), title_(config.title), visible_(config.visible),
        focused_(config.visible && config.focus),
        maximized_(config.maximized), position_{static_cast<std::int32_t>(config.x.value_or(0)),
                                                static_cast<std::int32_t>(config.y.value_or(0))},
        size_{static_cast<std::uint32_t>(config.width), static_cast<std::uint32_t>(config.height)},
        min_width_(config.min_width.value_or(0)), min_height_(config.min_height.value_or(0)),
        delegate_(delegate) {}

  const std::string& label() const override { return label_; }
  const WindowConfig& config() const override { return config_; }
  WindowResult<void> show() override {
    visible_ = true;
    return {};
  }
  WindowResult<void> hide() override {
    visible_ = false;
    focused_ = false;
    return {};
  }
  WindowResult<void> set_focus() override {
    focused_ = true;
    return {};
  }
  WindowResult<void> maximize() override {
    maximized_ = true;
    return {};
  }
  WindowResult<void> unmaximize() override {
    maximized_ = false;
    return {};
  }
  WindowResult<void> minimize() override {
    minimized_ = true;
    return {};
  }
  WindowResult<void> unminimize() override {
    minimized_ = false;
    return {};
  }
  WindowResult<void> close() override;
  WindowResult<bool> is_visible() const override { return visible_; }
  WindowResult<bool> is_focused() const override { return focused_; }
  WindowResult<bool> is_minimized() const override { return minimized_; }
  WindowResult<bool> is_maximized() const override { return maximized_; }
  WindowResult<std::string> title() const override { return title_; }
  WindowResult<bool> is_fullscreen() const override { return fullscreen_; }
  WindowResult<void> set_fullscreen(bool fullscreen) override {
    fullscreen_ = fullscreen;
    return {};
  }
  WindowResult<bool> is_decorated() const override { return decorated_; }
  WindowResult<void> set_decorations(bool decorated) override {
    decorated_ = decorated;
    return {};
  }
  WindowResult<std::string> theme() const override { return std::string("light"); }
  WindowResult<PhysicalPosition> cursor_position() const override { return PhysicalPosition{}; }
  WindowResult<double> scale_factor() const override { return 1.0; }
  WindowResult<PhysicalSize> inner_size() const override { return size_; }
  WindowResult<PhysicalSize> outer_size() const override { return size_; }
  WindowResult<PhysicalPosition> outer_position() const override { return position_; }
  WindowResult<void> set_outer_position(PhysicalPosition position) override {
    position_ = position;
    WindowEvent e = WindowEvent::moved(position);
    delegate_.on_window_event(label_, e);
    return {};
  }
  WindowResult<void> set_size(LogicalSize size) override {
    size_ = {static_cast<std::uint32_t>(std::max(size.width, min_width_)),
             static_cast<std::uint32_t>(std::max(size.height, min_height_))};
    WindowEvent e = WindowEvent::resized(size_);
    delegate_.on_window_event(label_, e);
    return {};
  }
  WindowResult<std::optional<Monitor>> current_monitor() const override { return kMonitor; }
  WindowResult<std::optional<Monitor>> primary_monitor() const override { return kMonitor; }
  WindowResult<std::vector<Monitor>> available_monitors() const override {
    return std::vector<Monitor>{kMonitor};
  }

  std::function<void()> on_destroyed;

private:
  static inline const Monitor kMonitor{std::string("headless-0"), {0, 0}, {1920, 1080}, 1.0};
  WindowConfig config_;
  std::string label_;
  std::string title_;
  bool visible_;
  bool focused_;
  bool maximized_;
  bool minimized_ = false;
  bool fullscreen_ = config_.fullscreen;
  bool decorated_ = config_.decorations;
  PhysicalPosition position_;
  PhysicalSize size_;
  double min_width_;
  double min_height_;
  HostDelegate& delegate_;
};

WindowResult<void> HeadlessWindow::close() {
  WindowEvent requested(WindowEvent::Kind::CloseRequested);
  delegate_.on_window_event(label_, requested);
  if (requested.close_prevented())
    return {};
  WindowEvent destroyed(WindowEvent::Kind::Destroyed);
  delegate_.on_window_event(label_, destroyed);
  if (on_destroyed)
    on_destroyed();
  return {};
}

struct HeadlessHost::Page {
  std::map<std::uint64_t, std::promise<PageReply>> pending;
  std::vector<PageEvent> events;
  std::size_t stray = 0;
};

HeadlessHost::HeadlessHost() = default;
HeadlessHost::~HeadlessHost() = default;

std::expected<void, HostError>
HeadlessHost::create_windows(const std::vector<WindowConfig>& windows, const RgbaImage&,
                             HostDelegate& delegate) {
  delegate_ = &delegate;
  for (const auto& config : windows) {
    if (!config.create)
      continue;
    if (windows_.contains(config.label)) {
      return std::unexpected(DuplicateWindowLabel{config.label});
    }
    auto window = std::make_unique<HeadlessWindow>(config, *this, delegate);
    window->on_destroyed = [this, label = config.label] {
      // Destroy after the current task: the window may still be on the stack.
      run_on_main([this, label] {
        windows_.erase(label);
        std::erase(order_, label);
        {
          std::lock_guard lock(mutex_);
          pages_.erase(label);
        }
        if (windows_.empty())
          exit(0);
      });
    };
    windows_.emplace(config.label, std::move(window));
    order_.push_back(config.label);
    std::lock_guard lock(mutex_);
    pages_.emplace(config.label, std::make_unique<Page>());
  }
  // Headless pages are there at once.
  run_on_main([this] { delegate_->on_first_page_shown(); });
  return {};
}

Window* HeadlessHost::window(std::string_view label) {
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::vector<std::string> HeadlessHost::window_labels() const {
  return order_;
}

HeadlessHost::Page* HeadlessHost::page(std::string_view label) const {
  const auto it = pages_.find(label);
  return it == pages_.end() ? nullptr : it->second.get();
}

void HeadlessHost::post_to_page(std::string_view webview_label, std::string message) {
  std::lock_guard lock(mutex_);
  Page* p = page(webview_label);
  if (p == nullptr || message.empty())
    return;
  if (message[0] == 'R') {
    // "R{id}:{ok}:{json}"
    const auto colon = message.find(':');
    std::uint64_t id = 0;
    std::from_chars(message.data() + 1, message.data() + colon, id);
    PageReply reply{message.compare(colon + 1, 2, "1:") == 0, message.substr(colon + 3)};
    const auto it = p->pending.find(id);
    if (it == p->pending.end()) {
      ++p->stray;
      return;
    }
    if (!nlohmann::json::accept(reply.value_json)) {
      reply = PageReply{false, "\"invalid reply\""};
    }
    it->second.set_value(std::move(reply));
    p->pending.erase(it);
  } else if (message[0] == 'E') {
    const auto envelope = nlohmann::ordered_json::parse(message.substr(1), nullptr, false);
    if (envelope.is_discarded())
      return;
    for (const auto& pair : envelope["listeners"]) {
      p->events.push_back({envelope["event"].get<std::string>(), pair[0].get<std::uint64_t>(),
                           pair[1].get<std::uint64_t>(), envelope["payload"].dump()});
    }
    changed_.notify_all();
  }
}

void HeadlessHost::run_on_main(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (loop_ended_)
      return; // `task` goes after the lock is released
    tasks_.push_back(std::move(task));
  }
  changed_.notify_all();
}

int HeadlessHost::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return exit_code_.has_value() || !tasks_.empty(); });
      if (exit_code_) {
        loop_ended_ = true;
        const int code = *exit_code_;
        // Dropped outside the lock: a task's destruction wakes whoever waits on its answer.
        auto dropped = std::move(tasks_);
        tasks_.clear();
        lock.unlock();
        dropped.clear();
        return code;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void HeadlessHost::exit(int code) {
  {
    std::lock_guard lock(mutex_);
    if (!exit_code_)
      exit_code_ = code;
  }
  changed_.notify_all();
}

std::future<PageReply> HeadlessHost::invoke(std::string_view label, std::string command,
                                            std::string args_json, std::string page_url) {
  std::future<PageReply> future;
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    Page* p = page(label);
    if (p == nullptr) {
      std::promise<PageReply> none;
      none.set_value({false, "\"no such page\""});
      return none.get_future();
    }
    id = next_id_++;
    future = p->pending[id].get_future();
  }
  const bool local = is_app_url(page_url);
  Caller caller{std::string(label), std::string(label), local, std::move(page_url)};
  run_on_main([this, caller = std::move(caller),
               request = InvokeRequest{id, std::move(command), std::move(args_json)}]() mutable {
    delegate_->on_invoke(caller, std::move(request));
  });
  return future;
}

std::size_t HeadlessHost::stray_replies(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const Page* p = page(label);
  return p == nullptr ? 0 : p->stray;
}

std::vector<PageEvent> HeadlessHost::events(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const Page* p = page(label);
  return p == nullptr ? std::vector<PageEvent>{} : p->events;
}

bool HeadlessHost::wait_for_events(std::string_view label, std::size_t count,
                                   std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    const Page* p = page(label);
    return p != nullptr && p->events.size() >= count;
  });
}

void HeadlessHost::reload(std::string_view label) {
  run_on_main([this, label = std::string(label)] {
    {
      std::lock_guard lock(mutex_);
      if (Page* p = page(label))
        p->events.clear();
    }
    delegate_->on_page_load(label);
  });
}

void HeadlessHost::request_close(std::string_view label) {
  run_on_main([this, label = std::string(label)] {
    if (Window* w = window(label))
      (void)w->close();
  });
}

void HeadlessHost::raise(std::string_view label, WindowEvent event) {
  run_on_main([this, label = std::string(label), event]() mutable {
    if (delegate_ != nullptr)
      delegate_->on_window_event(label, event);
  });
}

} // namespace webview
