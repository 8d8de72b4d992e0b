// Steps of a user's flow through the program's pages under WebDriver's own input, as a user's
// pointer and keys; the steps run as page scripts are in page_steps.hpp.
#pragma once

#include "fakes/test_time.hpp"
#include "page_steps.hpp"
#include "program_ui_fixture.hpp"

#include <string>

namespace program_ui {

// The WebDriver element that `xpath` finds once there is one; "" when none came in time.
inline std::string find_element(webview_test::WebDriverSession& session, const std::string& xpath) {
  const Json query{{"using", "xpath"}, {"value", xpath}};
  const auto until = std::chrono::steady_clock::now() + fakes::scaled(15s);
  while (std::chrono::steady_clock::now() < until) {
    const auto reply = session.call("POST", "/element", &query);
    if (reply.status == 200 && reply.body["value"].is_object())
      for (const auto& [key, value] : reply.body["value"].items())
        return value.get<std::string>();
    std::this_thread::sleep_for(50ms);
  }
  return {};
}

// Waits until the element `xpath` finds has the same place and size on two frames in a row:
// a pointer aimed at a control still sliding or growing in (a dialog opening) lands on whatever
// is under the spot it was aimed at.
inline void wait_until_still(webview_test::WebDriverSession& session, const std::string& xpath) {
  session.run("const t0 = Date.now(); let last = ''; const look = () => { const e ="
              " document.evaluate(" +
              nlohmann::json(xpath).dump() +
              ", document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;"
              " const r = e && e.getBoundingClientRect(); const now = r ? [r.x, r.y, r.width,"
              " r.height].join() : ''; if ((r && now === last) || Date.now() - t0 > " +
              std::to_string(fakes::scaled(std::chrono::seconds(5)).count()) +
              ") done(true); else { last = now; requestAnimationFrame(look); } };"
              " requestAnimationFrame(look);");
}

// Clicks the element `xpath` finds, with the pointer, once it holds still.
inline bool click(webview_test::WebDriverSession& session, const std::string& xpath) {
  const std::string element = find_element(session, xpath);
  if (element.empty())
    return false;
  wait_until_still(session, xpath);
  const Json none = Json::object();
  return session.call("POST", "/element/" + element + "/click", &none).status == 200;
}

// Types `text` into the element `xpath` finds, with the keyboard.
inline bool type_into(webview_test::WebDriverSession& session, const std::string& xpath,
                      const std::string& text) {
  const std::string element = find_element(session, xpath);
  if (element.empty())
    return false;
  const Json keys{{"text", text}};
  return session.call("POST", "/element/" + element + "/value", &keys).status == 200;
}

// An XPath literal of `text` (no quote characters of both kinds in one text).
inline std::string xpath_literal(const std::string& text) {
  return text.find('\'') == std::string::npos ? "'" + text + "'" : "\"" + text + "\"";
}

inline std::string button_named(const std::string& label) {
  const std::string l = xpath_literal(label);
  return "//button[normalize-space()=" + l + " or @aria-label=" + l + "]";
}

} // namespace program_ui
