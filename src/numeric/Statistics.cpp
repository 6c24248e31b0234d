// Reductions over the platform lists and the bounded random double.
#include <cstdint>

#include "qorvan/errors/Errors.hpp"
#include "qorvan/errors/Messages.hpp"
#include "qorvan/numeric/MathUtils.hpp"
#include "qorvan/rtl/Exceptions.hpp"
#include "qorvan/rtl/List.hpp"
#include "qorvan/rtl/Math.hpp"
#include "qorvan/rtl/Random.hpp"
#include "qorvan/rtl/Wrap.hpp"

namespace qorvan::CADUtils {

namespace {

// The running value is the first argument of rtl::Max / rtl::Min, as the
// older build had it; that fixes where NaN items end up.
template <typename T>
T list_max(const rtl::TList<T>& Datas) {
  // Checked before items[0] is read, since an empty list has no first element to start from.
  if (Datas.Count() == 0) throw EParamError(messages::MaxEmpty);
  const auto& items = Datas.Vector();
  T result = items[0];
  for (std::size_t i = 1; i < items.size(); ++i) result = rtl::Max(result, items[i]);
  return result;
}

template <typename T>
T list_min(const rtl::TList<T>& Datas) {
  if (Datas.Count() == 0) throw EParamError(messages::MinEmpty);
  const auto& items = Datas.Vector();
  T result = items[0];
  for (std::size_t i = 1; i < items.size(); ++i) result = rtl::Min(result, items[i]);
  return result;
}

// Integer items wrap: an int32 total passing 2147483647 goes on at -2147483648 instead of being
// undefined signed overflow. An empty list gives 0.
template <typename T>
T list_sum(const rtl::TList<T>& Datas) noexcept {
  T result = 0;
  for (const T item : Datas) result = rtl::WrapAdd(result, item);
  return result;
}

// Each addition rounds, so changing the order of the items or additions can change the last bits
// of the total.
template <>
double list_sum<double>(const rtl::TList<double>& Datas) noexcept {
  double result = 0.0;
  for (const double item : Datas) result += item;
  return result;
}

// The total comes from the public Sum for T, so integers are added in their own type and converted
// only afterwards; [1, 2] gives 3.0 / 2.0 = 1.5.
template <typename T>
double list_mean(const rtl::TList<T>& Datas) {
  if (Datas.Count() == 0) throw EParamError(messages::MeanEmpty);
  return static_cast<double>(TMathUtils::Sum(Datas)) / static_cast<double>(Datas.Count());
}

}  // namespace

std::int32_t TMathUtils::Max(const rtl::TList<std::int32_t>& Datas) { return list_max(Datas); }
std::int64_t TMathUtils::Max(const rtl::TList<std::int64_t>& Datas) { return list_max(Datas); }
double TMathUtils::Max(const rtl::TList<double>& Datas) { return list_max(Datas); }

std::int32_t TMathUtils::Min(const rtl::TList<std::int32_t>& Datas) { return list_min(Datas); }
std::int64_t TMathUtils::Min(const rtl::TList<std::int64_t>& Datas) { return list_min(Datas); }
double TMathUtils::Min(const rtl::TList<double>& Datas) { return list_min(Datas); }

std::int32_t TMathUtils::Sum(const rtl::TList<std::int32_t>& Datas) noexcept {
  return list_sum(Datas);
}
std::int64_t TMathUtils::Sum(const rtl::TList<std::int64_t>& Datas) noexcept {
  return list_sum(Datas);
}
double TMathUtils::Sum(const rtl::TList<double>& Datas) noexcept { return list_sum(Datas); }

double TMathUtils::Mean(const rtl::TList<std::int32_t>& Datas) { return list_mean(Datas); }
double TMathUtils::Mean(const rtl::TList<std::int64_t>& Datas) { return list_mean(Datas); }
double TMathUtils::Mean(const rtl::TList<double>& Datas) { return list_mean(Datas); }

// Sample covariance around averages the caller supplies. Xs [1, 2, 3] and Ys [2, 4, 6] with
// averages 2 and 4 sum to 4, and 4 / (3 - 1) = 2.
double TMathUtils::Cov(const rtl::TList<double>& Xs, const rtl::TList<double>& Ys, double AvgX,
                       double AvgY) {
  // Must come first: the loop is bounded by xs alone and indexes ys with the same i.
  if (Xs.Count() != Ys.Count()) throw rtl::Exception(messages::CovCountsDiffer);
  // The divisor Count - 1 would be 0 for one pair.
  if (Xs.Count() <= 1) return 0.0;
  const auto& xs = Xs.Vector();
  const auto& ys = Ys.Vector();
  double s = 0.0;
  for (std::size_t i = 0; i < xs.size(); ++i) s += (xs[i] - AvgX) * (ys[i] - AvgY);
  return s / static_cast<double>(Xs.Count() - 1);
}

double TMathUtils::RandomDouble(double Start, double End_) {
  if (Start > End_) throw EParamError(messages::RandomMinAboveMax);
  const double r = rtl::Random();
  // Rounding in the product and sum can land just above End_, so the result is capped there.
  return rtl::Min(Start + r * (End_ - Start), End_);
}

}  // namespace qorvan::CADUtils
