// Tests of the unit steps routines.
#include <gtest/gtest.h>
