// Not a test by itself: loads the machine link named on the command line, names no
// data folder to it (KS_SetReceiver with none) and has it write a port's device into
// machine.ini, as a caller other than the program would (install_test.sh checks where
// the file went).
//   link_without_folder LIBRARY
#include <dlfcn.h>

#include <cstdio>

#include "layout/dravikon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: link_without_folder LIBRARY\n");
        return 2;
    }
    void* lib = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 1;
    }
    auto setReceiver = reinterpret_cast<decltype(&KS_SetReceiver)>(::dlsym(lib, "KS_SetReceiver"));
    auto setPortDevice = reinterpret_cast<decltype(&KS_SetPortDevice)>(::dlsym(lib, "KS_SetPortDevice"));
    if (setReceiver == nullptr || setPortDevice == nullptr) {
        std::fprintf(stderr, "the link lacks KS_SetReceiver or KS_SetPortDevice\n");
        return 1;
    }
    setReceiver(nullptr, nullptr, nullptr);
    char error[256] = "";
    const int ok = setPortDevice(3, "/dev/ttyUSB9", error, sizeof error);
    if (ok != 1) std::fprintf(stderr, "KS_SetPortDevice: %s\n", error);
    ::dlclose(lib);
    return ok == 1 ? 0 : 1;
}
