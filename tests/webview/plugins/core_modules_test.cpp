// The framework's own path, image and resources modules and the window queries, called from a
// page of a headless application.
#include "plugin_test_support.hpp"

#include "fakes/scoped_env.hpp"
#include "fakes/test_dirs.hpp"
#include "webview/image/image.hpp"

#include <filesystem>
#include <fstream>

using namespace plugin_test;

namespace {

PluginApp core_app() {
  return PluginApp(
      context_granting({{"core:path",
                         {"basename", "dirname", "extname", "is_absolute", "join", "normalize",
                          "resolve", "resolve_directory"}},
                        {"core:image", {"from_bytes", "from_path", "new", "rgba", "size"}},
                        {"core:resources", {"close"}},
                        {"core:window",
                         {"cursor_position", "theme", "activity_name", "scene_identifier",
                          "is_fullscreen", "is_decorated"}}}),
      {});
}

} // namespace

TEST(PathModule, PureOperationsFollowThisHostsRules) {
  auto app = core_app();
  struct Case {
    const char* command;
    Json args;
    bool ok;
    Json value;
  };
  const Case cases[] = {
      {"join", {{"paths", {"a", "b/", "../c", "d.txt"}}}, true, "a/c/d.txt"},
      {"join", {{"paths", Json::array()}}, true, "."},
      {"normalize", {{"path", "/x/./y//../z"}}, true, "/x/z"},
      {"normalize", {{"path", ""}}, true, "."},
      {"dirname", {{"path", "/a/b/c.txt"}}, true, "/a/b"},
      {"dirname", {{"path", "/top"}}, true, "/"},
      {"dirname", {{"path", "file"}}, false, "Couldn't get the parent directory"},
      {"extname", {{"path", "/a/b.tar.gz"}}, true, "gz"},
      {"extname", {{"path", "/a/README"}}, false, "Couldn't get the extension of the file"},
      {"basename", {{"path", "/a/b.txt"}}, true, "b.txt"},
      {"basename", {{"path", "/a/b.txt"}, {"ext", "txt"}}, true, "b"},
      {"basename", {{"path", "/a/dir/"}}, true, "dir"},
      {"is_absolute", {{"path", "/a"}}, true, true},
      {"is_absolute", {{"path", "a"}}, true, false},
      {"resolve", {{"paths", {"/base", "x", "/other", "y/.."}}}, true, "/other"},
      {"join",
       {{"paths", "a"}},
       false,
       "invalid args `paths` for command `join`: expected a list of strings"},
      {"normalize", Json::object(), false,
       "invalid args `path` for command `normalize`: missing required key path"},
  };
  for (const auto& c : cases) {
    const auto answer = app.call(std::string("plugin:path|") + c.command, c.args);
    EXPECT_EQ(answer.ok, c.ok) << c.command << " " << c.args << " -> " << answer.value;
    EXPECT_EQ(answer.value, c.value) << c.command << " " << c.args;
  }
}

TEST(PathModule, BaseDirectoriesComeFromTheXdgFoldersAndTheIdentifier) {
  fakes::ScopedEnv env;
  env.set("HOME", "/home/tester");
  env.set("XDG_CONFIG_HOME", "/cfg");
  env.set("XDG_DATA_HOME", std::nullopt);
  env.set("XDG_RUNTIME_DIR", std::nullopt);
  auto app = core_app();
  auto resolve = [&](const char* name, Json path = nullptr) {
    return app.call("plugin:path|resolve_directory", {{"directory", name}, {"path", path}});
  };
  EXPECT_EQ(resolve("appConfig").value, "/cfg/org.example.plugintest");
  EXPECT_EQ(resolve("appData", "db/x.json").value,
            "/home/tester/.local/share/org.example.plugintest/db/x.json");
  EXPECT_EQ(resolve("home").value, "/home/tester");
  EXPECT_EQ(resolve("download").value, "/home/tester/Downloads");
  EXPECT_FALSE(resolve("appData", "/etc/passwd").ok);
  const auto runtime = resolve("runtime");
  EXPECT_FALSE(runtime.ok);
  EXPECT_EQ(runtime.value, "the runtime directory cannot be resolved");
  EXPECT_EQ(resolve("nowhere").value, "unknown base directory \"nowhere\"");
}

