// Steps of a user's flow in a page of the real program, run as scripts through WebDriver:
// wait for a condition, look for a text, click a button by its text, choose from a menu.
#pragma once

#include "fakes/test_time.hpp"
#include "webview/webdriver_client.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace program_ui {

// Waits in the page until `condition` (a JavaScript expression) holds; its value as text, or
// "timeout: " and the start of what the page showed.
inline std::string wait_until(webview_test::WebDriverSession& session,
                              const std::string& condition) {
  const auto value =
      session.run("const t0 = Date.now(); const poll = () => { let v; try { v = (" + condition +
                  "); } catch (e) { v = undefined; } if (v) done(String(v));"
                  " else if (Date.now() - t0 > " +
                  std::to_string(fakes::scaled(std::chrono::seconds(15)).count()) +
                  ") done('timeout: ' +"
                  " document.body.innerText.slice(0, 600));"
                  " else setTimeout(poll, 50); }; poll();");
  return value.is_string() ? value.get<std::string>() : value.dump();
}

inline std::string page_shows(const std::string& text) {
  return "document.body.innerText.includes(" + nlohmann::json(text).dump() + ") && 'shown'";
}

// Clicks the first button whose text is `label`, once there is one.
inline std::string click_button(webview_test::WebDriverSession& session, const std::string& label) {
  return wait_until(session, "(() => { const b = [...document.querySelectorAll('button')]"
                             ".find(b => b.textContent.trim() === " +
                                 nlohmann::json(label).dump() +
                                 " && !b.disabled); if (b) { b.click(); return 'clicked'; } })()");
}

// Clicks the first button, menu item or check box whose text or accessible name is `label`.
inline std::string click_control(webview_test::WebDriverSession& session,
                                 const std::string& label) {
  const std::string name = nlohmann::json(label).dump();
  return wait_until(session, "(() => { const b = [...document.querySelectorAll("
                             "'button,[role=menuitem],input[type=checkbox]')].find(b => "
                             "(b.textContent.trim() === " +
                                 name + " || b.getAttribute('aria-label') === " + name +
                                 ") && !b.disabled && !b.hasAttribute('data-disabled')); if (b) {"
                                 " b.click(); return 'clicked'; } })()");
}

// Presses the first enabled element matching `selector` whose text is `label` (or begins with
// it, when `prefix`; any text when `label` is empty) as a mouse does: menus open on the press,
// buttons act on the click.
inline std::string press_pointer(webview_test::WebDriverSession& session,
                                 const std::string& selector, const std::string& label = "",
                                 bool prefix = false) {
  const std::string l = nlohmann::json(label).dump();
  const std::string matches =
      prefix ? "e.textContent.trim().startsWith(" + l + ")" : "e.textContent.trim() === " + l;
  return wait_until(session, "(() => { const e = [...document.querySelectorAll(" +
                                 nlohmann::json(selector).dump() + ")].find(e => !e.disabled && (" +
                                 l + " === '' || " + matches +
                                 ")); if (!e) return; const o = {bubbles: true, button: 0,"
                                 " pointerType: 'mouse'};"
                                 " e.dispatchEvent(new PointerEvent('pointerdown', o));"
                                 " e.dispatchEvent(new PointerEvent('pointerup', o)); e.click();"
                                 " return 'pressed'; })()");
}

// Chooses `value` in the menu labelled `label` as a user's pick does, once the menu offers it.
inline std::string choose(webview_test::WebDriverSession& session, const std::string& label,
                          const std::string& value) {
  using nlohmann::json;
  return wait_until(session, "(() => { const s = document.querySelector('select[aria-label=' + " +
                                 json(json(label).dump()).dump() +
                                 " + ']'); if (!s || ![...s.options].some(o => o.value === " +
                                 json(value).dump() +
                                 ")) return; Object.getOwnPropertyDescriptor("
                                 "HTMLSelectElement.prototype, 'value').set.call(s, " +
                                 json(value).dump() +
                                 "); s.dispatchEvent(new Event('change', {bubbles: true}));"
                                 " return 'chosen'; })()");
}

} // namespace program_ui
