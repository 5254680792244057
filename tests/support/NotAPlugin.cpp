// A shared library that is not an FFGL plugin: loadable, but no plugMain.
extern "C" __attribute__((visibility("default"))) int kyvi_not_a_plugin() { return 42; }
