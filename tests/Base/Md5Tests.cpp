#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "Base/Md5.hpp"

namespace {

// The digests published with the algorithm.
TEST(Md5, KnownTextsHaveTheirPublishedDigests) {
  const struct {
    std::string text;
    std::string digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::md5Hex(c.text), c.digest) << '"' << c.text << '"';
}

// Every length around the block's edges (where the padding takes one block
// or two), and bytes of every value, as the crypto library digests them.
TEST(Md5, EveryLengthAcrossTheBlockEdgesMatchesTheCryptoLibrary) {
  std::string text;
  for (int length = 0; length <= 200; ++length) {
    unsigned char expected[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    ASSERT_EQ(EVP_Digest(text.data(), text.size(), expected, &size, EVP_md5(), nullptr), 1);
    ASSERT_EQ(size, 16u);
    const auto digest = base::md5(text);
    EXPECT_EQ(std::string(digest.begin(), digest.end()), std::string(expected, expected + 16)) << length;
    text += static_cast<char>((length * 37 + 11) & 0xff);
  }
}

}  // namespace
