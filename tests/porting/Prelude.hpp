#ifndef QORVAN_TESTS_PORTING_PRELUDE_HPP
#define QORVAN_TESTS_PORTING_PRELUDE_HPP

// What every "after" snippet of docs/porting.md may assume, as its
// introduction says: the umbrella headers, the module entry points, and the
// units' namespaces opened.

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qorvan/CADUtils.hpp"
#include "qorvan/Container.hpp"
#include "qorvan/CycleFinder.hpp"
#include "qorvan/KMPMatch.hpp"
#include "qorvan/MathAlgo.hpp"
#include "qorvan/Package.hpp"
#include "qorvan/TreeAlgorithm.hpp"
#include "qorvan/rtl/Rtl.hpp"
#include "qorvan/tavrin/Mondal.hpp"

namespace rtl = qorvan::rtl;
namespace messages = qorvan::messages;
using namespace qorvan::CADUtils;
using namespace qorvan::Container;
using namespace qorvan::CycleFinder;
using namespace qorvan::KMPMatch;
using namespace qorvan::MathAlgo;
using namespace qorvan::TreeAlgorithm;

#endif
