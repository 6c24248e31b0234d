// TCerr: renderings, the debug channel through a test sink, standard output
// through the real file descriptor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qorvan/CADUtils.hpp"
#include "qorvan/tavrin/Mondal.hpp"

namespace rtl = qorvan::rtl;
namespace Mondal = qorvan::tavrin::Mondal;
using qorvan::CADUtils::TCerr;
using rtl::TVarRec;

namespace {

// Has no content of its own: the tests need an object whose class name, TProbe, is the expected
// text.
class TProbe : public rtl::TObject {};

// Collects what reaches the debug channel while it lives.
class SinkCapture {
 public:
  // SetDebugSink returns the sink it replaces, which is kept for the destructor. The new sink
  // holds a pointer to this object, so copying is disabled, and it takes the lock because texts
  // may come from several threads.
  SinkCapture() {
    FPrevious = Mondal::SetDebugSink([this](const std::string& AText) {
      const std::lock_guard<std::mutex> guard(FLock);
      FTexts.push_back(AText);
    });
  }
  // From here on the channel must not reach this object, so threads that write to it have to be
  // joined before the capture goes out of scope.
  ~SinkCapture() { Mondal::SetDebugSink(FPrevious); }
  SinkCapture(const SinkCapture&) = delete;
  SinkCapture& operator=(const SinkCapture&) = delete;
  // Returns a copy made under the lock, so the caller can examine it while further texts arrive.
  std::vector<std::string> Texts() {
    const std::lock_guard<std::mutex> guard(FLock);
    return FTexts;
  }

 private:
  Mondal::TDebugSink FPrevious;
  std::mutex FLock;
  std::vector<std::string> FTexts;
};

// Sends file descriptor 1 to a temporary file (or closes it) and returns
// what was written there.
class StdoutCapture {
 public:
  explicit StdoutCapture(bool AClosed = false) : FFile(std::tmpfile()) {
    // Text already buffered belongs to the old output and has to leave before descriptor 1 is
    // redirected.
    std::fflush(stdout);
    FSaved = ::dup(STDOUT_FILENO);
    // With descriptor 1 closed, writes to it fail with EBADF, which is how an output error is
    // provoked.
    if (AClosed) {
      ::close(STDOUT_FILENO);
    } else {
      ::dup2(::fileno(FFile), STDOUT_FILENO);
    }
  }
  ~StdoutCapture() {
    // Standard output must point back to its old target before the temporary file goes away.
    Restore();
    std::fclose(FFile);
  }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;
  // Ends the capture: Restore flushes the buffered text into the file before it is read, and later
  // output goes to the real standard output. The rewind is needed because the redirected
  // descriptor shares its position with FFile.
  std::string Text() {
    Restore();
    std::string out;
    std::rewind(FFile);
    // Has to be int, or EOF could not be told from the byte 0xFF.
    int c;
    while ((c = std::fgetc(FFile)) != EOF) out += static_cast<char>(c);
    return out;
  }

