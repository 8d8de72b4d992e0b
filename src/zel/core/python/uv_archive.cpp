#include "zel/core/python/uv_archive.hpp"

#include "base/archive/tar_reader.hpp"
#include "base/archive/zip_reader.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/file.hpp"
#include "zel/core/fetch/extract.hpp"
#include "zel/core/fetch/tree_writer.hpp"

namespace zel::core {
namespace {

constexpr std::string_view kTarget = "zel_core::python::uv_archive";

PythonError io_error(std::string_view op, const std::filesystem::path& destination,
                     base::fs::IoError source) {
  return PythonError::from_io({std::string(op), destination, std::move(source)});
}

PythonError zip_error(const base::archive::ZipError& error) {
  return PythonError::Zip{error.message()};
}

} // namespace

std::expected<std::vector<std::uint8_t>, PythonError>
read_uv_binary_from_zip(std::vector<std::uint8_t> archive, std::filesystem::path destination,
                        std::string executable_name) {
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(archive));
  auto zip = base::archive::ZipArchive::open(base::archive::memory_source(bytes));
  if (!zip)
    return std::unexpected(zip_error(zip.error()));
  for (std::size_t i = 0; i < zip->size(); ++i) {
    auto reader = zip->open_entry(i);
    if (!reader)
      return std::unexpected(zip_error(reader.error()));
    if (!zip->entry(i).name.ends_with(executable_name))
      continue;
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[64 * 1024];
    for (;;) {
      auto n = reader->read(buffer, sizeof buffer);
      if (!n)
        return std::unexpected(
            io_error("read UV binary from archive for", destination, io_error_from_zip(n.error())));
      if (*n == 0)
        return out;
      out.insert(out.end(), buffer, buffer + *n);
    }
  }
  return std::unexpected(PythonError(PythonError::UvBinaryNotInArchive{}));
}

std::expected<void, PythonError> unpack_uv_binary_from_tar(std::vector<std::uint8_t> archive,
                                                           std::filesystem::path destination,
                                                           std::string executable_name) {
  constexpr std::string_view kReadOp = "read UV tar archive for";
  constexpr std::string_view kUnpackOp = "unpack UV binary to";
  auto reader = base::archive::TarGzReader::open_memory(archive);
  if (!reader)
    return std::unexpected(
        io_error(kReadOp, destination, base::fs::IoError::other(reader.error().message())));
  for (;;) {
    auto next = reader->next();
    if (!next)
      return std::unexpected(
          io_error(kReadOp, destination, base::fs::IoError::other(next.error().message())));
    if (!*next)
      break;
    const std::string& path = (*next)->path;
    if (!base::text::is_valid_utf8(path))
      return std::unexpected(
          io_error(kReadOp, destination,
                   base::fs::IoError::other("only Unicode paths are supported on Windows: " +
                                            base::text::to_utf8_lossy(path))));
    if (!path.ends_with(executable_name))
      continue;

    // Like extraction, writing never goes through a link that is already there.
    auto fd = platform::fs::open_write_no_follow(destination);
    if (!fd)
      return std::unexpected(
          io_error(kUnpackOp, destination, base::fs::IoError::from_code(fd.error())));
    std::optional<base::fs::IoError> failure;
    for (;;) {
      auto piece = reader->read_data(256 * 1024);
      if (!piece) {
        failure = base::fs::IoError::other(piece.error().message());
        break;
      }
      if (piece->empty())
        break;
      if (auto written = write_all(fd->get(), *piece); !written) {
        failure = written.error();
        break;
      }
    }
    if (auto closed = platform::fs::close(std::move(*fd)); !closed && !failure)
      failure = base::fs::IoError::from_code(closed.error());
    if (failure) {
      std::error_code ignored;
      std::filesystem::remove(destination, ignored);
      return std::unexpected(io_error(kUnpackOp, destination, *failure));
    }
    base::log::info(kTarget, "Extracted {} to {}", path, destination.string());
    return {};
  }
  return std::unexpected(PythonError(PythonError::UvBinaryNotInArchive{}));
}

} // namespace zel::core
