#include "qorvan/numtext/DoubleFormatter.hpp"

#include <memory>
#include <utility>

#include "numtext/FormatterTables.hpp"

namespace qorvan::CADUtils {

namespace {

// The class tables. Plain pointers (constant-initialised, no static
// constructor or destructor); the class start-up and shut-down own them.
struct PowerTables {
  TDoubleFormatter::TPowerTable* Pow2 = nullptr;
  TDoubleFormatter::TPowerTable* Pow5 = nullptr;
};
constinit PowerTables g_tables;

}  // namespace

TDoubleFormatter::TByteList::~TByteList() = default;

TDoubleFormatter::TPowerTable* TDoubleFormatter::Pow2() noexcept { return g_tables.Pow2; }
TDoubleFormatter::TPowerTable* TDoubleFormatter::Pow5() noexcept { return g_tables.Pow5; }

}  // namespace qorvan::CADUtils

namespace qorvan::detail {

using CADUtils::TDoubleFormatter;

void double_formatter_class_create() {
  auto pow2 = std::make_unique<TDoubleFormatter::TPowerTable>();
  auto pow5 = std::make_unique<TDoubleFormatter::TPowerTable>();
  double_formatter_class_destroy();
  CADUtils::g_tables.Pow2 = pow2.release();
  CADUtils::g_tables.Pow5 = pow5.release();
}

void double_formatter_class_destroy() {
  std::unique_ptr<TDoubleFormatter::TPowerTable> pow2(std::exchange(CADUtils::g_tables.Pow2, nullptr));
  std::unique_ptr<TDoubleFormatter::TPowerTable> pow5(std::exchange(CADUtils::g_tables.Pow5, nullptr));
}

}  // namespace qorvan::detail
