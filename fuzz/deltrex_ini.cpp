// Deltrex's settings files, picked by the first byte: Deltrex.ini through every reader of its
// sites, proxy, key and program keys; a client's HalvixNormal.ini; the list layout store applied
// to one of the main window's lists (the second byte picks it), saved and applied again.
#include <QApplication>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/deltrex_ini.h"
#include "onlinetrade/main/list_layouts.h"
#include "platform/app_exceptions.h"

using namespace deltrex;

namespace {

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "fuzz_deltrex_ini";
  static char* argv[] = {name, nullptr};
  static plat::Application* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new plat::Application(argc, argv);
  }();
  (void)app;
}

void ProgramFile(const std::string& file) {
  ReadSites(file, "Address");
  ReadSites(file, "PriceAddress");
  ReadProxySettings(file);
  GetIniVersionDate(file);
  ReadSessionCipherKey(file);
  for (int site = 1; site <= 3; ++site) {
    TROperator op;
    ReadConnectParameters(file, site, op);
  }
  LoadProgramSettings(fuzz::PrivateFolder());
}

void ListLayout(std::uint8_t pick, const std::string& store) {
  EnsureApplication();
  const std::vector<ListRowLayout>& lists = MainWindowLists();
  const ListRowLayout& layout = lists[pick % lists.size()];
  for (int round = 0; round < 2; ++round) {
    TNewList list;
    SetUpListColumns(list, "frmMain", layout);
    const char* name = ListObjectName(layout.List);
    SetUpListBands(list, name);
    LoadTreeListLayout(list, name, store);
    SaveTreeListLayout(list, name, store);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  fuzz::ClearPrivateFolder();
  const std::string folder = fuzz::PrivateFolder();
  const std::string_view bytes = fuzz::AsText(data + 2, size - 2);
  switch (data[0] % 3) {
    case 0:
      fuzz::WriteFile(folder + "Deltrex.ini", bytes);
      ProgramFile(folder + "Deltrex.ini");
      break;
    case 1:
      fuzz::WriteFile(folder + "HalvixNormal.ini", bytes);
      LoadClientSettings(folder + "HalvixNormal.ini", ClientSettingsContext{folder, data[1] % 2 ? "2006" : "2010"});
      break;
    default:
      fuzz::WriteFile(folder + "ListLayouts.ini", bytes);
      ListLayout(data[1], folder + "ListLayouts.ini");
      break;
  }
  return 0;
}
