// A small optional library for the loader's tests: it lies in the test program's folder.
extern "C" int ZenPluginAnswer() { return 42; }
