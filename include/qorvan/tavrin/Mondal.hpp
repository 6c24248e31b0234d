#ifndef QORVAN_TAVRIN_MONDAL_HPP
#define QORVAN_TAVRIN_MONDAL_HPP

#include <functional>
#include <string>

#include "qorvan/tavrin/export.h"

namespace qorvan::tavrin::Mondal {

/// Receives one debug text per call.
using TDebugSink = std::function<void(const std::string&)>;

/// Hands AText to the debug sink, one text per call. The default sink writes
/// it to standard error with a single write; on Windows it passes it, as
/// UTF-16, to the debugger's channel with one OutputDebugStringW call (which
/// ends the text at its first NUL). Safe to call from any thread.
TAVRIN_EXPORT void OutputDebugStr(const std::string& AText);

/// Installs ASink as the debug sink and returns the previous one; an empty
/// sink restores the default. Safe to call from any thread.
TAVRIN_EXPORT TDebugSink SetDebugSink(TDebugSink ASink);

}  // namespace qorvan::tavrin::Mondal

#endif
