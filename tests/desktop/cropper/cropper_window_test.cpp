// The cropper window's native side over the headless host: an open grants the file, shows the
// window and tells its page; the page reads only granted image files, as data URLs; a close,
// from the command or the frame, only hides the window.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "desktop/bindings/builder.hpp"
#include "desktop/commands/cropper/cropper_commands.hpp"
#include "desktop/cropper/cropper_window.hpp"
#include "desktop/events/typed_events.hpp"
#include "fakes/headless_app.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/test_time.hpp"

namespace desktop::cropper {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using namespace std::string_literals;

// The first bytes of each kind of image the cropper takes.
const std::string kPng = "\x89PNG\r\n\x1a\n"s;
const std::string kJpeg = "\xff\xd8\xff"s;
const std::string kWebP = "RIFF\0\0\0\0WEBP"s;

struct Cropper : ::testing::Test {
  fakes::TempHome home;
  fakes::HeadlessApp app;
  webview::AppHandle handle = app.handle();
  context::CommandContext context{&handle};

  void SetUp() override {
    const auto bindings = bindings::build_bindings();
    app.on_main([&] {
      events::mount_event_registry(handle, bindings.event_payloads());
      install_cropper_window(handle);
      return 0;
    });
  }

  void listen() { app.listen("cropper", "cropper-open-event"); }

  std::string write(const std::string& name, std::string_view bytes) {
    const fs::path path = home.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  bool visible() {
    return app.on_main([&] {
      webview::Window* window = handle.window("cropper");
      return window != nullptr && *window->is_visible();
    });
  }

  // The read of a path that `cropper_open` granted first.
  std::expected<std::string, AppError> granted_read(const std::string& path) {
    EXPECT_TRUE(commands::cropper_open(context, "r", path, "f", 5).has_value());
    return commands::read_image_as_data_url(context, path);
  }

  // The read of a path granted without an open, as a page could still ask for it.
  std::expected<std::string, AppError> read_granted_only(const std::string& path) {
    handle.state<CropperImageGrants>().grant(path);
    return commands::read_image_as_data_url(context, path);
  }
};

TEST_F(Cropper, OpenShowsTheWindowTellsItsPageAndGrantsTheFile) {
  listen();
  const std::string path = write("banner.png", kPng);
  ASSERT_FALSE(visible()) << "hidden from start-up";
  const auto refused = commands::read_image_as_data_url(context, path);
  ASSERT_FALSE(refused.has_value()) << "nothing granted yet";
  EXPECT_EQ(refused.error().code, ErrorCode::ValidationError);
  EXPECT_EQ(refused.error().message, "Image path not authorized for reading");

  ASSERT_TRUE(commands::cropper_open(context, "req-1", path, "banner.png", 16.0 / 9).has_value());
  EXPECT_TRUE(visible());
  EXPECT_TRUE(app.on_main([&] { return *handle.window("cropper")->is_focused(); }));
  ASSERT_TRUE(app.host().wait_for_events("cropper", 1, fakes::scaled(5s)));
  const auto events = app.host().events("cropper");
  EXPECT_EQ(events[0].event, "cropper-open-event");
  EXPECT_EQ(events[0].payload_json,
            R"({"requestId":"req-1","filePath":")" + path +
                R"(","fileName":"banner.png","aspect":1.7777777777777777})");

  EXPECT_EQ(commands::read_image_as_data_url(context, path), "data:image/png;base64,iVBORw0KGgo=");
  const auto other = commands::read_image_as_data_url(context, write("other.png", "x"));
  ASSERT_FALSE(other.has_value()) << "only the granted path";
  EXPECT_EQ(other.error().message, "Image path not authorized for reading");

  ASSERT_TRUE(commands::cropper_close(context).has_value());
  EXPECT_FALSE(visible());
}

