// Steps of a user's flow in a page of the real program, run as scripts through WebDriver:
// wait for a condition, look for a text, click a button by its text.
#pragma once

#include "webview/webdriver_client.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace program_ui {

// Waits in the page until `condition` (a JavaScript expression) holds; its value as text, or
// "timeout".
inline std::string wait_until(webview_test::WebDriverSession& session,
                              const std::string& condition) {
  const auto value =
      session.run("const t0 = Date.now(); const poll = () => { let v; try { v = (" + condition +
                  "); } catch (e) { v = undefined; } if (v) done(String(v));"
                  " else if (Date.now() - t0 > 15000) done('timeout');"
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

} // namespace program_ui
