/*
 * Tests a DES cipher class at two levels: blocks in memory and whole enciphered files. The memory
 * tests compare with fixed answers, then check key rules, leftover bytes and use on two threads.
 * The file tests share a temporary folder: the fixture's Encrypt leaves cipher.dat there, and the
 * tests decipher it, cut it or alter its header. Failed calls must return 0 and leave an existing
 * target unchanged, so the target is filled with known text beforehand.
 */
#include "analysis/core/des_enc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

using plat::testing::TempDir;

// Gives upper-case digits, as the expected strings are compared exactly. The unsigned loop
// variable keeps bytes from 0x80 up from giving a negative index.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}
// Takes two digits at a time and ignores an odd last one.
std::string Unhex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}
// Takes the data by value and enciphers that copy in place, so the caller's string stays unchanged
// and source and target coincide.
std::string Enc(const CDesEnc& des, std::string data) {
  des.Encrypt(data.data(), data.data(), data.size());
  return data;
}
std::string Dec(const CDesEnc& des, std::string data) {
  des.Decrypt(data.data(), data.data(), data.size());
  return data;
}

// Worked out by tests/des_vectors.py, a separate bit-by-bit model of the cipher.
struct Vector {
  // The key is plain text, while the other two members are hexadecimal and stand for whole 8-byte
  // blocks.
  const char* key;
  const char* plain;
  const char* cipher;
};
// The thread test picks entries 0 and 5 by index, one with a single key and one with a triple key,
// so new entries belong at the end.
constexpr Vector kVectors[] = {
    {"12345678", "0000000000000000", "F9F1D6641682D19D"},
    {"12345678", "0123456789ABCDEF", "AFD8924D37A474A6"},
    {"zenterm", "4142434445464748", "7CA7DDB576ADC6D6"},
    {"abcdefgh9", "4142434445464748", "FB86150FE2B86DFC"},
    {"KDWQ2ZLXGJSUEQO9", "4142434445464748", "C81DA1DC75A85431"},
    {"KDWQ2ZLXGJSUEQO9", "0123456789ABCDEF", "4D7EE98A6BBD1CDF"},
    {"KDWQ2ZLXGJSUEQO9", "4B445751325A4C58474A535545514F39", "D8EEFE99998C59DF355DAD07332F1A4C"},
    // Nine blocks: the cipher works on several blocks at a time, then on those left over.
    {"12345678",
     "0B30557A9FC4E90E33587DA2C7EC11365B80A5CAEF14395E83A8CDF2173C6186ABD0F51A3F6489AED3F81D42678CB1D6FB20456A8FB4D9FE23486D92B7DC01264B7095BADF04294E",
     "9D21A8EDFE4B578E3D9C35A56CDC3A413036CEEE199AE31DB8A0A8E31799A56C100E7B3B280B6BA83E6F6AB4D58521FFC6167B2BCC6D93589D4CB8EA3C94AC2F76DDA1A8FC7C107E"},
    {"KDWQ2ZLXGJSUEQO9",
     "0B30557A9FC4E90E33587DA2C7EC11365B80A5CAEF14395E83A8CDF2173C6186ABD0F51A3F6489AED3F81D42678CB1D6FB20456A8FB4D9FE23486D92B7DC01264B7095BADF04294E",
     "A566456F5548FD104CFB6399647BB5EE27FDCC97F10F340B37C2717DE996830DAD6EA1F615DE8822688A5581CE440523C01A3616D74B187534DE74A8879C296DB58A430982485EFC"},
};

TEST(CDesEnc, KnownAnswersForSingleAndTripleKeys) {
  for (const Vector& v : kVectors) {
    CDesEnc des(v.key);
    // More than 8 characters make a key triple: a 7-character key is single, a 9-character one
    // triple.
    EXPECT_EQ(des.IsTriple(), std::strlen(v.key) > 8) << v.key;
    EXPECT_EQ(Hex(Enc(des, Unhex(v.plain))), v.cipher) << v.key << " " << v.plain;
    EXPECT_EQ(Hex(Dec(des, Unhex(v.cipher))), v.plain) << v.key << " " << v.cipher;
  }
}

