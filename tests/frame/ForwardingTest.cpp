// Host code written against the old include paths of the errors and the
// messages: only those two headers, which forward to qorvan/errors/.
#include <gtest/gtest.h>

#include <string>

#include "qorvan/frame/Errors.hpp"
#include "qorvan/frame/Messages.hpp"

namespace {

TEST(ForwardingHeaders, OldPathsDeclareTheErrorsAndMessages) {
  try {
    throw qorvan::CADUtils::EParamError(qorvan::messages::MaxEmpty);
  } catch (const qorvan::CADUtils::EBaseUtilsError& e) {
    EXPECT_EQ(e.Message(), "[Error] TMathUtils.Max: 数据项数为0");
    EXPECT_STREQ(e.what(), qorvan::messages::MaxEmpty);
  }
  const qorvan::Container::ELinkedList list_error("x");
  const qorvan::rtl::Exception& base = list_error;
  EXPECT_EQ(base.Message(), std::string("x"));
}

}  // namespace
