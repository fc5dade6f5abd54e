// Corvord's package reader: the input is a run of package images as a frame body holds them.
// Each package read is decoded into every record and log line; its image read and written again
// must settle after one round.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "orderclient/comm/field_package.h"
#include "orderclient/comm/server_connection.h"
#include "orderclient/share/package_decoders.h"

using namespace corvord;

namespace {

void Decode(const TISO8583Package& pkg) {
  pkg.ToString();
  for (int fid = 0; fid < TISO8583Package::kMaxFid; ++fid) {
    if (!pkg.HasField(fid)) continue;
    pkg.FStr(fid);
    pkg.FChar(fid);
    pkg.FInt64(fid);
    pkg.FFloat(fid);
    pkg.FDate(fid);
    pkg.FTime(fid);
  }
  TOrderRec order{};
  DecodeOrderRec(pkg, order);
  BuildOrderKey(pkg.protocol, order);
  const plat::DateTime at{2026, 12, 5, 9, 30, 0, 0};
  FormatOrderLogLine(order, at);
  FormatMatchLogLine(order, at);
  FormatHoldLogLine(order, at);
  TMoney money{};
  DecodeMoney(pkg, money);
  FormatMoneyLogLine(money, at);
  TCustomer customer{};
  DecodeCustomer(pkg, customer);
  TMemberMoney member{};
  DecodeMemberMoney(pkg, member);
  TRent rent{};
  DecodeRent(pkg, rent);
  TDepositRent deposit{};
  DecodeDepositRent(pkg, deposit);
  TCommodity commodity{};
  DecodeCommodity(pkg, commodity);
  TCmbCommodity cmb{};
  DecodeCmbCommodity(pkg, cmb);
  TGoodsInfor goods{};
  DecodeGoodsInfor(pkg, goods);
  TDot dot{};
  DecodeDot(pkg, dot);
  TTrade trade{};
  DecodeTrade(pkg, trade);
  TMyMsg msg{};
  DecodeMyMsg(pkg, msg);
  TCommodityPrice price{};
  DecodeCommodityPrice(pkg, price);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > TCommCorvane::kDecodeBufferSize) return 0;
  int at = 0;
  const int length = static_cast<int>(size);
  static std::vector<std::uint8_t> image(1 << 20), again(1 << 20), third(1 << 20);
  while (at < length) {
    PackagePtr pkg = AllocatePackageHeld();
    const int used = pkg->ReadBuffer(data + at, length - at);
    if (used <= 0) break;
    if (used > length - at) std::abort();
    at += used;
    Decode(*pkg);
    // The first image may change a value as the wire carries it (a float to its decimals, one
    // that does not fit them to 0); from there on reading and writing change nothing.
    const int n = pkg->WriteBuffer(image.data(), static_cast<int>(image.size()));
    if (n <= 0) continue;
    PackagePtr back = AllocatePackageHeld();
    if (back->ReadBuffer(image.data(), n) != n) std::abort();
    const int m = back->WriteBuffer(again.data(), static_cast<int>(again.size()));
    PackagePtr last = AllocatePackageHeld();
    if (m <= 0 || last->ReadBuffer(again.data(), m) != m) std::abort();
    const int k = last->WriteBuffer(third.data(), static_cast<int>(third.size()));
    if (k != m || std::memcmp(again.data(), third.data(), static_cast<std::size_t>(m)) != 0) std::abort();
  }
  return 0;
}
