// The hashes of the audit trail: SHA-256 as the standard's test vectors give
// it, and a batch's seal that changes with any sealed field of any line, with
// the order of the lines and with where one field ends and the next begins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/audit_seal.h"

namespace kav {
namespace {

// The third message is 56 bytes long. With the padding byte and the eight-byte length it no longer
// fits one 64-byte block, so it also exercises the step to a second block.
TEST(Sha256Hex, GivesTheStandardsTestVectors) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// Lines enter the seal in the order of the vector, and Hex is read after the last one.
std::string SealOf(const std::vector<SealedFields>& lines) {
  BatchSeal seal;
  for (const SealedFields& line : lines) seal.Add(line);
  return seal.Hex();
}

TEST(BatchSeal, ChangesWithEverySealedFieldTheOrderAndTheFieldBoundaries) {
  const Date day = Date::FromYmd(2026, 1, 15);
  const SealedFields a{"50001001", day, Money::FromCents(25000), "JNL1  ", "Day rates", "crew"};
  const SealedFields b{"10001001", day, Money::FromCents(-25000), "JNL1  ", "Day rates", ""};
  const std::string sealed = SealOf({a, b});
  // SHA-256 gives 32 bytes, hence 64 hex digits.
  EXPECT_EQ(sealed.size(), 64u);
  EXPECT_EQ(SealOf({a, b}), sealed) << "the same lines, the same seal";

  // Changes a copy of the first line and seals it with the untouched second one, so a different
  // seal can only come from that one change.
  auto with = [&](auto change) {
    SealedFields changed = a;
    change(changed);
    return SealOf({changed, b});
  };
  const struct {
    const char* what;
    std::string seal;
  } kChanged[] = {
      {"account", with([](SealedFields& f) { f.TRNACC = "50001002"; })},
      {"date", with([&](SealedFields& f) { f.TRNDATE = day + 1; })},
      {"amount by a cent", with([](SealedFields& f) { f.TRNAMT = Money::FromCents(25001); })},
      {"reference", with([](SealedFields& f) { f.TRNREF = "JNL2  "; })},
      {"first narration", with([](SealedFields& f) { f.TRNNARR1 = "Day rate"; })},
      {"second narration", with([](SealedFields& f) { f.TRNNARR2 = "crews"; })},
      {"a letter moved across narrations", with([](SealedFields& f) {
         // Both versions join to "Day ratescrew". They seal differently only if the boundary
         // between the narrations goes into the hash.
         f.TRNNARR1 = "Day ratesc";
         f.TRNNARR2 = "rew";
       })},
      {"the lines in another order", SealOf({b, a})},
      {"a line missing", SealOf({a})},
      {"a line added", SealOf({a, b, b})},
  };
  // Each variant is compared with the original seal, not with the other variants.
  for (const auto& c : kChanged) EXPECT_NE(c.seal, sealed) << c.what;
}

TEST(BatchSeal, GivesEachLineADigestOfItsOwn) {
  const Date day = Date::FromYmd(2026, 1, 15);
  const SealedFields a{"50001001", day, Money::FromCents(100), "R1    ", "", ""};
  SealedFields b = a;
  // One cent is the only difference between the two lines.
  b.TRNAMT = Money::FromCents(101);
  BatchSeal one, two;
  EXPECT_EQ(LineDigestHex(one.Add(a)).size(), kDigestHexWidth);
  EXPECT_NE(LineDigestHex(one.Add(a)), LineDigestHex(two.Add(b)));
}

}  // namespace
}  // namespace kav
