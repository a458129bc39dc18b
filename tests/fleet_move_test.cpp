// Tests of the fleet move routines.
#include <gtest/gtest.h>
