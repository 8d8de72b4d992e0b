#include "base/crypto/blake2b.hpp"
#include "base/crypto/minisign.hpp"
#include "fakes/minisign_signer.hpp"
#include "fakes/test_dirs.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace minisign_test {

using namespace base::crypto;

namespace {

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string hex(std::span<const std::uint8_t> data) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const auto b : data) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

template <typename Kind> bool is(const std::expected<void, MinisignError>& result) {
  return !result && result.error().template is<Kind>();
}

} // namespace

TEST(Blake2b, MatchesTheReferenceDigestWholeAndInPieces) {
  const std::string expected = "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
                               "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923";
  EXPECT_EQ(hex(blake2b512(bytes("abc"))), expected);
  Blake2b512 pieces;
  pieces.update("a");
  pieces.update("bc");
  const auto digest = pieces.finish();
  EXPECT_EQ(hex(digest), expected);
}

TEST(Minisign, PublicKeyFileIsTheSettingsForm) {
  const fakes::MinisignSigner signer;
  const std::string file = signer.public_key().to_file_text();
  EXPECT_EQ(file.size(), 113u);
  EXPECT_TRUE(file.starts_with("untrusted comment: minisign public key "));
  const std::string encoded = signer.public_key_base64();
  EXPECT_EQ(encoded.size(), 152u);
  EXPECT_TRUE(encoded.ends_with("=") && !encoded.ends_with("=="));
  const auto parsed = MinisignPublicKey::from_base64(encoded);
  ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
  EXPECT_EQ(parsed->key, signer.public_key().key);
  EXPECT_EQ(parsed->key_id, signer.public_key().key_id);
  EXPECT_FALSE(MinisignPublicKey::from_base64("not a key").has_value());
  EXPECT_FALSE(MinisignPublicKey::parse("untrusted comment: x\nAAAA\n").has_value());
}

TEST(Minisign, VerifiesBothAlgorithmsAndRefusesEveryTampering) {
  const fakes::MinisignSigner signer;
  const fakes::MinisignSigner other;
  const std::string data = "the update archive";
  for (const bool prehashed : {true, false}) {
    const auto signature =
        MinisignSignature::parse(signer.sign(data, "timestamp:1\tfile:a.tar.gz", prehashed));
    ASSERT_TRUE(signature.has_value()) << signature.error().message();
    EXPECT_EQ(signature->prehashed, prehashed);
    EXPECT_EQ(signature->trusted_comment, "timestamp:1\tfile:a.tar.gz");
    EXPECT_TRUE(verify_minisign(signer.public_key(), *signature, bytes(data)).has_value());
    EXPECT_TRUE(is<SignatureInvalid>(
        verify_minisign(signer.public_key(), *signature, bytes("the update archivE"))));
    EXPECT_TRUE(is<KeyMismatch>(verify_minisign(other.public_key(), *signature, bytes(data))));
    auto forged_comment = *signature;
    forged_comment.trusted_comment = "timestamp:2";
    EXPECT_TRUE(
        is<SignatureInvalid>(verify_minisign(signer.public_key(), forged_comment, bytes(data))));
  }
  // The same key id with another key's material does not pass either.
  auto impostor = other.public_key();
  impostor.key_id = signer.public_key().key_id;
  const auto signature = MinisignSignature::parse(signer.sign(data));
  EXPECT_TRUE(is<SignatureInvalid>(verify_minisign(impostor, *signature, bytes(data))));
}

TEST(Minisign, SignatureTextMayComeBase64EncodedAndMalformedTextIsRefused) {
  const fakes::MinisignSigner signer;
  EXPECT_TRUE(MinisignSignature::parse(signer.sign_base64("x")).has_value());
  const char* malformed[] = {"", "untrusted comment: a\n", "garbage!!",
                             "untrusted comment: a\nAAAA\ntrusted comment: b\nAAAA\n",
                             "untrusted comment: a\nRUQ=\nno trusted comment\nAAAA\n"};
  for (const char* text : malformed) {
    const auto parsed = MinisignSignature::parse(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_TRUE(parsed.error().is<MalformedSignature>()) << text;
  }
}

TEST(Minisign, VerifiesAFileReadInPieces) {
  const fakes::MinisignSigner signer;
  const auto path = fakes::test_dir_root(BF_TEST_BINARY_DIR) / "minisign-file.bin";
  std::string data(300'000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 7);
  std::ofstream(path, std::ios::binary) << data;
  const auto signature = MinisignSignature::parse(signer.sign(data));
  EXPECT_TRUE(verify_minisign_file(signer.public_key(), *signature, path).has_value());
  std::ofstream(path, std::ios::binary | std::ios::app) << "!";
  EXPECT_TRUE(is<SignatureInvalid>(verify_minisign_file(signer.public_key(), *signature, path)));
  EXPECT_TRUE(is<UnreadableData>(
      verify_minisign_file(signer.public_key(), *signature, path.string() + ".missing")));
  std::filesystem::remove(path);
}

} // namespace minisign_test
