// Not a test: a program that holds a jog and is killed while it does. It jogs X+ on
// COM2 of the machine.ini in DIR at SPEED mm/s and confirms the jog every 250 ms, as
// the machine dialog does while a key is held, until it is killed.
//   jog_child DIR SPEED
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "layout/number_text.h"
#include "link/link_service.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: jog_child DIR SPEED\n");
        return 2;
    }
    auto& link = dravikon::LinkService::Instance();
    link.SetReceiver(nullptr, nullptr, argv[1]);
    const double speed = ParseNumber<double>(argv[2]);
    if (link.JogStart(1, 1, speed, 2) != 1) return 1;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (link.JogStart(1, 1, speed, 2) != 1) return 1;
    }
}
