// What the data module hands to the program around it: the new links read Comm.ini of the
// program folder, the returned messages go to the data module's list (系统提示), and the event
// sounds play as the user set them. Made before the data module, which the program hands it
// once it exists.
#pragma once

#include <string>

#include "orderclient/engine/data_module.h"

namespace corvord {

class TSoundBook;

class ProgramHost : public DataModuleHost {
 public:
  // The data module this host serves; nullptr before it exists.
  void SetDataModule(TDM* dm) { dm_ = dm; }
  // The event sounds of the user's settings, once the data folder is known; nullptr: silent.
  void SetSounds(TSoundBook* sounds) { sounds_ = sounds; }

  void WireLink(int kind, TCommClientE& link) override;
  void SaveLocalData() override;
  // Any thread: the login requests are sent from the pool's workers.
  void AddReturnMsg(const std::string& text) override;
  void FreeAutoEngines() override;
  void PlayEventSound(int event, bool synchronous) override;

 private:
  TDM* dm_ = nullptr;
  TSoundBook* sounds_ = nullptr;
};

}  // namespace corvord
