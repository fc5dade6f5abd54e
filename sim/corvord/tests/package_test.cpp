/*
 * Checks the byte format of packages and frames: encoded images are compared with bytes written
 * out by hand, and decoded ones with the values put in. An image is a 15-byte header followed by
 * fields in id order, each a two-byte id, a byte with the type in its high nibble, and the data.
 * The last test goes one layer up and feeds a stream of frames to FrameCutter in two pieces.
 */
#include "sim/corvord/package.h"

#include <gtest/gtest.h>

namespace {

using sim::corvord::Bytes;
using sim::corvord::Cell;
using sim::corvord::DecodePackage;
using sim::corvord::EncodePackage;
using sim::corvord::FrameCutter;
using sim::corvord::Package;

// Adds no fields, so an image holds just what the test itself puts in.
Package Pkg(uint16_t group, uint16_t protocol) {
  Package p;
  p.group = group;
  p.protocol = protocol;
  return p;
}

TEST(CorvordPackage, ImagesHaveTheTerminalsExactBytes) {
  EXPECT_EQ(*EncodePackage(Pkg(2, 0x2001)), (Bytes{0, 0, 0, 9, 0, 0, 0, 2, 0x20, 1, 0, 1, 0, 0, 0}));

  Package p = Pkg(2, 0x2001);
  p.Text(8, "8001").Float(30, 3512.4).Int(37, 5);
  // The leading length is the image size less 6: 33 bytes give 0x1B. The header ends with the size
  // of the fields, 7 + 7 + 4 = 0x12. The price 3512.4 is stored as 35124000, or 0x0217F320, and
  // 0x44 means type 4 with four bytes.
  const Bytes want = {0, 0, 0, 0x1B, 0, 0, 0, 2, 0x20, 1, 0, 1, 0, 0, 0x12,  // header
                      0, 8, 0xA4, '8', '0', '0', '1',                        // UserNO text
                      0, 0x1E, 0x44, 0x02, 0x17, 0xF3, 0x20,                 // Price, 4 decimals
                      0, 0x25, 0x01, 0x05};                                  // Vol
  EXPECT_EQ(*EncodePackage(p), want);
}

// The top bit of the first byte is the sign, so 128 needs a zero byte in front to stay positive,
// and -300 is 0x012C with that bit set: 0x81 0x2C. Zero still takes one byte.
TEST(CorvordPackage, IntegersAreSignAndMagnitude) {
  const struct {
    int64_t v;
    Bytes data;
  } cases[] = {{0, {0}}, {1, {1}}, {-1, {0x81}}, {128, {0, 0x80}}, {-300, {0x81, 0x2C}}};
  for (const auto& c : cases) {
    Package p = Pkg(1, 0x1021);
    p.Int(6, c.v);
    const Bytes img = *EncodePackage(p);
    ASSERT_EQ(img.size(), 15 + 3 + c.data.size()) << c.v;
    EXPECT_EQ(img[17], c.data.size()) << c.v;  // type 0, the length in the low nibble
    EXPECT_EQ(Bytes(img.begin() + 18, img.end()), c.data) << c.v;
    Package back;
    ASSERT_GT(DecodePackage(img, back), 0);
    EXPECT_EQ(back.Num(6), c.v);
  }
}

TEST(CorvordPackage, FloatsUseTheFieldsDecimalsAndReadBackScaled) {
  Package p = Pkg(1, 0x1021);
  p.Float(87, 1234.5).Float(88, 0.1234).Float(37, 5);  // 2 decimals, 4 decimals, none of its own: 4
  const Bytes img = *EncodePackage(p);
  Package back;
  ASSERT_GT(DecodePackage(img, back), 0);
  EXPECT_DOUBLE_EQ(back.Dbl(87), 1234.5);
  EXPECT_NEAR(back.Dbl(88), 0.1234, 1e-12);
  EXPECT_DOUBLE_EQ(back.Dbl(37), 5.0);
  EXPECT_EQ(img[15 + 2] >> 4, 4);  // field 37 first in id order: type 4 (50000)
}

TEST(CorvordPackage, LongTextsAndCells) {
  Package p = Pkg(1, 0x2001);
  // Fifteen is the longest length a nibble can hold, so these two texts fall on either side of the
  // change to the longer form.
  p.Text(3, std::string(15, 'x')).Text(16, std::string(16, 'y'));
  p.fields[121] = Cell{Bytes(300, 0xAB)};
  const Bytes img = *EncodePackage(p);
  Package back;
  ASSERT_EQ(DecodePackage(img, back), int(img.size()));
  EXPECT_EQ(back.Str(3), std::string(15, 'x'));
  EXPECT_EQ(back.Str(16), std::string(16, 'y'));
  ASSERT_NE(back.CellOf(121), nullptr);
  EXPECT_EQ(back.CellOf(121)->bytes.size(), 300u);
  // The 16-character text is type 11 with its length in two parts.
  const Bytes sixteen = {0, 16, 0xB0, 16};
  EXPECT_NE(std::search(img.begin(), img.end(), sixteen.begin(), sixteen.end()), img.end());

  Package huge = Pkg(3, 0x1017);
  // A length of 4 bits plus one byte ends at 4095, so 4096 is the first size that cannot be
  // written and the encoder returns nothing.
  huge.Text(37, std::string(4096, 'z'));
  EXPECT_FALSE(EncodePackage(huge));
}

TEST(CorvordPackage, MalformedImagesAreRefused) {
  Package out;
  // DecodePackage returns the bytes it used, 0 when there is no package and -1 for a malformed
  // one. A bare 15-byte header counts as a package.
  EXPECT_EQ(DecodePackage(Bytes(6, 0), out), 0);  // a heartbeat holds no package
  EXPECT_EQ(DecodePackage(Bytes{0, 0, 0, 6, 0, 0, 0, 1, 0, 1, 0, 1}, out), 0);
  EXPECT_EQ(DecodePackage(Bytes{0, 0, 0, 9, 0, 0, 0, 2, 0x10, 0x11, 0, 1, 0, 0, 0}, out), 15);

  const struct {
    const char* what;
    Bytes image;
  } bad[] = {
      {"type 12", {0, 0, 0, 12, 0, 0, 0, 2, 0x10, 0x11, 0, 1, 0, 0, 3, 0, 8, 0xC1, 0x55}},
      {"type 9", {0, 0, 0, 12, 0, 0, 0, 2, 0x10, 0x11, 0, 1, 0, 0, 3, 0, 8, 0x91, 0x55}},
      {"field id above 255", {0, 0, 0, 12, 0, 0, 0, 2, 0x10, 0x11, 0, 1, 0, 0, 3, 1, 0, 0x01, 0x05}},
      {"field past the end", {0, 0, 0, 12, 0, 0, 0, 2, 0x10, 0x11, 0, 1, 0, 0, 3, 0, 8, 0xA5, 'a'}},
      {"group 0 with fields", {0, 0, 0, 13, 0, 0, 0, 0, 0x10, 0x11, 0, 1, 0, 0, 4, 0, 8, 0xA1, 'a'}},
  };
  for (const auto& c : bad) EXPECT_EQ(DecodePackage(c.image, out), -1) << c.what;
}

TEST(CorvordPackage, FramesAreCutWhereverTheBytesBreak) {
  Package p = Pkg(3, 0x9011);
  p.Text(20, "cu2702").Float(44, 76510);
  Bytes stream = sim::corvord::PackageFrame(p);
  const Bytes hb = sim::corvord::Heartbeat();
  stream.insert(stream.end(), hb.begin(), hb.end());
  const Bytes again = sim::corvord::PackageFrame(p);
  stream.insert(stream.end(), again.begin(), again.end());

  // The cuts fall inside frames at varying offsets, and frames collected before and after the cut
  // must add up to three. The heartbeat in the middle yields no package and is not counted as bad.
  for (size_t cut = 1; cut < stream.size(); cut += 7) {
    FrameCutter fc;
    fc.Feed(std::span(stream).first(cut));
    std::vector<FrameCutter::Frame> frames;
    while (auto f = fc.Next()) frames.push_back(*f);
    fc.Feed(std::span(stream).subspan(cut));
    while (auto f = fc.Next()) frames.push_back(*f);
    ASSERT_EQ(frames.size(), 3u) << cut;
    int bad = 0;
    auto pkgs = sim::corvord::PackagesOfFrame(frames[0], bad);
    ASSERT_EQ(pkgs.size(), 1u);
    EXPECT_EQ(pkgs[0].Str(20), "cu2702");
    EXPECT_TRUE(sim::corvord::PackagesOfFrame(frames[1], bad).empty());
    EXPECT_EQ(bad, 0);
  }
}

}  // namespace