TEST(ImageModule, ImagesAreResourcesUntilClosed) {
  auto app = core_app();
  const Json rgba = Json::array({255, 0, 0, 255, 0, 255, 0, 128});
  const auto made = app.call("plugin:image|new", {{"rgba", rgba}, {"width", 2}, {"height", 1}});
  ASSERT_TRUE(made.ok) << made.value;
  const Json rid = made.value;
  EXPECT_EQ(app.call("plugin:image|size", {{"rid", rid}}).value,
            Json({{"width", 2}, {"height", 1}}));
  EXPECT_EQ(app.call("plugin:image|rgba", {{"rid", rid}}).value, rgba);
  EXPECT_TRUE(app.call("plugin:resources|close", {{"rid", rid}}).ok);
  const auto gone = app.call("plugin:image|size", {{"rid", rid}});
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.value, "resource id " + rid.dump() + " is invalid");
  EXPECT_FALSE(app.call("plugin:resources|close", {{"rid", rid}}).ok) << "closed once only";

  EXPECT_FALSE(app.call("plugin:image|new", {{"rgba", rgba}, {"width", 3}, {"height", 1}}).ok);
  EXPECT_FALSE(app.call("plugin:image|new", {{"rgba", {256}}, {"width", 1}, {"height", 1}}).ok);

  // Encoded to PNG and decoded again, from bytes and from a file.
  const auto dir = fakes::test_dir_root(BF_TEST_BINARY_DIR) / "image-module";
  std::filesystem::create_directories(dir);
  const auto png = app.on_main([&] {
    auto image = webview::Image::from_rgba({1, 2, 3, 4, 5, 6, 7, 8}, 1, 2);
    return *image->encode_png();
  });
  std::ofstream(dir / "x.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  const auto decoded = app.call("plugin:image|from_bytes", {{"bytes", png}});
  ASSERT_TRUE(decoded.ok) << decoded.value;
  EXPECT_EQ(app.call("plugin:image|rgba", {{"rid", decoded.value}}).value,
            Json::array({1, 2, 3, 4, 5, 6, 7, 8}));
  const auto loaded = app.call("plugin:image|from_path", {{"path", (dir / "x.png").string()}});
  ASSERT_TRUE(loaded.ok) << loaded.value;
  EXPECT_EQ(app.call("plugin:image|size", {{"rid", loaded.value}}).value,
            Json({{"width", 1}, {"height", 2}}));
  EXPECT_FALSE(app.call("plugin:image|from_bytes", {{"bytes", {1, 2, 3}}}).ok);
  EXPECT_FALSE(app.call("plugin:image|from_path", {{"path", dir.string()}}).ok);
  std::filesystem::remove_all(dir);
}

TEST(WindowModule, TheFormerlyUnansweredQueriesAnswer) {
  auto app = core_app();
  EXPECT_EQ(app.call("plugin:window|cursor_position").value, Json({{"x", 0}, {"y", 0}}));
  EXPECT_EQ(app.call("plugin:window|theme").value, "light");
  EXPECT_EQ(app.call("plugin:window|activity_name").value, nullptr);
  EXPECT_EQ(app.call("plugin:window|scene_identifier").value, nullptr);
  EXPECT_EQ(app.call("plugin:window|is_fullscreen").value, false);
  app.on_main([&] { return app.handle().window("main")->set_fullscreen(true).has_value(); });
  EXPECT_EQ(app.call("plugin:window|is_fullscreen").value, true)
      << "the live state, not the settings";
}
