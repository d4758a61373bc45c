/*
 * Makes MD5 digests of two texts around a salt, written as 32 upper-case hexadecimal digits, and
 * compares digests with CRYPTO_memcmp. The password salt comes from the build as 88 hexadecimal
 * digits and is checked and decoded to 44 bytes at compile time. PasswordDigest passes that salt
 * to SaltedDigest.
 */
#include "base/digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <memory>

#include "base/exception.h"
#include "base/text.h"

#ifndef QUIN_PASSWORD_SALT_HEX
#error "QUIN_PASSWORD_SALT_HEX must be defined by the build (88 hexadecimal digits)"
#endif

namespace quin {
namespace {

constexpr std::size_t SaltLength = 44;

constexpr bool ValidSaltHex(std::string_view Hex) {
  if (Hex.size() != SaltLength * 2) return false;
  for (char C : Hex)
    if (HexDigitValue(C) < 0) return false;
  return true;
}

constexpr std::string_view SaltHex = QUIN_PASSWORD_SALT_HEX;
// A salt macro of the wrong length, or one holding any non-hex character, stops the build here.
static_assert(ValidSaltHex(SaltHex), "the password salt must be 44 bytes as 88 hexadecimal digits");

constexpr std::array<char, SaltLength> DecodeSalt() {
  std::array<char, SaltLength> Bytes{};
  // Each byte comes from two digits, high one first, so "A7" gives 10 * 16 + 7 = 167.
  for (std::size_t I = 0; I < SaltLength; ++I)
    Bytes[I] = char(HexDigitValue(SaltHex[2 * I]) * 16 + HexDigitValue(SaltHex[2 * I + 1]));
  return Bytes;
}

// The salt lives only here; it is never logged or written anywhere.
constexpr std::array<char, SaltLength> InstallationSalt = DecodeSalt();

struct MdCtxFree {
  void operator()(EVP_MD_CTX* C) const { EVP_MD_CTX_free(C); }
};

}  // namespace

std::string SaltedDigest(std::string_view Text1, std::string_view Salt, std::string_view Text2) {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> Ctx(EVP_MD_CTX_new());
  unsigned char Md[EVP_MAX_MD_SIZE];
  unsigned int MdLen = 0;
  // Any failed OpenSSL step, or a digest that is not 16 bytes long, throws rather than giving a
  // partial text.
  if (!Ctx || EVP_DigestInit_ex(Ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(Ctx.get(), Text1.data(), Text1.size()) != 1 ||
      EVP_DigestUpdate(Ctx.get(), Salt.data(), Salt.size()) != 1 ||
      EVP_DigestUpdate(Ctx.get(), Text2.data(), Text2.size()) != 1 ||
      EVP_DigestFinal_ex(Ctx.get(), Md, &MdLen) != 1 || MdLen != 16)
    throw Exception("MD5 digest unavailable");
  static const char Digits[] = "0123456789ABCDEF";
  std::string Out;
  Out.reserve(32);
  // Four little-endian words, each written most significant digit first.
  for (int Word = 0; Word < 4; ++Word)
    for (int Byte = 3; Byte >= 0; --Byte) {
      // Bytes go 3, 2, 1, 0 within each word, so digest bytes 01 02 03 04 are written as
      // "04030201".
      const unsigned char B = Md[Word * 4 + Byte];
      Out += Digits[B >> 4];
      Out += Digits[B & 15];
    }
  return Out;
}

std::string PasswordDigest(std::string_view Text1, std::string_view Text2) {
  const std::string_view S(InstallationSalt.data(), InstallationSalt.size());
  return SaltedDigest(Text1, S, Text2);
}

bool DigestsEqual(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  // Different lengths return false at once, and two empty texts are equal without calling
  // CRYPTO_memcmp.
  return A.empty() || CRYPTO_memcmp(A.data(), B.data(), A.size()) == 0;
}

}  // namespace quin
