// The new user's journey between scopes: the organization's team project and team, as the user
// leaves and comes back to it, with the service up and then down. Coming in, the list shows that
// it loads and never invites the user to create a first project; with the service down, what was
// last synced stays beside the failure.
#pragma once

#include "fakes/kit_service.hpp"
#include "page_steps.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace journey_scope_switch {

using program_ui::click_control;
using program_ui::page_shows;
using program_ui::press_pointer;
using program_ui::wait_until;

inline constexpr const char* kOrganization = "Acme Studio";
inline constexpr const char* kTeamProject = "Reef";
inline constexpr const char* kTeam = "Effects";

inline std::string team_card() {
  return "document.querySelector('[data-project-card][aria-label=" +
         nlohmann::json(kTeamProject).dump() + "]') && 'listed'";
}

inline std::string in_personal_scope() {
  return "document.querySelector(\"button[aria-label='Switch organization scope']\")"
         ".textContent.trim() === 'Personal' && !(" +
         team_card() + ") && 'personal'";
}

inline std::string switch_scope(webview_test::WebDriverSession& session, const std::string& name) {
  if (press_pointer(session, "button[aria-label='Switch organization scope']") != "pressed")
    return "no scope menu";
  return click_control(session, name);
}

// From now on the page notes every empty state it shows, even one that a later render replaced
// before the observer was called: the page as it is then may no longer hold it, but the nodes
// added and removed on the way (and the texts changed in place) do.
inline void watch_empty_states(webview_test::WebDriverSession& session) {
  session.run(
      "window.__emptyStates = []; const titles = ['No projects yet', 'Create a team first',"
      " 'No team access']; const note = (text) => { for (const t of titles) if (text &&"
      " text.includes(t) && !window.__emptyStates.includes(t)) window.__emptyStates.push(t); };"
      " window.__noteEmptyStates = (records) => { for (const r of records) { for (const n of"
      " r.addedNodes) note(n.textContent); for (const n of r.removedNodes) note(n.textContent);"
      " if (r.type === 'characterData') { note(r.oldValue); note(r.target.data); } } };"
      " window.__emptyWatch = new MutationObserver(window.__noteEmptyStates);"
      " window.__emptyWatch.observe(document.body, {subtree: true, childList: true,"
      " characterData: true, characterDataOldValue: true}); done(true);");
}

inline nlohmann::json empty_states_seen(webview_test::WebDriverSession& session) {
  return session.run("window.__noteEmptyStates(window.__emptyWatch.takeRecords());"
                     " window.__emptyWatch.disconnect(); done(window.__emptyStates)");
}

// With the service up: the organization's team project is synced and its Teams tab visited, then
// the user goes back to the personal scope.
inline void visit_the_organization(webview_test::WebDriverSession& session,
                                   fakes::KitService& kit) {
  kit.teams().add_project("acme", "fx",
                          {{"name", kTeamProject},
                           {"houdiniVersion", "20.5.410"},
                           {"packageIds", nlohmann::json::array()},
                           {"includeDefaultPackage", false}});
  ASSERT_EQ(press_pointer(session, "[role=tab]", "Projects"), "pressed");
  watch_empty_states(session);
  ASSERT_EQ(switch_scope(session, kOrganization), "clicked");
  ASSERT_EQ(wait_until(session, team_card()), "listed");
  EXPECT_EQ(empty_states_seen(session), nlohmann::json::array())
      << "an organization whose team projects are still on their way is not empty";
  ASSERT_EQ(press_pointer(session, "[role=tab]", "Teams"), "pressed");
  ASSERT_EQ(wait_until(session, page_shows(kTeam)), "shown");
  ASSERT_EQ(switch_scope(session, "Personal"), "clicked");
  ASSERT_EQ(wait_until(session, in_personal_scope()), "personal");
}

// With the service down: back in the organization, its team project and team as last synced
// show beside the failure; then back to the personal scope.
inline void revisit_the_organization_offline(webview_test::WebDriverSession& session) {
  ASSERT_EQ(switch_scope(session, kOrganization), "clicked");
  EXPECT_EQ(wait_until(session, page_shows("Showing the team projects as last synced.")), "shown");
  EXPECT_EQ(wait_until(session, team_card()), "listed");
  ASSERT_EQ(press_pointer(session, "[role=tab]", "Teams"), "pressed");
  EXPECT_EQ(wait_until(session, page_shows("Couldn't load teams")), "shown");
  EXPECT_EQ(wait_until(session, page_shows(kTeam)), "shown");
  ASSERT_EQ(press_pointer(session, "[role=tab]", "Projects"), "pressed");
  ASSERT_EQ(switch_scope(session, "Personal"), "clicked");
  ASSERT_EQ(wait_until(session, in_personal_scope()), "personal");
}

} // namespace journey_scope_switch
