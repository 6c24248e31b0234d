#include <gtest/gtest.h>
#include "qorvan/TreeAlgorithm.hpp"
TEST(X, Y) {}