TEST(CDesEnc, KeyRulesAndBlockBoundaries) {
  std::string block = "ABCDEFGH";
  CDesEnc single("12345678");
  // Equal halves of a triple key give single DES; the top bit of each key byte is ignored.
  EXPECT_EQ(Enc(CDesEnc("1234567812345678"), block), Enc(single, block));
  // 0xB1 is '1' (0x31) with the top bit set, and so on up to 0xB8 for '8'.
  EXPECT_EQ(Enc(CDesEnc("\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8"), block), Enc(single, block));
  // A second key shorter than 8 characters is zero-filled.
  EXPECT_NE(Enc(CDesEnc("12345678A"), block), Enc(single, block));

  // Only whole blocks change; output and input may differ or coincide.
  std::string in = "0123456789abc";
  // 13 bytes are one block and five left over. The asterisks show that those five are not even
  // copied to the output; in place, they simply remain plain text.
  std::string out(13, '*');
  single.Encrypt(out.data(), in.data(), in.size());
  EXPECT_EQ(out.substr(8), "*****");
  EXPECT_EQ(out.substr(0, 8), Enc(single, in).substr(0, 8));
  EXPECT_EQ(Enc(single, in).substr(8), "89abc");

  CDesEnc refused("12345678");
  // Null, empty and 17 characters, one more than two full keys. The cast gives the list a single
  // element type, which a bare nullptr would prevent.
  for (const char* bad : {static_cast<const char*>(nullptr), "", "12345678901234567"}) {
    EXPECT_EQ(refused.SetKey(bad), 0);
  }
  EXPECT_EQ(Enc(refused, block), Enc(single, block));   // the old key stays
  CDesEnc none(nullptr);
  EXPECT_FALSE(none.HasKey());
  // Without a key the data passes through unchanged.
  EXPECT_EQ(Enc(none, block), block);
}

TEST(CDesEnc, ObjectsEncipherOnSeveralThreadsAtOnce) {
  // Each thread has its own cipher object, so a mismatch would point to state shared between
  // objects. The result goes to a flag that the main thread reads only after joining.
  auto work = [](const char* key, const char* plain, const char* cipher, bool& ok) {
    CDesEnc des(key);
    std::string p = Unhex(plain);
    ok = true;
    for (int i = 0; i < 2000 && ok; ++i) ok = Hex(Enc(des, p)) == cipher && Dec(des, Unhex(cipher)) == p;
  };
  // Starting as false, the flags also fail the test if the work never runs. std::ref is needed
  // because std::thread copies its arguments.
  bool ok1 = false, ok2 = false;
  std::thread a(work, kVectors[0].key, kVectors[0].plain, kVectors[0].cipher, std::ref(ok1));
  std::thread b(work, kVectors[5].key, kVectors[5].plain, kVectors[5].cipher, std::ref(ok2));
  a.join();
  b.join();
  EXPECT_TRUE(ok1);
  EXPECT_TRUE(ok2);
}

class DesFileForm : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir / name; }
  // Writes plain.txt and enciphers it to cipher.dat, replacing those of an earlier call; true
  // means that EncryptFile returned 1.
  bool Encrypt(const std::string& plain, const char* key = kTradeLogKeyText) {
    dir.Write("plain.txt", plain);
    return CDesEnc(key).EncryptFile(Path("plain.txt").c_str(), Path("cipher.dat").c_str()) == 1;
  }
  std::string Read(const char* name) const { return plat::ReadFileBytes(Path(name)).value_or("<missing>"); }

  TempDir dir;
};

TEST_F(DesFileForm, HeaderKeyCheckAndBodyMatchTheModel) {
  ASSERT_TRUE(Encrypt("0123456789abcdefghij"));
  // Two little-endian numbers come first: 1, then the plain length 0x14 = 20. The next 16 bytes
  // are the key enciphered with itself, as in the seventh known answer. The 20 plain bytes fill
  // three blocks, so the body has 24 bytes and the file 48.
  EXPECT_EQ(Hex(Read("cipher.dat")),
            "0100000014000000D8EEFE99998C59DF355DAD07332F1A4C"
            "FB50D01B02FDC2D3EFC1DB08CAB1CE9CE91D445E45AAECAE");
}

TEST_F(DesFileForm, PiecesRoundTripToTheExactLength) {
  struct Case { std::size_t plain, enciphered; };
  // The file size is 24 bytes of header plus the plain length rounded up to 8: 10241 becomes 10248
  // + 24 = 10272. An empty file is a header alone.
  for (const Case& c : {Case{0, 24}, Case{1, 32}, Case{10240, 10264}, Case{10241, 10272}, Case{25000, 25024}}) {
    std::string plain(c.plain, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 31 + 7);
    ASSERT_TRUE(Encrypt(plain)) << c.plain;
    EXPECT_EQ(Read("cipher.dat").size(), c.enciphered);
    ASSERT_EQ(CDesEnc(kTradeLogKeyText).DecryptFile(Path("cipher.dat").c_str(), Path("back.txt").c_str()), 1);
    EXPECT_EQ(Read("back.txt"), plain) << c.plain;
  }
}

