// Entries of added segment kLaserSegment (texts_laser.cpp), by name.
#pragma once

enum LaserText : int {
    kTextLaserGroup = 0,      // group box of the laser fields in the sheets
    kTextLaserPower,          // label of the power edit
    kTextLaserMinPower,       // label of the minimum power edit
    kTextLaserPercent,        // unit of both powers
    kTextLaserPasses,         // label of the passes edit
    kTextLaserPassDepth,      // label of the pass depth edit
    kTextLaserMillimetres,    // unit of the pass depth
    kTextLaserAirAssist,      // check: air assist around the work
    kTextLaserConstantPower,  // check: constant instead of dynamic power
    kTextLaserFieldsNotRead,  // opening: some kept laser fields could not be read
};
