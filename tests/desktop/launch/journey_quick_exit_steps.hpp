// A step of the new user's journey: a Houdini that exits at once, as a broken install does.
// Its end reaches the page close behind the launch's answer, which no longer waits for anything
// after the start, and the status bar ends on the crash notice, never on "Houdini launched".
#pragma once

#include "page_steps.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace program_ui {

// Launches the first project card with its install's `houdini` replaced by a script that exits
// with 3, waits until the page has told the crash and the launch has answered, then puts the
// program back and dismisses this end's notice together with the one of the crash before.
inline void a_houdini_that_exits_at_once(webview_test::WebDriverSession& session,
                                         const std::filesystem::path& install) {
  namespace fs = std::filesystem;
  const fs::path houdini = install / "bin" / "houdini";
  const fs::path kept = install / "bin" / "houdini.kept";
  fs::rename(houdini, kept);
  std::ofstream(houdini) << "#!/bin/sh\nexit 3\n";
  fs::permissions(houdini, fs::perms::owner_all);

  // Every message the status bar's notification shows from here on, in order, with its
  // description: the notice of the crash before this step may still be on show, and its
  // headline is the same.
  session.run("const shown = () => document.querySelector('[data-testid=status-toast] .truncate')"
              "?.textContent; window.__toasts = [shown()];"
              " new MutationObserver(() => { const m = shown();"
              " if (m && window.__toasts.at(-1) !== m) window.__toasts.push(m); })"
              ".observe(document.body, {subtree: true, childList: true, characterData: true});"
              " done(true);");
  ASSERT_EQ(press_pointer(session, "[role=tab]", "Projects"), "pressed");
  ASSERT_EQ(wait_until(session, "(() => { const b = document.querySelector("
                                "\"[data-project-card] button[aria-label='Launch Houdini']\");"
                                " if (!b || b.disabled) return; b.click(); return 'clicked'; })()"),
            "clicked");
  // This Houdini's end is told (its notice is on the Sessions tab) and the launch has answered
  // (its progress is gone); the status bar shows the end's notice.
  ASSERT_EQ(press_pointer(session, "[role=tab]", "Sessions"), "pressed");
  EXPECT_EQ(wait_until(session, "[...document.querySelectorAll('[data-ended-session-id]')]"
                                ".some((n) => n.innerText.includes('exit code 3')) &&"
                                " !document.querySelector('[data-testid=launch-progress]') &&"
                                " window.__toasts.some((t) => t?.includes('exit code 3')) &&"
                                " 'settled'"),
            "settled");
  const auto toasts = session.run("done(window.__toasts)");
  ASSERT_TRUE(toasts.is_array() && !toasts.empty()) << toasts.dump();
  const std::string last = toasts.back().is_string() ? toasts.back().get<std::string>() : "";
  EXPECT_TRUE(last.starts_with("Houdini crashed") && last.ends_with("ended with exit code 3."))
      << toasts.dump();

  fs::remove(houdini);
  fs::rename(kept, houdini);
  ASSERT_EQ(press_pointer(session, "[role=tab]", "Sessions"), "pressed");
  ASSERT_EQ(click_button(session, "Dismiss all (2)"), "clicked");
  EXPECT_EQ(wait_until(session, "!document.querySelector('[data-ended-session-id]') && 'gone'"),
            "gone");
}

} // namespace program_ui