// DecryptFile: each count read is brought up to a multiple of 8 and the
// sum is compared with the stored plain length.
TEST_F(DesFileForm, CountsReadRoundedUpAreComparedWithTheStoredLength) {
  struct Case {
    std::size_t plain;   // stored plain length
    std::size_t body;    // enciphered body bytes kept after the header
    int result;
  };
  // A file passes when the rounded sum reaches the stored length. For 100 plain bytes, a body of
  // 97 counts as 104 and passes, while 96 stays 96 and fails. For 10245, a body of 10241 passes as
  // 10248, but 10240 falls short.
  const Case cases[] = {
      {100, 104, 1},   {100, 100, 1},   {100, 97, 1},     {100, 96, 0},       {100, 92, 0},     {96, 96, 1},
      {96, 95, 1},     {96, 88, 0},     {1, 1, 1},        {1, 0, 0},          {10245, 10248, 1}, {10245, 10241, 1},
      {10245, 10240, 0}, {10240, 10240, 1}, {10240, 10233, 1}, {10240, 10232, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.plain << " plain bytes, " << c.body << " body bytes");
    std::string plain(c.plain, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 7 + 3);
    ASSERT_TRUE(Encrypt(plain));
    // Keeps the 24-byte header whole, so only the body length decides the result.
    dir.Write("cut.dat", Read("cipher.dat").substr(0, 24 + c.body));
    dir.Write("back.txt", "before");
    const int result = CDesEnc(kTradeLogKeyText).DecryptFile(Path("cut.dat").c_str(), Path("back.txt").c_str());
    EXPECT_EQ(result, c.result);
    const std::string back = Read("back.txt");
    if (c.result == 1) {
      // The whole blocks read decipher to the plain bytes; the stored length is kept.
      EXPECT_EQ(back.size(), c.plain);
      // Only blocks read in full can be compared. A body of 97 bytes has 12 of them, so 96 bytes
      // are checked; a body of 1 has none, and just the size is checked.
      const std::size_t whole = std::min(c.plain, c.body / 8 * 8);
      EXPECT_EQ(back.substr(0, whole), plain.substr(0, whole));
    } else {
      EXPECT_EQ(back, "before");   // written to a temporary file, renamed only on success
    }
  }
  EXPECT_EQ(plat::ListDir(dir.path(), ".*").size(), 0u);   // no temporary files left behind
}

TEST_F(DesFileForm, FailuresLeaveTheTargetAlone) {
  ASSERT_TRUE(Encrypt(std::string(100, 'p')));
  dir.Write("target.txt", "precious");
  const std::string target = Path("target.txt");
  auto decrypt = [&](const char* key, const std::string& source) {
    return CDesEnc(key).DecryptFile(source.c_str(), target.c_str());
  };
  // The last character differs by its lowest bit only ('8' is 0x38, '9' is 0x39). The next key is
  // the first half alone, which makes the cipher single.
  EXPECT_EQ(decrypt("KDWQ2ZLXGJSUEQO8", Path("cipher.dat")), 0);   // wrong key
  EXPECT_EQ(decrypt("KDWQ2ZLX", Path("cipher.dat")), 0);
  EXPECT_EQ(decrypt(kTradeLogKeyText, Path("missing.dat")), 0);

  std::string good = Read("cipher.dat");
  // 20 bytes end inside the 24-byte header.
  dir.Write("short.dat", good.substr(0, 20));
  EXPECT_EQ(decrypt(kTradeLogKeyText, Path("short.dat")), 0);   // header cut short
  // 100 plain bytes give a body of 104. Without its last block 96 remain, fewer than the stored
  // 100.
  dir.Write("cut.dat", good.substr(0, good.size() - 8));
  EXPECT_EQ(decrypt(kTradeLogKeyText, Path("cut.dat")), 0);     // body cut short
  std::string v2 = good;
  // Changes the first header number from 1 to 2 and leaves the key check and body intact.
  v2[0] = 2;
  dir.Write("v2.dat", v2);
  EXPECT_EQ(decrypt(kTradeLogKeyText, Path("v2.dat")), 0);
  EXPECT_EQ(Read("target.txt"), "precious");

  // Enciphering must keep an existing target too when its source cannot be read. The next call has
  // a good source but a folder that does not exist.
  EXPECT_EQ(CDesEnc(kTradeLogKeyText).EncryptFile(Path("missing.txt").c_str(), target.c_str()), 0);
  EXPECT_EQ(CDesEnc(kTradeLogKeyText).EncryptFile(Path("plain.txt").c_str(), Path("no/such/dir/x").c_str()), 0);
  EXPECT_EQ(Read("target.txt"), "precious");
  EXPECT_EQ(plat::ListDir(dir.path(), ".*").size(), 0u);   // no temporary files left behind
}

}  // namespace
}  // namespace zenterm
