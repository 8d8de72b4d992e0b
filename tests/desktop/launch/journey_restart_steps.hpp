// The journey's restart under a live session: the program ends while the Houdini it launched
// runs on, and the next start follows that Houdini again once its bridge checks in anew, with
// a row that reads "Running" and a Python console that works.
#pragma once

#include "page_steps.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace journey_restart {

using Session = webview_test::WebDriverSession;

// The one session row once it shows `state` for `project`; what the page showed otherwise.
inline std::string the_row_reads(Session& session, const std::string& project,
                                 const std::string& state) {
  return program_ui::wait_until(
      session, "(() => { const rows = document.querySelectorAll('li[data-session-id]');"
               " return rows.length === 1 && rows[0].innerText.includes(" +
                   nlohmann::json(project).dump() + ") && rows[0].innerText.includes(" +
                   nlohmann::json(state).dump() + ") && 'reads'; })()");
}

inline std::string run_python(Session& session, const std::string& code,
                              const std::string& expected) {
  const std::string typed = program_ui::wait_until(
      session, "(() => { const i = document.querySelector(\"textarea[aria-label='Python code']\");"
               " if (!i) return; Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype,"
               " 'value').set.call(i, " +
                   nlohmann::json(code).dump() +
                   "); i.dispatchEvent(new Event('input', {bubbles: true})); return 'typed'; })()");
  if (typed != "typed")
    return "not typed: " + typed;
  if (program_ui::click_button(session, "Run") != "clicked")
    return "not run";
  return program_ui::wait_until(session, "(() => { const out = document.querySelector("
                                         "'pre[aria-label=\"Python output\"]');"
                                         " return out && out.textContent === " +
                                             nlohmann::json(expected).dump() +
                                             " && out.textContent; })()");
}

// With the Houdini of `project` running and its session shown: the program ends as a
// termination request ends it, `reopen` starts it again, and the session is followed anew.
inline void restart_under_a_live_session(std::unique_ptr<Session>& session,
                                         const std::function<std::unique_ptr<Session>()>& reopen,
                                         const std::string& project) {
  // When the Houdini started, as the row's age tells it on hover: the same after the restart,
  // not the time it checked in anew.
  const std::string started_at = "(() => { const up = document.querySelector("
                                 "'li[data-session-id] [data-testid=session-up]');"
                                 " return up && up.title; })()";
  const std::string started = program_ui::wait_until(*session, started_at);
  ASSERT_TRUE(started.starts_with("Started ")) << started;
  session.reset();
  session = reopen();
  ASSERT_TRUE(session);
  ASSERT_EQ(program_ui::press_pointer(*session, "[role=tab]", "Sessions"), "pressed");
  EXPECT_EQ(the_row_reads(*session, project, "Running"), "reads")
      << "the Houdini that ran on checks in with the new run";
  EXPECT_EQ(program_ui::wait_until(*session, started_at), started)
      << "its age counts from its own start";
  ASSERT_EQ(program_ui::press_pointer(*session, "button[aria-label='Python console']"), "pressed");
  EXPECT_EQ(run_python(*session, "print(6*7)", "42"), "42");
}

} // namespace journey_restart
