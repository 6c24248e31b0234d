/*
 * Turns mixed argument lists into text and sends it to Mondal::OutputDebugStr or to the console.
 * The W, P and Pl overloads differ in their sink, and each group takes a ready string, a bare
 * argument list or a format string with arguments. Bare lists go through CalcOutputString, which
 * renders the items one after another, while format strings go straight to rtl::Format. No state
 * is kept here between calls.
 */
#include "qorvan/numtext/Cerr.hpp"

#include <cstdint>

#include "qorvan/rtl/Console.hpp"
#include "qorvan/rtl/Format.hpp"
#include "qorvan/tavrin/Mondal.hpp"

namespace qorvan::CADUtils {

namespace {

constexpr const char* kSeparator = "  ";
// Ends in its own two spaces, because CalcOutputString adds no kSeparator after it; keep the two
// in step.
constexpr const char* kUnknownKind = "[未知类型]  ";
constexpr const char* kNil = "nil";

std::string address_text(const void* APointer) {
  // Gives the address as a signed decimal number, not as hex.
  return rtl::IntToStr(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(APointer)));
}

std::string render(const rtl::TVarRec& AArg) {
  using rtl::TVarRec;
  switch (AArg.VType()) {
    case TVarRec::vtInteger:
      return rtl::IntToStr(AArg.VInteger());
    case TVarRec::vtBoolean:
      return rtl::BoolToStr(AArg.VBoolean(), true);
    case TVarRec::vtChar:
      return std::string(1, AArg.VChar());
    case TVarRec::vtExtended:
      return rtl::FloatToStr(AArg.VExtended());
    case TVarRec::vtString:
    case TVarRec::vtPChar:
    case TVarRec::vtAnsiString:
      return AArg.VText();
    case TVarRec::vtPointer:
      return address_text(AArg.VPointer());
    case TVarRec::vtObject:
      // The null test comes before ClassName, so an empty reference prints as "nil" instead of
      // being dereferenced.
      return AArg.VObject() ? AArg.VObject()->ClassName() : kNil;
    case TVarRec::vtClass:
      return AArg.VClass().Assigned() ? AArg.VClass().ClassName() : kNil;
    case TVarRec::vtWideChar: {
      // The view below needs an address to point at, so the character is held in a local that
      // outlives the conversion.
      const char16_t c = AArg.VWideChar();
      return rtl::Utf16ToUtf8(std::u16string_view(&c, 1));
    }
    case TVarRec::vtPWideChar:
    case TVarRec::vtWideString:
      return rtl::Utf16ToUtf8(AArg.VWideText());
    case TVarRec::vtCurrency:
      return rtl::CurrToStr(AArg.VCurrency());
    case TVarRec::vtVariant:
      return AArg.VVariant().AsString();
    case TVarRec::vtInterface:
      return address_text(AArg.VInterface());
    case TVarRec::vtInt64:
      return rtl::IntToStr(AArg.VInt64());
    case TVarRec::vtUnicodeString:
      return rtl::Format("%s", {AArg});
    default:
      // Gives empty text for a kind without a case above; CalcOutputString still puts a separator
      // after it.
      return {};
  }
}

}  // namespace

std::string TCerr::CalcOutputString(rtl::TArrayOfConst Args) {
  std::string result;
  for (const rtl::TVarRec& arg : Args) {
    // Kinds numbered above vtUnicodeString never reach render. The separator follows each rendered
    // item, the last one included: 5 and a null object give "5  nil  ".
    if (arg.VType() > rtl::TVarRec::vtUnicodeString) {
      result += kUnknownKind;
    } else {
      result += render(arg);
      result += kSeparator;
    }
  }
  return result;
}

// A ready string is passed on untouched, so a percent sign in it is not read as a placeholder
// here.
void TCerr::W(const std::string& Str) { tavrin::Mondal::OutputDebugStr(Str); }
void TCerr::W(rtl::TArrayOfConst Args) { tavrin::Mondal::OutputDebugStr(CalcOutputString(Args)); }
void TCerr::W(const std::string& FormatString, rtl::TArrayOfConst Args) {
  tavrin::Mondal::OutputDebugStr(rtl::Format(FormatString, Args));
}

void TCerr::P(const std::string& Str) { rtl::TConsole::Write(Str); }
void TCerr::P(rtl::TArrayOfConst Args) { rtl::TConsole::Write(CalcOutputString(Args)); }
void TCerr::P(const std::string& FormatString, rtl::TArrayOfConst Args) {
  rtl::TConsole::Write(rtl::Format(FormatString, Args));
}

void TCerr::Pl(const std::string& Str) { rtl::TConsole::WriteLn(Str); }
void TCerr::Pl(rtl::TArrayOfConst Args) { rtl::TConsole::WriteLn(CalcOutputString(Args)); }
void TCerr::Pl(const std::string& FormatString, rtl::TArrayOfConst Args) {
  rtl::TConsole::WriteLn(rtl::Format(FormatString, Args));
}

}  // namespace qorvan::CADUtils
