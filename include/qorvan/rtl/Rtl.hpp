#ifndef QORVAN_RTL_RTL_HPP
#define QORVAN_RTL_RTL_HPP

// The platform layer: objects, exceptions, lists, conversions, interfaces,
// math, the random generator and wrap-around arithmetic.
#include "qorvan/rtl/Cast.hpp"
#include "qorvan/rtl/Console.hpp"
#include "qorvan/rtl/Exceptions.hpp"
#include "qorvan/rtl/Format.hpp"
#include "qorvan/rtl/Interface.hpp"
#include "qorvan/rtl/List.hpp"
#include "qorvan/rtl/Math.hpp"
#include "qorvan/rtl/Object.hpp"
#include "qorvan/rtl/ObjectList.hpp"
#include "qorvan/rtl/Random.hpp"
#include "qorvan/rtl/Stopwatch.hpp"
#include "qorvan/rtl/Thread.hpp"
#include "qorvan/rtl/VarRec.hpp"
#include "qorvan/rtl/Wrap.hpp"

#endif
