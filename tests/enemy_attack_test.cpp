// Tests of the enemy attack routines.
#include <gtest/gtest.h>