TEST_F(Cropper, ReadsImagesOnlyWithTheirTypeAndRefusesTheRest) {
  listen();
  EXPECT_EQ(granted_read(write("Photo.JPG", kJpeg)), "data:image/jpeg;base64,/9j/");
  EXPECT_EQ(granted_read(write("shot.webp", kWebP)), "data:image/webp;base64,UklGRgAAAABXRUJQ");

  struct Refusal {
    std::string path;
    ErrorCode code;
    std::string message;
  };
  fs::create_directories(home.path() / "folder.png");
  for (const Refusal& r : {
           Refusal{write("notes.txt", "secret"), ErrorCode::ValidationError,
                   "Unsupported image format. Use JPEG, PNG, or WebP."},
           Refusal{write("no-extension", "\x89PNG"), ErrorCode::ValidationError,
                   "Unsupported image format. Use JPEG, PNG, or WebP."},
           Refusal{(home.path() / "gone.png").string(), ErrorCode::ValidationError,
                   "File not found"},
           Refusal{(home.path() / "folder.png").string(), ErrorCode::FilesystemError,
                   "Failed to read file: Is a directory"},
       }) {
    const auto read = read_granted_only(r.path);
    ASSERT_FALSE(read.has_value()) << r.path;
    EXPECT_EQ(read.error().code, r.code) << r.path;
    EXPECT_EQ(read.error().message, r.message) << r.path;
  }
}

TEST_F(Cropper, AnOpenRefusesWhatItCouldOnlyShowBrokenAndShowsNothing) {
  listen();
  fs::create_directories(home.path() / "folder.png");
  const std::string not_an_image = "\"notes.png\" is not a JPEG, PNG or WebP image.";
  const std::pair<std::string, std::string> refusals[] = {
      {write("notes.png", "just some text"), not_an_image},
      {write("short.png", "\x89P"), "\"short.png\" is not a JPEG, PNG or WebP image."},
      {write("empty.jpg", ""), "\"empty.jpg\" is not a JPEG, PNG or WebP image."},
      {(home.path() / "folder.png").string(), "\"folder.png\" is not a JPEG, PNG or WebP image."},
      {write("notes.txt", kPng), "Unsupported image format. Use JPEG, PNG, or WebP."},
      {(home.path() / "gone.png").string(), "File not found"},
  };
  for (const auto& [path, message] : refusals) {
    const auto opened =
        commands::cropper_open(context, "r", path, fs::path(path).filename().string(), 5);
    ASSERT_FALSE(opened.has_value()) << path;
    EXPECT_EQ(opened.error().code, ErrorCode::ValidationError) << path;
    EXPECT_EQ(opened.error().message, message) << path;
    EXPECT_FALSE(commands::read_image_as_data_url(context, path).has_value()) << "not granted";
  }
  EXPECT_FALSE(visible());
  EXPECT_TRUE(app.host().events("cropper").empty());
}

TEST_F(Cropper, AnOpenWaitsForAPageThatIsNotListeningYet) {
  std::thread late_page([&] {
    std::this_thread::sleep_for(300ms);
    listen();
  });
  const auto opened = commands::cropper_open(context, "r", write("a.png", kPng), "a.png", 5);
  late_page.join();
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(app.host().events("cropper").size(), 1u);
}

TEST_F(Cropper, AFrameCloseOnlyHidesTheWindowForTheNextCrop) {
  listen();
  const std::string path = write("a.png", kPng);
  ASSERT_TRUE(commands::cropper_open(context, "r1", path, "a.png", 5).has_value());
  app.host().request_close("cropper");
  EXPECT_FALSE(visible());
  ASSERT_TRUE(commands::cropper_open(context, "r2", path, "a.png", 5).has_value());
  EXPECT_TRUE(visible());
  ASSERT_TRUE(app.host().wait_for_events("cropper", 2, fakes::scaled(5s)));
}

TEST(CropperWithoutWindow, OpenAndCloseFailWithTheWindowsText) {
  fakes::HeadlessApp app;
  const auto handle = app.handle();
  const context::CommandContext context{&handle};
  handle.manage(CropperImageGrants{});
  app.host().request_close("cropper"); // no handler: the framework destroys it
  app.on_main([] { return 0; });       // the window goes after the task that closed it
  ASSERT_EQ(app.on_main([&] { return handle.window("cropper"); }), nullptr);
  fakes::TempHome home;
  const fs::path picture = home.path() / "a.png";
  std::ofstream(picture, std::ios::binary) << kPng;
  for (const auto& result : {commands::cropper_open(context, "r", picture.string(), "a.png", 5),
                             commands::cropper_close(context)}) {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, ErrorCode::InternalError);
    EXPECT_EQ(result.error().message, "Cropper window not found");
  }
  EXPECT_FALSE(commands::cropper_close(context::CommandContext{}).has_value()) << "no application";
}

} // namespace
} // namespace desktop::cropper
