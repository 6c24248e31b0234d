#ifndef QORVAN_TESTS_NUMERIC_PARAMERROR_HPP
#define QORVAN_TESTS_NUMERIC_PARAMERROR_HPP

#include <gtest/gtest.h>

#include <string>

#include "qorvan/CADUtils.hpp"

namespace numeric_test {

/// Runs AFn and checks that it raises EParamError with AMessage.
template <typename Fn>
void expect_param_error(Fn AFn, const char* AMessage) {
  try {
    AFn();
    ADD_FAILURE() << "no exception, expected " << AMessage;
  } catch (const qorvan::CADUtils::EParamError& e) {
    EXPECT_EQ(std::string(e.what()), AMessage);
  }
}

}  // namespace numeric_test

#endif
