#ifndef QORVAN_NUMTEXT_CERR_HPP
#define QORVAN_NUMTEXT_CERR_HPP

#include <initializer_list>
#include <string>

#include "qorvan/export.h"
#include "qorvan/rtl/Object.hpp"
#include "qorvan/rtl/VarRec.hpp"

namespace qorvan::CADUtils {

/// One-call diagnostic output on two channels: the debug channel
/// (tavrin::Mondal::OutputDebugStr, one text per call, nothing added) and
/// standard output (rtl::TConsole). Each takes a ready text, a format string
/// with arguments (rtl::Format; a mismatch raises EConvertError before
/// anything is sent) or a bare list of values rendered by CalcOutputString.
/// Standard output failures raise EInOutError after the write. Stateless;
/// P and Pl from several threads need the caller's serialisation to keep
/// lines whole.
class QORVAN_API TCerr : public rtl::TObject {
 public:
  TCerr() = delete;

  /// Sends Str to the debug channel.
  static void W(const std::string& Str);
  /// Sends CalcOutputString(Args) to the debug channel.
  static void W(rtl::TArrayOfConst Args);
  /// Sends Format(FormatString, Args) to the debug channel.
  static void W(const std::string& FormatString, rtl::TArrayOfConst Args);
  /// Writes Str to standard output (no line end), flushes, checks.
  static void P(const std::string& Str);
  /// Writes CalcOutputString(Args) to standard output (no line end), flushes, checks.
  static void P(rtl::TArrayOfConst Args);
  /// Writes Format(FormatString, Args) to standard output (no line end), flushes, checks.
  static void P(const std::string& FormatString, rtl::TArrayOfConst Args);
  /// Writes Str and a line end to standard output, checks.
  static void Pl(const std::string& Str);
  /// Writes CalcOutputString(Args) and a line end to standard output, checks.
  static void Pl(rtl::TArrayOfConst Args);
  /// Writes Format(FormatString, Args) and a line end to standard output, checks.
  static void Pl(const std::string& FormatString, rtl::TArrayOfConst Args);

  // Braced lists: TCerr::W({12, 'x', "abc"}), TCerr::Pl("%d items", {n}).
  /// W with a braced list of values.
  static void W(std::initializer_list<rtl::TVarRec> Args) { W(as_array(Args)); }
  /// W with a format string and a braced list of arguments.
  static void W(const std::string& FormatString, std::initializer_list<rtl::TVarRec> Args) {
    W(FormatString, as_array(Args));
  }
  /// P with a braced list of values.
  static void P(std::initializer_list<rtl::TVarRec> Args) { P(as_array(Args)); }
  /// P with a format string and a braced list of arguments.
  static void P(const std::string& FormatString, std::initializer_list<rtl::TVarRec> Args) {
    P(FormatString, as_array(Args));
  }
  /// Pl with a braced list of values.
  static void Pl(std::initializer_list<rtl::TVarRec> Args) { Pl(as_array(Args)); }
  /// Pl with a format string and a braced list of arguments.
  static void Pl(const std::string& FormatString, std::initializer_list<rtl::TVarRec> Args) {
    Pl(FormatString, as_array(Args));
  }

  /// Each element's rendering followed by two spaces; an element of unknown
  /// kind gives "[未知类型]  ". Renderings: integers in decimal, Booleans as
  /// "True"/"False", characters and texts as themselves (UTF-16 converted to
  /// UTF-8), doubles by rtl::FloatToStr, currency by rtl::CurrToStr,
  /// variants by TVariant::AsString (a Null variant raises EConvertError),
  /// pointers and interfaces as signed decimal addresses, objects and
  /// classes by their class name; a null object or class reference renders
  /// as "nil". Empty Args give the empty text.
  [[nodiscard]] static std::string CalcOutputString(rtl::TArrayOfConst Args);
  /// CalcOutputString of a braced list of values.
  [[nodiscard]] static std::string CalcOutputString(std::initializer_list<rtl::TVarRec> Args) {
    return CalcOutputString(as_array(Args));
  }

 private:
  static rtl::TArrayOfConst as_array(std::initializer_list<rtl::TVarRec> AArgs) noexcept {
    return {AArgs.begin(), AArgs.size()};
  }
};

}  // namespace qorvan::CADUtils

#endif
