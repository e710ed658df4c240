// The machine profile: defaults, round trip, bad values.
#include <gtest/gtest.h>

#include "link/machine_profile.h"

using namespace dravikon;

TEST(MachineProfile, DefaultsRoundTripAndBadValuesKeepDefaults) {
    const MachineProfile d = DefaultProfile();
    const MachineProfile r = ParseProfile(FormatProfile(d));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.arrDevices[i], d.arrDevices[i]);
    EXPECT_EQ(r.nBaud, 115200);
    EXPECT_EQ(d.arrDevices[0], "sim");
    const MachineProfile bad = ParseProfile("Baud=fast\nMaxPower=-5\nAxisFeed=77\nCOM3=/dev/ttyUSB9\nDepthDrivesZ=1\n");
    EXPECT_EQ(bad.nBaud, 115200);
    EXPECT_EQ(bad.nMaxPower, 1000);
    EXPECT_EQ(bad.arrAxis[6], 'A');
    EXPECT_EQ(bad.arrDevices[2], "/dev/ttyUSB9");
    EXPECT_TRUE(bad.bDepthDrivesZ);
}
