#include "webview/modules/image_module.hpp"

#include "webview/app/app.hpp"
#include "webview/bridge/json_args.hpp"
#include "webview/image/image.hpp"

namespace webview {
namespace {

using Json = nlohmann::json;

std::expected<std::vector<std::uint8_t>, ArgsError> byte_list(const JsonArgs& args,
                                                              std::string_view key) {
  const Json& value = args.raw(key);
  if (!value.is_array())
    return std::unexpected(args.invalid(key, "expected a list of bytes"));
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.size());
  for (const auto& item : value) {
    if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 255)
      return std::unexpected(args.invalid(key, "expected a list of bytes"));
    bytes.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
  }
  return bytes;
}

void answer_new(const AppHandle& app, const Reply& reply, std::expected<Image, ImageError> image) {
  if (!image) {
    reply.reject_text(image.error().message());
    return;
  }
  const ResourceId id = app.resources().add(std::make_shared<Image>(std::move(*image)));
  reply.resolve(std::to_string(id));
}

using HeldImageError = base::ErrorFamily<ArgsError, InvalidResource>;

std::expected<std::shared_ptr<Image>, HeldImageError> held_image(const AppHandle& app,
                                                                 const JsonArgs& args) {
  auto rid = args.integer("rid");
  if (!rid)
    return std::unexpected(rid.error());
  auto image = app.resources().get<Image>(static_cast<ResourceId>(*rid));
  if (!image)
    return std::unexpected(InvalidResource{static_cast<ResourceId>(*rid)});
  return image;
}

} // namespace

void serve_image_command(const AppHandle& app, Invocation inv) {
  auto args = JsonArgs::parse(inv.args_json, inv.command);
  if (!args) {
    inv.reply.reject_text(args.error().message());
    return;
  }
  const std::string& c = inv.command;
  if (c == "new") {
    auto rgba = byte_list(*args, "rgba");
    auto width = args->integer("width");
    auto height = args->integer("height");
    if (!rgba || !width || !height) {
      inv.reply.reject_text(!rgba    ? rgba.error().message()
                            : !width ? width.error().message()
                                     : height.error().message());
      return;
    }
    if (*width <= 0 || *height <= 0 || *width > 65535 || *height > 65535) {
      inv.reply.reject_text(
          args->invalid("width", "the size must be between 1 and 65535").message());
      return;
    }
    answer_new(app, inv.reply,
               Image::from_rgba(std::move(*rgba), static_cast<std::uint32_t>(*width),
                                static_cast<std::uint32_t>(*height)));
  } else if (c == "from_bytes") {
    auto bytes = byte_list(*args, "bytes");
    if (!bytes) {
      inv.reply.reject_text(bytes.error().message());
      return;
    }
    app.executor().spawn([app, reply = inv.reply, bytes = std::move(*bytes)] {
      answer_new(app, reply, Image::decode(bytes));
    });
  } else if (c == "from_path") {
    auto path = args->string("path");
    if (!path) {
      inv.reply.reject_text(path.error().message());
      return;
    }
    // A pipe or a device would block the reader; only plain files are images.
    std::error_code error;
    if (!std::filesystem::is_regular_file(*path, error)) {
      inv.reply.reject_text("not an image file: " + *path);
      return;
    }
    app.executor().spawn([app, reply = inv.reply, path = std::move(*path)] {
      answer_new(app, reply, Image::load(path));
    });
  } else if (c == "rgba" || c == "size") {
    auto image = held_image(app, *args);
    if (!image) {
      inv.reply.reject_text(image.error().message());
      return;
    }
    if (c == "rgba")
      inv.reply.resolve(Json((*image)->rgba()).dump());
    else
      inv.reply.resolve(Json{{"width", (*image)->width()}, {"height", (*image)->height()}}.dump());
  } else {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
  }
}

} // namespace webview
