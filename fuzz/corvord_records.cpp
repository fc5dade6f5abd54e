// Corvord's record files (Orders.db and its kind): header, check and every record, as the data
// module loads them; the records read, written again for a login, must check as that login's
// and read back as many.
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "orderclient/share/record_files.h"
#include "platform/files.h"

using namespace corvord;

namespace {

struct Loaded {
  int check = -1;
  RecordFileHeader header;
  std::vector<TOrderRec> records;
};

Loaded Load(const std::string& path) {
  Loaded out;
  TRecordFile file(path, TRecordFile::Mode::Read);
  file.SetHeaderField(kHdrRecordSize, kOrderRecSize);
  out.check = file.Check("127.0.0.1", "2026-12-05", "2026-12-05");
  out.header = file.Header();
  const int n = file.RecordCount();
  file.SeekData();
  std::uint8_t image[kOrderRecSize];
  for (int i = 0; i < n && file.ReadRecord(image); ++i) out.records.push_back(ReadOrderRec(image));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::ClearPrivateFolder();
  const std::string path = fuzz::PrivateFolder() + "80001Orders.db";
  fuzz::WriteFile(path, fuzz::AsText(data, size));
  Loaded read;
  try {
    read = Load(path);
  } catch (const RecordFileError&) {
    return 0;
  }
  // Whatever was read, written again for this login, checks as this login's.
  plat::MakeDirs(fuzz::PrivateFolder() + "copy");
  const std::string copy = fuzz::PrivateFolder() + "copy/80001Orders.db";
  {
    TRecordFile file(copy, TRecordFile::Mode::Write);
    file.SetHeaderField(kHdrRecordSize, kOrderRecSize);
    file.SeekData();
    std::uint32_t crc;
    CRC32Init(crc);
    std::uint8_t image[kOrderRecSize];
    for (const TOrderRec& r : read.records) {
      WriteOrderRec(r, image);
      file.WriteRecord(image);
      CRC32Update(crc, image, sizeof image);
    }
    file.SetHeaderField(kHdrCRC, CRC32Final(crc));
    double login = 0;
    DateTextToDays("2026-12-05", login);
    file.SetHeaderField(kHdrServer, "127.0.0.1");
    file.SetHeaderField(kHdrFundDate, "2026-12-05");
    file.SetHeaderField(kHdrLoginDate, login);
    file.SetHeaderField(kHdrFileName, "80001Orders.db");
    file.Close();
  }
  const Loaded again = Load(copy);
  if (again.check != kCheckMatches || again.records.size() != read.records.size()) std::abort();
  return 0;
}
