#include "webview/tray/tray_icon.hpp"

#include "base/log/log.hpp"

namespace webview {
namespace {

constexpr std::string_view kLogTarget = "webview::tray";

// Said once per application: every later icon would only repeat it.
void warn_no_tray_host(std::atomic<bool>& said) {
  if (!said.exchange(true))
    base::log::warn(kLogTarget, "no tray host is running: tray icons are kept but not shown");
}

} // namespace

TrayIcon::TrayIcon(TrayIconState state, NativeMenus* menus, PostToMain post, MenuRegistry& registry,
                   std::shared_ptr<std::atomic<bool>> warned)
    : id_(state.id), menus_(menus), post_(std::move(post)), registry_(registry),
      warned_(std::move(warned)), state_(std::move(state)) {}

TrayIcon::~TrayIcon() = default;

TrayIconState TrayIcon::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

template <typename F> void TrayIcon::change(F edit) {
  TrayIconState snapshot;
  {
    std::lock_guard lock(mutex_);
    edit(state_);
    snapshot = state_;
  }
  post_([weak = weak_from_this(), snapshot = std::move(snapshot)] {
    if (auto self = weak.lock())
      self->show(snapshot);
  });
}

void TrayIcon::show(const TrayIconState& state) {
  if (!view_tried_) {
    view_tried_ = true;
    if (menus_ != nullptr) {
      view_ = menus_->create_tray([weak = weak_from_this()](const std::string& item) {
        if (auto self = weak.lock())
          self->activate(item);
      });
    }
    if (!view_)
      warn_no_tray_host(*warned_);
  }
  if (view_)
    view_->update(state);
}

void TrayIcon::set_icon(std::shared_ptr<const Image> icon) {
  change([&](TrayIconState& s) { s.icon = std::move(icon); });
}
void TrayIcon::set_tooltip(std::string tooltip) {
  change([&](TrayIconState& s) { s.tooltip = std::move(tooltip); });
}
void TrayIcon::set_title(std::string title) {
  change([&](TrayIconState& s) { s.title = std::move(title); });
}
void TrayIcon::set_menu(std::vector<MenuEntry> menu) {
  change([&](TrayIconState& s) { s.menu = std::move(menu); });
}
void TrayIcon::set_visible(bool visible) {
  change([&](TrayIconState& s) { s.visible = visible; });
}
void TrayIcon::set_temp_dir(std::filesystem::path dir) {
  change([&](TrayIconState& s) { s.temp_dir = std::move(dir); });
}
void TrayIcon::set_show_menu_on_left_click(bool on_left) {
  change([&](TrayIconState& s) { s.menu_on_left_click = on_left; });
}

void TrayIcon::on_menu_event(MenuActivated handler) {
  std::lock_guard lock(mutex_);
  handlers_.push_back(std::move(handler));
}

void TrayIcon::activate(const std::string& item_id) {
  std::vector<MenuActivated> handlers;
  {
    std::lock_guard lock(mutex_);
    handlers = handlers_;
  }
  for (const auto& handler : handlers)
    handler(item_id);
  registry_.dispatch(item_id);
}

void TrayIcon::hide_native() {
  view_.reset();
}

void TrayIcon::forget_handlers() {
  std::vector<MenuActivated> handlers;
  std::lock_guard lock(mutex_);
  handlers.swap(handlers_);
}

TrayIcons::TrayIcons(NativeMenus* menus, PostToMain post, MenuRegistry& registry,
                     std::string app_id)
    : menus_(menus), post_(std::move(post)), registry_(registry), app_id_(std::move(app_id)) {}

std::expected<std::shared_ptr<TrayIcon>, TrayIdTaken> TrayIcons::create(TrayIconState state) {
  std::shared_ptr<TrayIcon> icon;
  {
    std::lock_guard lock(mutex_);
    if (state.id.empty())
      state.id = app_id_ + "-tray-" + std::to_string(next_++);
    if (icons_.contains(state.id))
      return std::unexpected(TrayIdTaken{state.id});
    icon = std::make_shared<TrayIcon>(std::move(state), menus_, post_, registry_, warned_);
    icons_.emplace(icon->id(), icon);
  }
  // Shows the icon as it was made.
  icon->set_visible(icon->state().visible);
  return icon;
}

std::shared_ptr<TrayIcon> TrayIcons::get(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const auto it = icons_.find(id);
  return it == icons_.end() ? nullptr : it->second;
}

bool TrayIcons::remove(std::string_view id) {
  std::shared_ptr<TrayIcon> icon;
  {
    std::lock_guard lock(mutex_);
    const auto it = icons_.find(id);
    if (it == icons_.end())
      return false;
    icon = std::move(it->second);
    icons_.erase(it);
  }
  post_([icon] { icon->hide_native(); });
  return true;
}

void TrayIcons::remove_all() {
  std::map<std::string, std::shared_ptr<TrayIcon>, std::less<>> all;
  {
    std::lock_guard lock(mutex_);
    all.swap(icons_);
  }
  for (auto& [id, icon] : all) {
    icon->hide_native();
    icon->forget_handlers();
  }
}

} // namespace webview
