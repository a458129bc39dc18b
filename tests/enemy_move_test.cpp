// Tests of the enemy move routines.
#include <gtest/gtest.h>
