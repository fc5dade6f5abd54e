/*
 * Checks the package format byte by byte, then the slots, typed readers, text form, pool and field
 * dictionary behind it. The wire tests fill a package through the put methods and compare what
 * WriteBuffer produces with literal bytes; the read tests feed literal bytes to ReadBuffer, and
 * the random test joins both directions. The group has to be set before PutField, because the
 * dictionary is looked up by group and FID. Tests that expect a log line create a DailyLogCapture
 * first, so that the line lands in its temporary folder.
 */
#include "orderclient/comm/field_package.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "log_capture.h"
#include "orderclient/comm/protocol_fields.h"

namespace corvord {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A package that WriteBuffer refuses gives 0 or less and so comes back here as an empty vector,
// never as a partly filled one.
Bytes Write(const TISO8583Package& p, int size = 10240) {
  Bytes buf(static_cast<std::size_t>(size));
  int n = p.WriteBuffer(buf.data(), size);
  buf.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
  return buf;
}

// The field area of a written package (after the 15-byte header).
Bytes Fields(const TISO8583Package& p) {
  // A refused package has no header either, and gives the same empty result as a package without
  // fields.
  Bytes all = Write(p);
  return all.size() < 15 ? Bytes{} : Bytes(all.begin() + 15, all.end());
}

// Sets the group straight away, since PutField throws on a package that has none.
PackagePtr NewPackage(int group, int protocol) {
  PackagePtr p = AllocatePackageHeld();
  p->group = static_cast<std::uint16_t>(group);
  p->protocol = static_cast<std::uint16_t>(protocol);
  return p;
}

TEST(FieldPackageWire, EmptyPackageIsTheFifteenByteHeader) {
  PackagePtr p = NewPackage(2, 0x2001);
  // The first four bytes hold the size of what follows byte 6: 15 - 6 = 9. Bytes 6 and 7 carry the
  // group, 8 and 9 the protocol, and the last two the size of the field area, here 0.
  EXPECT_EQ(Write(*p), (Bytes{0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x02, 0x20, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00}));
}

TEST(FieldPackageWire, OrderFieldsInFidOrderWithDictionaryDecimals) {
  PackagePtr p = NewPackage(2, 0x2001);
  p->PutField(37, 5);           // Vol, put first, written last
  p->PutField(30, 3512.4);      // Price, 4 decimals
  p->PutField(8, "8001");       // UserNO
  // A field is a two-byte FID, a descriptor and the data. In 0xA4 the high half says text and the
  // low half 4 bytes. In 0x44 the high half is the number of decimals and the low half the length:
  // 3512.4 * 10000 = 35124000 = 0x0217F320. The field area is 7 + 7 + 4 = 18 = 0x12 bytes, and the
  // leading size is 33 - 6 = 27 = 0x1B.
  EXPECT_EQ(Write(*p), (Bytes{0x00, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x00, 0x02, 0x20, 0x01, 0x00, 0x01, 0x00, 0x00, 0x12,
                              0x00, 0x08, 0xA4, 0x38, 0x30, 0x30, 0x31,
                              0x00, 0x1E, 0x44, 0x02, 0x17, 0xF3, 0x20,
                              0x00, 0x25, 0x01, 0x05}));
}

TEST(FieldPackageWire, IntegersAreSignAndMagnitude) {
  struct Case {
    std::int64_t value;
    Bytes field;   // descriptor and data
  };
  // The top bit of the first data byte is the sign and the rest is the magnitude. So 128 needs a
  // leading zero byte, as a lone 0x80 would carry the sign bit, and -300 is 0x012C with that bit
  // set: 0x81 0x2C. The largest magnitude that is kept has 18 nines.
  const Case cases[] = {
      {0, {0x01, 0x00}},
      {1, {0x01, 0x01}},
      {-1, {0x01, 0x81}},
      {127, {0x01, 0x7F}},
      {128, {0x02, 0x00, 0x80}},
      {-300, {0x02, 0x81, 0x2C}},
      {999'999'999'999'999'999, {0x08, 0x0D, 0xE0, 0xB6, 0xB3, 0xA7, 0x63, 0xFF, 0xFF}},
      {-999'999'999'999'999'999, {0x08, 0x8D, 0xE0, 0xB6, 0xB3, 0xA7, 0x63, 0xFF, 0xFF}},
      {1'000'000'000'000'000'000, {0x01, 0x00}},   // out of range: the integer 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    PackagePtr p = NewPackage(2, 0x2001);
    p->PutField(9, c.value);
    Bytes want{0x00, 0x09};
    want.insert(want.end(), c.field.begin(), c.field.end());
    EXPECT_EQ(Fields(*p), want);
  }
}

TEST(FieldPackageWire, FloatsAndTheirCoercions) {
  struct Case {
    const char* name;
    int group, fid;
    double value;
    // PutField turns a tiny double into the integer 0, whereas PutFloat keeps the float kind; this
    // flag picks the path.
    bool viaPutFloat;
    Bytes field;
  };
  // The value is scaled by its decimals and rounded, with ties going to the even number: 0.125 at
  // 2 decimals is 12.5 and becomes 12, 0.375 is 37.5 and becomes 38. 5.0 at 4 decimals is 50000 =
  // 0xC350, which takes a leading zero byte to keep the sign bit clear. 1e15 is a valid float, but
  // at 4 decimals it scales to 1e19, past the integer range, so 0 is written.
  const Case cases[] = {
      // Vol has 0 decimals in the dictionary: floats there go with 4.
      {"float under a 0-decimal field", 2, 37, 5.0, false, {0x00, 0x25, 0x43, 0x00, 0xC3, 0x50}},
      {"8 decimals", 1, 47, 0.00012345, false, {0x00, 0x2F, 0x82, 0x30, 0x39}},
      {"no dictionary entry", 2, 200, 1.5, false, {0x00, 0xC8, 0x42, 0x3A, 0x98}},
      {"negative", 2, 30, -2.5, false, {0x00, 0x1E, 0x42, 0xE1, 0xA8}},
      {"half rounds down to even", 1, 70, 0.125, false, {0x00, 0x46, 0x21, 0x0C}},
      {"half rounds up to even", 1, 70, 0.375, false, {0x00, 0x46, 0x21, 0x26}},
      {"tiny put becomes the integer 0", 2, 37, 1e-8, false, {0x00, 0x25, 0x01, 0x00}},
      {"tiny PutFloat stays a float 0", 2, 37, 1e-8, true, {0x00, 0x25, 0x41, 0x00}},
      {"huge put becomes the integer 0", 2, 30, 1e19, false, {0x00, 0x1E, 0x01, 0x00}},
      {"scaled beyond the range writes 0", 2, 30, 1e15, false, {0x00, 0x1E, 0x41, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackagePtr p = NewPackage(c.group, 1);
    if (c.viaPutFloat)
      p->PutFloat(c.fid, c.value);
    else
      p->PutField(c.fid, c.value);
    EXPECT_EQ(Fields(*p), c.field);
  }
}

TEST(FieldPackageWire, TextLengthsPickShortOrLongForm) {
  PackagePtr p = NewPackage(2, 0x2001);
  p->PutField(3, std::string(15, 'a'));
  Bytes f = Fields(*p);
  // The short form has room for lengths up to 15 in the descriptor's low half: 2 + 1 + 15 = 18
  // bytes.
  ASSERT_EQ(f.size(), 18u);
  EXPECT_EQ(f[2], 0xAF);

  p->PutField(3, std::string(16, 'b'));
  f = Fields(*p);
  // From 16 bytes on, a length byte follows the descriptor, so the size is 2 + 2 + 16 = 20. The
  // second put replaces the first under the same FID, which leaves one field to measure.
  ASSERT_EQ(f.size(), 20u);
  EXPECT_EQ(f[2], 0xB0);
  EXPECT_EQ(f[3], 16);

  p->PutField(3, std::string(4095, 'c'));
  f = Fields(*p);
  // The long form has 12 bits of length, four in the descriptor and eight in the next byte. 4095
  // is 0xFFF and fills them all, so this is the longest text that can be sent.
  ASSERT_EQ(f.size(), 4099u);
  EXPECT_EQ(f[2], 0xBF);
  EXPECT_EQ(f[3], 0xFF);
}

// A field that does not fit is never sent emptied, cut or left out: the package cannot be
// written at all, whichever put it came through, until it is cleared.
TEST(FieldPackageWire, AFieldThatDoesNotFitMakesThePackageUnwritable) {
  testing::DailyLogCapture log;
  std::uint8_t buf[16384];
  // Each put runs on a package that already holds FID 8. The loop from 100 to 164 offers 65 more
  // fields, of which 63 find a slot and the last two do not.
  struct {
    const char* name;
    std::function<void(TISO8583Package&)> put;
    const char* logged;
  } cases[] = {
      {"4096 bytes", [](TISO8583Package& p) { p.PutField(3, std::string(4096, 'x')); }, "字符串长度越界"},
      {"10 kB", [](TISO8583Package& p) { p.PutField(3, std::string(10240, 'y')); }, "字符串长度越界"},
      {"10 kB of GBK", [](TISO8583Package& p) { p.PutStrGbk(3, std::string(10240, 'z')); }, "字符串长度越界"},
      {"a 65th field", [](TISO8583Package& p) { for (int f = 100; f < 165; ++f) p.PutInt(f, f); }, "字段已满"},
      {"FID 256", [](TISO8583Package& p) { p.PutInt(256, 1); }, "fid>constMaxFID"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackagePtr p = NewPackage(2, 0x2001);
    p->PutField(8, "8001");
    c.put(*p);
    EXPECT_FALSE(p->Fits());
    EXPECT_EQ(p->WriteBuffer(buf, sizeof buf), 0);
    EXPECT_TRUE(log.Contains(c.logged));
    // The field put afterwards does not make it whole again; a clear does.
    p->PutField(3, "ok");
    EXPECT_EQ(p->WriteBuffer(buf, sizeof buf), 0);
    p->Clear();
    // Group and protocol are filled in anew after the clear, the group ahead of the put that
    // depends on it.
    p->group = 2;
    p->protocol = 0x2001;
    p->PutField(8, "8001");
    EXPECT_TRUE(p->Fits());
    EXPECT_GT(p->WriteBuffer(buf, sizeof buf), 0);
  }
  EXPECT_TRUE(log.Contains("TISO8583Package.WriteBuffer 有字段没有放入数据包，不能发送"));
}

TEST(FieldPackageWire, BufferTooSmallWritesNothingPastItsEnd) {
  testing::DailyLogCapture log;
  PackagePtr p = NewPackage(2, 0x2001);
  p->PutField(8, "8001");
  // The package needs 15 + 7 = 22 bytes. The buffer has 21 but the first call is told 20, so the
  // last byte shows any write past the stated size.
  Bytes buf(21, 0xEE);
  EXPECT_EQ(p->WriteBuffer(buf.data(), 20), 0);
  EXPECT_EQ(buf[20], 0xEE);
  // 14 is one byte less than the header alone needs.
  EXPECT_EQ(p->WriteBuffer(buf.data(), 14), 0);
  EXPECT_TRUE(log.Contains("TISO8583Package.WriteBuffer 指针越界"));
  EXPECT_EQ(p->WriteBuffer(buf.data(), 22 - 1), 0);
  Bytes exact(22);
  // A buffer of exactly the needed size is enough; no spare byte is asked for.
  EXPECT_EQ(p->WriteBuffer(exact.data(), 22), 22);
}

TEST(FieldPackageWire, CertificateCellOnlyUnderItsField) {
  testing::DailyLogCapture log;
  const std::uint8_t cert[] = {1, 2, 3};
  TISO8583Cell cell{3, cert};
  PackagePtr p = NewPackage(1, 0x1001);
  p->PutCell(121, &cell);
  // The cell goes out as descriptor 0xE0, a length byte of 3 and then its bytes.
  EXPECT_EQ(Fields(*p), (Bytes{0x00, 0x79, 0xE0, 0x03, 1, 2, 3}));

  // An integer there is an integer, never taken for a cell's address.
  p->PutInt(121, 7);
  EXPECT_EQ(Fields(*p), (Bytes{0x00, 0x79, 0x01, 0x07}));

  // A cell anywhere else is refused.
  PackagePtr q = NewPackage(2, 0x2001);
  q->PutCell(5, &cell);
  EXPECT_EQ(Fields(*q), Bytes{});
  EXPECT_TRUE(log.Contains("数据包对象中出现了非法数据类型"));
}

// ReadBuffer returns the bytes it consumed for a package, 0 when the input holds no package yet or
// only a heartbeat, and -1 for malformed input. A caller has to tell 0 from -1, since only the
// second means the bytes are bad.
TEST(FieldPackageRead, HeaderCasesAndMalformedFields) {
  struct Case {
    const char* name;
    Bytes bytes;
    int result;
  };
  const Bytes head{0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x02, 0x20, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00};
  // Adjusts the leading size but leaves the field area size in bytes 13 and 14 at 0. The good
  // field still reads as 15 + 4 = 19 bytes, so the reader goes by the leading size.
  auto with = [&](Bytes fields) {
    Bytes b = head;
    b[3] = static_cast<std::uint8_t>(9 + fields.size());
    b.insert(b.end(), fields.begin(), fields.end());
    return b;
  };
  // Each bad entry breaks one rule: groups run from 1 to 3, 0xA5 announces five bytes where one
  // follows, and 0xB0 0x10 announces 16 where one follows. In the frame case the size grows from
  // 13 to 23, announcing 29 bytes when 19 are there.
  const Case cases[] = {
      {"six bytes", {0x00, 0x00, 0x00, 0x09, 0x00, 0x00}, 0},
      {"heartbeat length 6", {0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00}, 0},
      {"header only", head, 15},
      {"bad group", [&] { Bytes b = with({0x00, 0x01, 0x01, 0x05}); b[7] = 4; return b; }(), -1},
      {"type 12", with({0x00, 0x01, 0xC1, 0x05}), -1},
      {"type 9", with({0x00, 0x01, 0x91, 0x05}), -1},
      {"fid 256", with({0x01, 0x00, 0x01, 0x05}), -1},
      {"field past the end", with({0x00, 0x08, 0xA5, 0x38}), -1},
      {"long text past the end", with({0x00, 0x08, 0xB0, 0x10, 0x41}), -1},
      {"integer beyond the range", with({0x00, 0x01, 0x08, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), -1},
      {"fifteen-byte integer", with({0x00, 0x01, 0x0F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), -1},
      {"frame longer than the bytes", [&] { Bytes b = with({0x00, 0x01, 0x01, 0x05}); b[3] += 10; return b; }(), -1},
      {"good field", with({0x00, 0x01, 0x01, 0x05}), 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackagePtr p = AllocatePackageHeld();
    EXPECT_EQ(p->ReadBuffer(c.bytes.data(), static_cast<int>(c.bytes.size())), c.result);
  }
}

TEST(FieldPackageRead, FixedPointComesBackAsFloatAndTinyAsInteger) {
  PackagePtr p = AllocatePackageHeld();
  Bytes b{0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x02, 0x20, 0x01, 0x00, 0x01, 0x00, 0x00, 0x0B,
          0x00, 0x1E, 0x44, 0x02, 0x17, 0xF3, 0x20,    // 3512.4
          0x00, 0x21, 0x81, 0x01};                     // 1e-8: too small, the integer 0
  // The leading size 0x14 is 20, and with the 6 bytes up to its end this makes the 26 consumed.
  // The descriptor 0x81 means 8 decimals and one byte, so its data 1 stands for 1e-8.
  ASSERT_EQ(p->ReadBuffer(b.data(), static_cast<int>(b.size())), 26);
  EXPECT_EQ(p->group, 2);
  EXPECT_EQ(p->protocol, 0x2001);
  EXPECT_EQ(p->GetField(30).kind(), FieldKind::Float);
  EXPECT_DOUBLE_EQ(p->GetField(30).AsFloat(), 3512.4);
  EXPECT_EQ(p->GetField(33).kind(), FieldKind::Integer);
  EXPECT_EQ(p->GetField(33).AsInteger(), 0);
}

TEST(FieldPackageRead, RandomPackagesRoundTrip) {
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 rng(20100506);
  for (int round = 0; round < 200; ++round) {
    PackagePtr p = NewPackage(1 + static_cast<int>(rng() % 3), static_cast<int>(rng() % 0x10000));
    // At most 63 puts, so the 64 slots cannot run out and the write must succeed; a repeated FID
    // only reuses its slot.
    int fields = static_cast<int>(rng() % 64);
    for (int i = 0; i < fields; ++i) {
      int fid = static_cast<int>(rng() % 256);
      // FID 121 of group 1 is kept for the certificate cell, which has its own test.
      if (p->group == 1 && fid == 121) continue;
      switch (rng() % 3) {
        // The 32-bit random number less 2^31 covers both signs, from -2147483648 to 2147483647.
        case 0: p->PutField(fid, static_cast<std::int64_t>(rng()) - 0x80000000LL); break;
        case 1: {
          const TProtocolField* e = GetProtocolField(p->group, fid);
          // Follows the writer's own choice of decimals: the dictionary's when above 0, otherwise
          // 4. The value is then a whole number after scaling, so rounding loses nothing and the
          // round trip can be compared. At 8 decimals the smallest value, 1e-8, is already the
          // integer 0 after the put, so the kinds still agree.
          int d = e && e->decimals > 0 ? e->decimals : 4;
          double scale = 1;
          for (int k = 0; k < d; ++k) scale *= 10;
          p->PutField(fid, static_cast<double>(1 + rng() % 1000000) / scale);
          break;
        }
        default: {
          std::string text;
          // Up to 39 letters plus the two Chinese characters give lengths on both sides of the
          // 15-byte limit, so the short and the long form are both used.
          for (std::size_t n = rng() % 40; n > 0; --n) text += static_cast<char>('A' + rng() % 26);
          text += "中文";
          p->PutField(fid, text);
        }
      }
    }
    Bytes image = Write(*p);
    ASSERT_FALSE(image.empty());
    PackagePtr q = AllocatePackageHeld();
    ASSERT_EQ(q->ReadBuffer(image.data(), static_cast<int>(image.size())), static_cast<int>(image.size()));
    EXPECT_EQ(q->group, p->group);
    EXPECT_EQ(q->protocol, p->protocol);
    EXPECT_EQ(q->FieldCount(), p->FieldCount());
    // Goes through the whole FID range, not just the ones put, so a field that turned up from
    // nowhere would show as a difference in kind.
    for (int fid = 0; fid < 256; ++fid) {
      FieldValue a = p->GetField(fid), b = q->GetField(fid);
      ASSERT_EQ(a.kind(), b.kind()) << "fid " << fid;
      if (a.kind() == FieldKind::Float) {
        EXPECT_DOUBLE_EQ(a.AsFloat(), b.AsFloat()) << "fid " << fid;
      } else if (a.kind() == FieldKind::Integer) {
        EXPECT_EQ(a.AsInteger(), b.AsInteger()) << "fid " << fid;
      } else if (a.kind() == FieldKind::Text) {
        EXPECT_EQ(a.AsTextGbk(), b.AsTextGbk()) << "fid " << fid;
      }
    }
  }
}

TEST(FieldPackageSlots, RepeatedFidKeepsItsSlotAndThe65thHasNone) {
  PackagePtr p = NewPackage(2, 0x2001);
  p->PutField(8, "a");
  p->PutField(8, "b");
  EXPECT_EQ(p->FieldCount(), 1);
  EXPECT_EQ(p->FStr(8), "b");

  PackagePtr q = NewPackage(2, 0x2001);
  // The value is FID + 1, so a value read from the wrong slot would not match; the 64 fields fill
  // the package completely.
  for (int fid = 0; fid < 64; ++fid) q->PutField(fid, fid + 1);
  Bytes image = Write(*q);
  PackagePtr r = AllocatePackageHeld();
  ASSERT_GT(r->ReadBuffer(image.data(), static_cast<int>(image.size())), 0);
  EXPECT_EQ(r->FieldCount(), 64);
  EXPECT_EQ(r->FByte(63), 64);
  // The 65th is not kept, and the package that lacks it is not written.
  q->PutField(64, 65);
  EXPECT_EQ(q->FieldCount(), 64);
  EXPECT_FALSE(q->HasField(64));
  // A field that was refused reads like one never put: the reader hands back the caller's default.
  EXPECT_EQ(q->FByte(64, -7), -7);
  EXPECT_FALSE(q->Fits());
}

TEST(FieldPackageSlots, PutBeforeTheGroupRaisesAndLogs) {
  testing::DailyLogCapture log;
  PackagePtr p = AllocatePackageHeld();
  // EXPECT_THROW cannot look at the message, which is why the first case uses try and catch.
  try {
    p->PutField(8, "8001");
    FAIL() << "no exception";
  } catch (const PackageError& e) {
    EXPECT_STREQ(e.what(), "先填写组编号再填写字段：Fid=8 Value=8001");
  }
  // FID 13 holds a password, so the error may log the call but must keep the value out of the log.
  EXPECT_THROW(p->PutField(13, "secret"), PackageError);
  EXPECT_TRUE(log.Contains("TISO8583Package.PutField"));
  EXPECT_FALSE(log.Contains("secret"));
  EXPECT_EQ(p->FieldCount(), 0);
}

TEST(FieldPackageReaders, ConversionsAndDefaults) {
  PackagePtr p = NewPackage(2, 0x2001);
  p->PutField(38, "2010-05-06 09:30:00");
  p->PutField(58, "20100506");
  p->PutField(59, "2010-5-6");
  p->PutField(37, 5);
  p->PutField(30, 3512.4);
  p->PutField(29, "1");
  p->PutField(3, "错误");
  p->PutField(20, "12x");
  p->PutChar(24, 'A');
  EXPECT_EQ(p->FDate(38), "2010-05-06");
  EXPECT_EQ(p->FTime(38), "09:30:00");
  // FDate yields nothing for a text of 8 characters, even when its digits form a date, while FTime
  // below returns the same text whole without checking that it is a time.
  EXPECT_EQ(p->FDate(58), "");
  EXPECT_EQ(p->FDate(59), "");   // 8 characters
  EXPECT_EQ(p->FTime(58), "20100506");
  EXPECT_EQ(p->FStr(37), "5");
  EXPECT_EQ(p->FStr(30), "3512.4");
  EXPECT_EQ(p->FStr(3), "错误");
  EXPECT_EQ(p->FStr(99, "none"), "none");
  EXPECT_EQ(p->FChar(29, '0'), '1');
  EXPECT_EQ(p->FChar(24), 'A');
  EXPECT_EQ(p->FChar(99, '3'), '3');
  EXPECT_EQ(p->FByte(29), 1);
  // The fraction is dropped, and despite the method's name the result is not cut to one byte.
  EXPECT_EQ(p->FByte(30), 3512);
  // "12x" is not a number as a whole, so the default comes back rather than the leading 12.
  EXPECT_EQ(p->FByte(20, -1), -1);
  EXPECT_EQ(p->FByte(99, 42), 42);
  EXPECT_DOUBLE_EQ(p->FFloat(37), 5.0);
  EXPECT_EQ(FloatText(1e-5), "1E-5");
  EXPECT_EQ(FloatText(0.5), "0.5");
}

TEST(FieldPackageText, ToStringNamesFieldsAndMasksSecrets) {
  PackagePtr p = NewPackage(2, 0x2001);
  p->PutField(18, "IF1001");
  p->PutField(8, "8001");
  // Fields are listed by FID, not in the order of the puts: 8 comes before 18.
  EXPECT_EQ(p->ToString(), "协议组:02命令:$2001 @用户编号=8001 @合约=IF1001");
  EXPECT_EQ(p->ProtocolText(), "$22001");
  // The group sits above the 16 protocol bits: 2 * 0x10000 + 0x2001 = 0x22001.
  EXPECT_EQ(p->ProtocolID(), 0x22001u);
  p->protocol = 0x8001;
  // The protocol's 0x8000 bit is dropped and the group kept, so 0x28001 becomes 0x20001.
  EXPECT_EQ(p->BaseProtocolID(), 0x20001u);

  PackagePtr login = NewPackage(1, 0x1001);
  login->PutField(8, "8001");
  login->PutField(13, "pw-one");
  login->PutField(14, "pw-two");
  login->PutField(126, "pw-site");
  std::string text = login->ToString();
  // The three passwords share the prefix "pw-", so one search covers FIDs 13, 14 and 126.
  EXPECT_EQ(text.find("pw-"), std::string::npos) << text;
  EXPECT_NE(text.find("@口令=******"), std::string::npos) << text;
}

TEST(FieldPackagePool, RecycleReturnsOnceAndClears) {
  testing::DailyLogCapture log;
  TISO8583Package* p = AllocatePackage();
  p->group = 2;
  p->PutField(8, "8001");
  // Counted while p is out of the pool, so the first Recycle must add exactly one.
  int before = PackagePoolCount();
  p->Recycle();
  EXPECT_EQ(PackagePoolCount(), before + 1);
  EXPECT_TRUE(p->IsRecycled());
  // A second return must not add the package again, or the pool could later give the same object
  // to two owners.
  p->Recycle();
  EXPECT_EQ(PackagePoolCount(), before + 1);
  EXPECT_TRUE(log.Contains("重复回收了ISO8583包对象"));

  // A package from the pool has to look new whatever its last user left in it: no fields, group 0
  // and the recycled mark taken off.
  TISO8583Package* again = AllocatePackage();
  EXPECT_FALSE(again->IsRecycled());
  EXPECT_EQ(again->FieldCount(), 0);
  EXPECT_EQ(again->group, 0);
  // This overload also sets the caller's pointer to null, which makes the repeated call below
  // harmless.
  Recycle(again);
  EXPECT_EQ(again, nullptr);
  Recycle(again);   // nothing for none
}

TEST(ProtocolFields, DictionaryEntries) {
  // The totals are fixed per group, so adding or removing a dictionary entry means changing them
  // here too.
  int counts[3] = {0, 0, 0};
  for (int g = 1; g <= 3; ++g)
    for (int f = 0; f < 256; ++f)
      if (!ProtocolFieldEnglishName(g, f).empty()) {
        ++counts[g - 1];
        EXPECT_NE(GetProtocolField(g, f)->type, 0) << g << "/" << f;
      }
  EXPECT_EQ(counts[0], 106);
  EXPECT_EQ(counts[1], 88);
  EXPECT_EQ(counts[2], 106);

  // A group outside 1 to 3 or a FID above 255 gives null. An unused FID within the range gives an
  // entry whose type is 0, so callers must check both.
  EXPECT_EQ(GetProtocolField(0, 1), nullptr);
  EXPECT_EQ(GetProtocolField(2, 256), nullptr);
  const TProtocolField* price = GetProtocolField(2, 30);
  EXPECT_EQ(price->type, 5);
  EXPECT_EQ(price->decimals, 4);
  // The name is built from pointer and length, without relying on a terminating zero.
  EXPECT_EQ(std::string(price->englishName.text, price->englishName.length), "Price");
  EXPECT_EQ(GetProtocolField(1, 47)->decimals, 8);
  EXPECT_EQ(GetProtocolField(3, 50)->decimals, 0);
  EXPECT_EQ(GetProtocolField(2, 7)->type, 0);   // no entry
  EXPECT_EQ(ProtocolFieldName(1, 1), "发送者帐号");
  EXPECT_EQ(ProtocolFieldName(3, 4), "报文连");
  EXPECT_EQ(ProtocolFieldName(3, 44), "最新价");
}

}  // namespace
}  // namespace corvord
