// Tests of the fleet attack routines.
#include <gtest/gtest.h>
