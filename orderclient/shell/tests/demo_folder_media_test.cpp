// A fresh demo folder brings its own event sounds and on-screen keyboard: the sound settings name
// usable WAVE files that the sound card and the speaker play, and the login window's keyboard is
// built from the folder's layout with its pictures and types into the password box.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <string>
#include <vector>

#include "orderclient/share/onscreen_keyboard.h"
#include "orderclient/share/picture_button.h"
#include "orderclient/share/sound_settings.h"
#include "orderclient/share/sounds.h"
#include "orderclient/shell/keyboard_box.h"
#include "orderclient/shell/login_form.h"
#include "orderclient/shell/tests/demo_folder_sim.h"
#include "platform/files.h"

namespace corvord {
namespace {

using DemoFolderMedia = testing::DemoFolderSim;

TEST_F(DemoFolderMedia, EventSoundsAreNamedAndPlay) {
  const std::string params = folder + "Data/SoundParam.dat";
  const auto bytes = plat::ReadFileBytes(params);
  ASSERT_TRUE(bytes) << params;
  ASSERT_GT(bytes->size(), 0u);
  EXPECT_EQ(bytes->size() % sizeof(TSoundParam), 0u);
  plat::CriticalSection lock;
  TSoundBook book(lock);
  book.LoadSoundParams(params);   // as the program loads them at start-up
  std::vector<std::string> played;
  SoundCardFn card = SetSoundCard([&](const std::string& file, bool) { played.push_back(file); });
  // Login, orders, fills, cancels, messages and message boxes each have a sound.
  const int events[] = {4, 5, 9, 12, 13, 18, 19, 21, 22, 23, 24, 25, 31};
  for (int event : events) {
    SCOPED_TRACE(std::string(SoundEventName(event)));
    const TSoundParam* p = book.Find(SoundEventName(event));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Enabled);
    EXPECT_EQ(p->PlayType, kPlayCard);
    EXPECT_EQ(p->FileNameText().rfind(folder + "Sound/", 0), 0u) << p->FileNameText();
    TWave wave;
    ASSERT_TRUE(wave.Open(p->FileNameText()));
    EXPECT_EQ(wave.BitsPerSample(), 16);
    EXPECT_GT(wave.DataSize(), 0u);
    book.PlayEventSound(event, true);
  }
  SetSoundCard(card);
  ASSERT_EQ(played.size(), std::size(events));
  EXPECT_NE(played.front(), played[3]) << "the events do not all sound alike";
  // A machine without a sound card hears the same file as beeps that follow its tones.
  std::vector<int> beeps;
  SpeakerFn speaker = SetSpeaker([&](int hz, int) { beeps.push_back(hz); });
  PlaySoundFile(played.front(), kPlaySpeaker, false);
  SetSpeaker(speaker);
  ASSERT_GE(beeps.size(), 2u);
  EXPECT_GT(beeps.front(), 0);
  // The settings form offers the folder's sounds.
  const auto recent = plat::ReadFileBytes(folder + "Data/SelectSound.dat");
  ASSERT_TRUE(recent);
  EXPECT_NE(recent->find(played.front()), std::string::npos);
}

TEST_F(DemoFolderMedia, LoginKeyboardComesFromTheFoldersLayout) {
  StartSession();
  TUserLogin_Form login(*engine);
  TLayout& keyboard = login.edPsw->AttachKeyboard();
  EXPECT_TRUE(keyboard.LoadError().empty()) << keyboard.LoadError();
  // Ten digits, twenty-six letters, Shift, Caps Lock, Backspace and Enter.
  ASSERT_EQ(keyboard.Keys().size(), 40u);
  EXPECT_GT(keyboard.width(), 0);
  TBMPButton* a = nullptr;
  for (TBMPButton* k : keyboard.Keys())
    if (k->Tag == 'A') a = k;
  ASSERT_NE(a, nullptr);
  login.edPsw->clear();
  keyboard.KeyClick(*a);
  EXPECT_EQ(login.edPsw->text().toLower().toStdString(), "a");
  // Dropped down, the whole keyboard shows under the box.
  login.show();
  login.edPsw->Panel().DropDown();
  EXPECT_GE(login.edPsw->Panel().width(), keyboard.width());
  EXPECT_GE(login.edPsw->Panel().height(), keyboard.height());
  EXPECT_GT(keyboard.width(), login.edPsw->width());
  login.edPsw->Panel().CloseUp();
}

}  // namespace
}  // namespace corvord