 private:
  void Restore() {
    // -1 marks the descriptor as already restored, so Text followed by the destructor does the
    // work once.
    if (FSaved < 0) return;
    // Flushing after dup2 would send the captured text to the real output instead of the file.
    std::fflush(stdout);
    // Failed writes to a closed descriptor leave the stream's error flag set, which would
    // otherwise carry over into later tests.
    std::clearerr(stdout);
    ::dup2(FSaved, STDOUT_FILENO);
    ::close(FSaved);
    FSaved = -1;
  }
  FILE* FFile;
  int FSaved = -1;
};

TEST(CalcOutputString, EveryKindThenTwoSpaces) {
  TProbe probe;
  const rtl::TInterfacePtr<rtl::IInterface> intf =
      rtl::MakeInterfaced<rtl::IInterface, rtl::TInterfacedObject>();
  // The static type selects the kind: as const void* the address of probe is a plain pointer,
  // while &probe itself is taken as an object and gives its class name.
  const void* const ptr = &probe;
  const auto address = [](const void* APtr) {
    return std::to_string(reinterpret_cast<std::intptr_t>(APtr));
  };
  struct Case {
    TVarRec Rec;
    std::string Want;
    const char* Why;
  };
  // The number opening each Why is the kind of the element, 0 to 17; the next test uses 18 and 255
  // as unknown kinds.
  const Case cases[] = {
      {TVarRec(-12), "-12", "0 integer"},
      {TVarRec(true), "True", "1 Boolean as a word"},
      {TVarRec(false), "False", "1 Boolean as a word"},
      {TVarRec('x'), "x", "2 char"},
      {TVarRec(0.1), "0.1", "3 double through FloatToStr"},
      {TVarRec(1e300), "1E300", "3 large double"},
      {TVarRec(rtl::TShortString("short")), "short", "4 short string"},
      {TVarRec(ptr), address(ptr), "5 pointer as signed decimal"},
      {TVarRec(nullptr), "0", "5 null pointer"},
      {TVarRec("pchar"), "pchar", "6 PChar"},
      {TVarRec(static_cast<const char*>(nullptr)), "", "6 null PChar"},
      {TVarRec(&probe), "TProbe", "7 object: class name, not content"},
      {TVarRec(static_cast<const rtl::TObject*>(nullptr)), "nil", "7 null object"},
      {TVarRec(rtl::ClassOf<TProbe>()), "TProbe", "8 class"},
      {TVarRec(rtl::TClass()), "nil", "8 null class"},
      {TVarRec(u'\u4E2D'), "\u4E2D", "9 wide char"},
      {TVarRec(u"wide \u00E9"), "wide \u00E9", "10 PWideChar"},
      {TVarRec(std::string("ansi")), "ansi", "11 AnsiString"},
      {TVarRec(std::string()), "", "11 empty AnsiString"},
      {TVarRec(rtl::TCurrency{12345}), "1.2345", "12 currency"},
      {TVarRec(rtl::TVariant(7)), "7", "13 variant"},
      {TVarRec(rtl::TVariant(true)), "True", "13 Boolean variant"},
      {TVarRec(intf), address(intf.Get()), "14 interface as signed decimal"},
      {TVarRec(static_cast<rtl::IInterface*>(nullptr)), "0", "14 null interface"},
      {TVarRec::WideString(u"ws"), "ws", "15 wide string"},
      {TVarRec(std::int64_t{-9000000000}), "-9000000000", "16 int64"},
      {TVarRec(std::u16string(u"\u4E2D\u6587")), "\u4E2D\u6587", "17 UnicodeString"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    // The two spaces follow each element, the last one and empty ones included.
    EXPECT_EQ(TCerr::CalcOutputString({c.Rec}), c.Want + "  ");
  }
}

TEST(CalcOutputString, JoinsInOrderAndMarksUnknownKinds) {
  EXPECT_EQ(TCerr::CalcOutputString({}), "");
  EXPECT_EQ(TCerr::CalcOutputString({12, 'x', "abc"}), "12  x  abc  ");
  EXPECT_EQ(TCerr::CalcOutputString({"abc"}), "abc  ") << "a single string element";
  // An unknown kind does not raise: it gives a placeholder with the usual two spaces, and the
  // elements after it are still rendered.
  EXPECT_EQ(TCerr::CalcOutputString({1, TVarRec::OfType(18), 2, TVarRec::OfType(255)}),
            "1  [未知类型]  2  [未知类型]  ");
  // Known tags made through OfType render their zero value.
  EXPECT_EQ(TCerr::CalcOutputString({TVarRec::OfType(TVarRec::vtBoolean)}), "False  ");
  const std::vector<TVarRec> list{3.5, std::string("s")};
  EXPECT_EQ(TCerr::CalcOutputString(list), "3.5  s  ") << "from a vector";
}

TEST(CalcOutputString, RendererErrorsPropagate) {
  SinkCapture sink;
  try {
    // The 1 can be rendered and the Null variant cannot, so the empty sink below shows that the
    // text is completed before it is sent.
    TCerr::W({1, rtl::TVariant::Null()});
    ADD_FAILURE() << "Null variant rendered";
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), rtl::messages::VariantNullToString);
  }
  EXPECT_TRUE(sink.Texts().empty()) << "nothing sent";
}

