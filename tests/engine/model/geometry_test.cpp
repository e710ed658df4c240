#include <gtest/gtest.h>

#include "engine/model/geometry.h"

TEST(Geometry, RectComparisonsAndSize) {
    const CDRect zero;
    EXPECT_TRUE(zero == CDRect());
    EXPECT_FALSE(zero != CDRect());
    for (int i = 0; i < 4; ++i) {
        CDRect r;
        double* fields[] = {&r.x1, &r.y1, &r.x2, &r.y2};
        *fields[i] = 1.0;
        EXPECT_FALSE(r == zero) << i;
        EXPECT_TRUE(r != zero) << i;
        EXPECT_TRUE(zero != r) << i;
    }
    const CDRect r(1, 2, 11, 7);
    EXPECT_EQ(r.Width(), 10.0);
    EXPECT_EQ(r.Height(), 5.0);
    EXPECT_EQ(CDPoint(), CDPoint(0, 0));
}
