#include "ui/app/lock_keys.h"

#include <QGuiApplication>
#include <dlfcn.h>

namespace {

// libX11 is loaded at run time, so that the program builds and runs without it.
struct XlibIndicators {
    using OpenDisplayFn = void* (*)(const char*);
    using GetIndicatorStateFn = int (*)(void*, unsigned int, unsigned int*);
    void* pLib = nullptr;
    void* pDisplay = nullptr;
    GetIndicatorStateFn getState = nullptr;

    XlibIndicators() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
        pLib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (pLib == nullptr) return;
        auto open = reinterpret_cast<OpenDisplayFn>(dlsym(pLib, "XOpenDisplay"));
        getState = reinterpret_cast<GetIndicatorStateFn>(dlsym(pLib, "XkbGetIndicatorState"));
        if (open != nullptr && getState != nullptr) pDisplay = open(nullptr);
    }
};

constexpr unsigned int kUseCoreKeyboard = 0x0100;  // XkbUseCoreKbd

}  // namespace

bool ReadLockKeys(bool abOn[3]) {
    static XlibIndicators x;
    if (x.pDisplay == nullptr) return false;
    unsigned int nState = 0;
    if (x.getState(x.pDisplay, kUseCoreKeyboard, &nState) != 0) return false;
    // The core keyboard's first three indicators: Caps Lock, Num Lock, Scroll Lock.
    for (int i = 0; i < 3; ++i) abOn[i] = (nState & (1u << i)) != 0;
    return true;
}