TEST(TCerrW, OneTextPerCallToTheDebugChannel) {
  SinkCapture sink;
  TCerr::W("ready text\n");
  TCerr::W({});
  TCerr::W({7, "seven"});
  TCerr::W("%d-%s", {7, "seven"});
  TCerr::W(std::string("%d items"), std::vector<TVarRec>{3});
  // An empty list still sends one text, the empty string, and plain or formatted texts get no
  // spaces added.
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"ready text\n", "", "7  seven  ", "7-seven",
                                                     "3 items"}));
  // A braced list is always Args, never a text: {"abc"} and {'a', 'b'} are
  // lists of elements.
  TCerr::W({"abc"});
  TCerr::W({'a', 'b'});
  EXPECT_EQ(sink.Texts().back(), "a  b  ");
  EXPECT_EQ(sink.Texts()[sink.Texts().size() - 2], "abc  ");
  EXPECT_THROW(TCerr::W("%d", {"x"}), rtl::EConvertError);
  EXPECT_THROW(TCerr::W("%d %d", {1}), rtl::EConvertError);
  // Five texts from the first block plus two from the braced lists; the two calls that raised add
  // none.
  EXPECT_EQ(sink.Texts().size(), 7u) << "a mismatch sends nothing";
}

TEST(TCerrW, ConcurrentCallsEachArriveWhole) {
  SinkCapture sink;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) TCerr::W("%d:%d", {t, i});
    });
  }
  for (std::thread& th : threads) th.join();
  const std::vector<std::string> texts = sink.Texts();
  ASSERT_EQ(texts.size(), 400u);
  std::vector<int> count(4, 0);
  // The first character is the thread number, a single digit, so it can serve as the index. A text
  // split or merged on the way would upset the total of 400 or these counts.
  for (const std::string& s : texts) ++count[static_cast<std::size_t>(s[0] - '0')];
  EXPECT_EQ(count, std::vector<int>(4, 100));
}

TEST(TCerrP, StandardOutputOverloads) {
  StdoutCapture out;
  TCerr::P("a");
  TCerr::P({});
  TCerr::P({1, 'b'});
  TCerr::P("[%s]", {"c"});
  TCerr::Pl("line");
  TCerr::Pl({});
  TCerr::Pl({2.5});
  TCerr::Pl("%s-%d", {"x", 2});
  TCerr::Pl(std::string());
  // P adds no line end and Pl adds one. For an empty list P writes nothing and Pl just the line
  // end, which gives the blank line after "line"; the empty string at the end gives the last one.
  EXPECT_EQ(out.Text(), "a1  b  [c]line\n\n2.5  \nx-2\n\n");
}

TEST(TCerrP, FormatMismatchWritesNothing) {
  StdoutCapture out;
  // Formatting has to finish before anything is written, or part of a text could appear ahead of
  // the exception.
  EXPECT_THROW(TCerr::P("%s", {1}), rtl::EConvertError);
  EXPECT_THROW(TCerr::Pl("%d", {}), rtl::EConvertError);
  EXPECT_EQ(out.Text(), "");
}

TEST(TCerrP, ClosedStandardOutputRaisesInOutError) {
  // true closes descriptor 1, so the error has to surface in the call itself and not at some later
  // flush.
  StdoutCapture out(true);
  try {
    TCerr::P("x");
    ADD_FAILURE() << "no error";
  } catch (const rtl::EInOutError& e) {
    EXPECT_EQ(e.ErrorCode(), EBADF);
  }
  EXPECT_THROW(TCerr::Pl({1}), rtl::EInOutError);
  EXPECT_THROW(TCerr::Pl("%d", {1}), rtl::EInOutError);
}

}  // namespace
