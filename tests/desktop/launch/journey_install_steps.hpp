// A step of the new user's journey: with the project's Houdini running, the "Install Houdini"
// dialog (Settings → Houdini) offers no install of that build, and says why, before anything is
// downloaded, while a build that is not here is still offered.
#pragma once

#include "page_steps.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace program_ui {

// The row of the "Install Houdini" dialog for `build` once its text includes `text`.
inline std::string install_row_reads(webview_test::WebDriverSession& session,
                                     const std::string& build, const std::string& text) {
  return wait_until(session, "(() => { const row = [...document.querySelectorAll("
                             "'[aria-label=\"Houdini builds\"] [role=listitem]')].find((r) =>"
                             " r.innerText.includes(" +
                                 nlohmann::json("Houdini " + build).dump() +
                                 ")); return row && row.innerText.includes(" +
                                 nlohmann::json(text).dump() + ") && 'reads'; })()");
}

inline void the_running_build_is_not_offered_for_install(webview_test::WebDriverSession& session) {
  ASSERT_EQ(press_pointer(session, "button[aria-label='User menu']"), "pressed");
  ASSERT_EQ(press_pointer(session, "[role=menuitem]", "Settings"), "pressed");
  ASSERT_EQ(press_pointer(session, "[role=tab]", "Houdini"), "pressed");
  ASSERT_EQ(click_button(session, "Install New Version"), "clicked");
  EXPECT_EQ(install_row_reads(session, "20.5.410", "In use by a running Houdini"), "reads");
  EXPECT_EQ(install_row_reads(session, "20.5.300", "Install"), "reads");
  EXPECT_EQ(session.run("done([...document.querySelectorAll('[aria-label=\"Houdini builds\"]"
                        " [role=listitem]')].find((r) => r.innerText.includes('20.5.410'))"
                        ".querySelector('button'))"),
            nullptr)
      << "nothing to press for the build in use";
  ASSERT_EQ(press_pointer(session, "[aria-label='Install Houdini'] button", "Close"), "pressed");
  ASSERT_EQ(wait_until(session, "!document.querySelector('[aria-label=\"Install Houdini\"]')"
                                " && 'closed'"),
            "closed");
  ASSERT_EQ(press_pointer(session, "[role=dialog] button", "Close"), "pressed");
  ASSERT_EQ(wait_until(session, "!document.querySelector('[role=dialog]') && 'closed'"), "closed");
}

} // namespace program_ui
