// A library of the outside account library's name that lacks its functions.
extern "C" __attribute__((visibility("default"))) int VXSomethingElse() { return 0; }
