#include "test_support.hpp"

#include "webview/assets/asset_server.hpp"
#include "webview/assets/csp.hpp"

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using webview::EmbeddedAssets;

namespace {

std::string read_source(const std::string& relative) {
  std::ifstream in(std::string(BF_TESTS_DIR) + "/webview/test_bundle" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string sha256_source(std::string_view text) {
  unsigned char digest[32];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), digest, &n, EVP_sha256(), nullptr);
  unsigned char b64[64] = {};
  EVP_EncodeBlock(b64, digest, 32);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64)) + "'";
}

} // namespace

TEST(EmbeddedAssets, GetGivesPlainBytesOnlyForExactKeys) {
  const EmbeddedAssets assets(webview_test::kTestAssets);
  const auto page = assets.get("/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->starts_with("<!DOCTYPE html>"));
  EXPECT_EQ(*page, read_source("/index.html"));
  EXPECT_EQ(assets.get("/assets/app.js"), read_source("/assets/app.js"));
  EXPECT_FALSE(assets.get("index.html").has_value());
  EXPECT_FALSE(assets.get("/INDEX.HTML").has_value());
  EXPECT_FALSE(assets.get("/missing.js").has_value());
}

TEST(EmbeddedAssets, ListGivesCompressedBytesOnePerFile) {
  const EmbeddedAssets assets(webview_test::kTestAssets);
  const auto files = assets.list();
  ASSERT_EQ(files.size(), 10u);
  for (const auto& [key, compressed] : files) {
    const auto plain = read_source(std::string(key));
    EXPECT_NE(std::string(compressed.begin(), compressed.end()), plain) << key;
    EXPECT_EQ(webview::brotli_decompress(compressed, 0), plain) << key;
  }
  const auto& [key, compressed] = files.front();
  EXPECT_FALSE(webview::brotli_decompress(compressed.first(compressed.size() / 2), 0).has_value())
      << "a truncated stream must not decode";
}

TEST(EmbeddedAssets, ScriptHashesFollowTheJavaScriptFilesByKey) {
  const EmbeddedAssets assets(webview_test::kTestAssets);
  const std::vector<std::string> global{sha256_source(read_source("/assets/app.js")),
                                        sha256_source(read_source("/assets/burst.js")),
                                        sha256_source(read_source("/assets/shown.js")),
                                        sha256_source(read_source("/assets/util.js"))};
  auto as_strings = [](const std::vector<std::string_view>& v) {
    return std::vector<std::string>(v.begin(), v.end());
  };
  std::vector<std::string> expected(global.begin(), global.end());
  EXPECT_EQ(as_strings(assets.script_hashes("/about.html")), expected);
  EXPECT_EQ(as_strings(assets.script_hashes("/not-a-page.html")), expected);
  expected.push_back(sha256_source("window.__pageInline = 1;"));
  EXPECT_EQ(as_strings(assets.script_hashes("/index.html")), expected);
  for (const auto& h : expected)
    EXPECT_EQ(h.size(), 53u);
}

TEST(AssetServer, LooksUpPathThenHtmlThenIndexThenTheAppPage) {
  EXPECT_EQ(
      webview::asset_candidates("/about"),
      (std::vector<std::string>{"/about", "/about.html", "/about/index.html", "/index.html"}));
  EXPECT_EQ(webview::asset_candidates("/"),
            (std::vector<std::string>{"/", "/.html", "/index.html", "/index.html"}));

  const EmbeddedAssets assets(webview_test::kTestAssets);
  const webview::AssetServer server(assets, "default-src 'self'");
  struct Case {
    const char* path;
    const char* key;
  } cases[] = {
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/about", "/about.html"},
      {"/nested", "/nested/index.html"},
      {"/nested/", "/nested/index.html"},
      {"/projects/42", "/index.html"},
      {"/assets/app.js?v=1#x", "/assets/app.js"},
      {"/assets/%61pp.js", "/assets/app.js"},
      {"//assets/style.css", "/assets/style.css"},
  };
  for (const auto& c : cases) {
    const auto response = server.serve(c.path);
    ASSERT_TRUE(response.has_value()) << c.path;
    EXPECT_EQ(response->key, c.key) << c.path;
  }
  EXPECT_EQ(server.serve("/assets/app.js")->mime_type, "text/javascript");
  EXPECT_EQ(server.serve("/assets/style.css")->mime_type, "text/css");
  EXPECT_EQ(server.serve("/about")->mime_type, "text/html");
}

TEST(AssetServer, UnknownPathWithoutAnAppPageIsNotFound) {
  static constexpr webview::EmbeddedAssetTable kEmpty{};
  const EmbeddedAssets assets(kEmpty);
  const webview::AssetServer server(assets, "default-src 'self'");
  const auto response = server.serve("/index.html");
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().message(), "asset not found: /index.html");
}

TEST(AssetServer, HtmlPagesCarryThePolicyWithTheirHashes) {
  const EmbeddedAssets assets(webview_test::kTestAssets);
  const std::string policy =
      "default-src 'self'; img-src 'self' data: https:; style-src 'self' 'unsafe-inline'; "
      "font-src 'self' data:; connect-src 'self' http://localhost:3030 ws://localhost:3031 "
      "https://api.example.com";
  const webview::AssetServer server(assets, policy);
  const auto page = server.serve("/index.html");
  ASSERT_TRUE(page.has_value());
  ASSERT_EQ(page->headers.size(), 1u);
  EXPECT_EQ(page->headers[0].first, "Content-Security-Policy");
  std::string expected = policy + "; script-src 'self'";
  for (const auto h : assets.script_hashes("/index.html"))
    expected += " " + std::string(h);
  EXPECT_EQ(page->headers[0].second, expected);
  EXPECT_TRUE(server.serve("/assets/app.js")->headers.empty());
}

TEST(Csp, AddsHashesToAnExistingScriptDirectiveOnce) {
  const std::array<std::string_view, 2> hashes{"'sha256-a'", "'sha256-b'"};
  EXPECT_EQ(webview::complete_csp("default-src 'self'; script-src 'self' 'sha256-a'", hashes),
            "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b'");
  EXPECT_EQ(webview::complete_csp("img-src data:", hashes),
            "img-src data:; script-src 'sha256-a' 'sha256-b'");
  EXPECT_EQ(webview::complete_csp("default-src 'self'", {}),
            "default-src 'self'; script-src 'self'");
}
