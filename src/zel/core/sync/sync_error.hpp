// How a project dependency sync fails: a project error of one of its stages, an install task
// that ended without an answer (an internal fault, never reported as a project error), or the
// caller's cancellation.
#pragma once

#include "zel/core/error/error_kinds.hpp"
#include "zel/core/error/project_error.hpp"

#include <string>

namespace zel::core {

struct SyncError : KindedError<SyncError> {
  // Transparent over the stage's error.
  struct Project {
    static constexpr std::string_view kName = "Project";
    ProjectError error;
    std::string message() const { return error.message(); }
    CauseChain causes() const { return error.causes(); }
    void debug_fields(DebugForm& form) const { form.nested("0", error.debug()); }
  };
  struct TaskPanicked {
    static constexpr std::string_view kName = "TaskPanicked";
    std::string message() const { return "dependency install task panicked"; }
  };
  struct Cancelled {
    static constexpr std::string_view kName = "Cancelled";
    std::string message() const { return "project dependency sync cancelled"; }
  };

  base::ErrorFamily<Project, TaskPanicked, Cancelled> kind;

  template <typename K>
  requires std::constructible_from<decltype(kind), K&&> SyncError(K&& k)
      : kind(std::forward<K>(k)) {}
  SyncError(ProjectError error) : kind(Project{std::move(error)}) {}

  // The project error, when the failure is one.
  const ProjectError* project_error() const {
    const Project* project = get_if<Project>();
    return project ? &project->error : nullptr;
  }
};

} // namespace zel::core
