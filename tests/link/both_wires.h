// Link service tests that run over both wires: the test controller on a
// pseudo-terminal and the same controller served on a loopback TCP socket.
#pragma once

#include <gtest/gtest.h>

#include "link/link_fixture.h"
#include "link/pty_controller.h"

class OverBothWires : public LinkServiceTest, public ::testing::WithParamInterface<PtyController::Wire> {};
