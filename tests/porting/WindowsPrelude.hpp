#ifndef QORVAN_TESTS_PORTING_WINDOWS_PRELUDE_HPP
#define QORVAN_TESTS_PORTING_WINDOWS_PRELUDE_HPP

// What the Windows snippets of docs/porting.md may assume: the Windows API
// and the library's exception classes.

#include <windows.h>

#include <cstdint>

#include "qorvan/errors/Errors.hpp"
#include "qorvan/rtl/Exceptions.hpp"

#endif
