#include "base/crypto/base64.hpp"
#include "base/crypto/ed25519.hpp"
#include "base/crypto/sha256.hpp"

#include <gtest/gtest.h>

namespace base::crypto {
namespace {

std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

TEST(Digest, KnownVectors) {
  EXPECT_EQ(to_hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(to_hex(sha256("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(to_hex(md5("abc")), "900150983cd24fb0d6963f7d28e17f72");

  Sha256 streamed;
  streamed.update("a");
  streamed.update("bc");
  EXPECT_EQ(streamed.finish(), sha256("abc"));
}

TEST(Base64, RfcVectorsAndStrictDecoding) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (auto [plain, encoded] : cases) {
    EXPECT_EQ(base64_encode(plain), encoded);
    auto decoded = base64_decode(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
  }
  for (std::string_view bad : {"Zg", "Zg=a", "Z===", "Zh==", "Zm9v\n", "Zm-v"})
    EXPECT_FALSE(base64_decode(bad)) << bad;
}

TEST(Ed25519, SignsRfc8032VectorFromPkcs8Pem) {
  // RFC 8032, section 7.1, test 2.
  auto seed = from_hex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb");
  auto der = from_hex("302e020100300506032b657004220420");
  der.insert(der.end(), seed.begin(), seed.end());
  std::string pem =
      "-----BEGIN PRIVATE KEY-----\n" + base64_encode(der) + "\n-----END PRIVATE KEY-----\n";

  auto key = Ed25519Key::from_pkcs8_pem(pem);
  ASSERT_TRUE(key) << key.error().message();
  std::vector<std::uint8_t> message{0x72};
  auto signature = key->sign(message);
  EXPECT_EQ(to_hex(signature), "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
                               "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
  EXPECT_EQ(to_hex(key->public_key()),
            "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
  EXPECT_TRUE(ed25519_verify(key->public_key(), message, signature));
  message[0] ^= 1;
  EXPECT_FALSE(ed25519_verify(key->public_key(), message, signature));

  EXPECT_FALSE(Ed25519Key::from_pkcs8_pem("not a key"));
}

TEST(Ed25519, KeysOfAnotherAlgorithmOrSizeAreRefused) {
  // The same seed as an X25519 key (OID 1.3.101.110).
  auto der = from_hex("302e020100300506032b656e04220420");
  const auto seed = from_hex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb");
  der.insert(der.end(), seed.begin(), seed.end());
  const std::string pem =
      "-----BEGIN PRIVATE KEY-----\n" + base64_encode(der) + "\n-----END PRIVATE KEY-----\n";
  const auto x25519 = Ed25519Key::from_pkcs8_pem(pem);
  ASSERT_FALSE(x25519);
  EXPECT_EQ(x25519.error().message(), "not an Ed25519 key");

  const auto short_seed = Ed25519Key::from_seed(std::span(seed).first(31));
  ASSERT_FALSE(short_seed);
  EXPECT_EQ(short_seed.error().message(), "an Ed25519 seed has 32 bytes");
}

} // namespace
} // namespace base::crypto
