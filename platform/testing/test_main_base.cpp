// Entry point of the test programs of libraries below the GUI: an application with an event
// loop and no screen, so that messages, timers and socket notices run as in the program.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
