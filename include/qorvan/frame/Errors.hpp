#ifndef QORVAN_FRAME_ERRORS_HPP
#define QORVAN_FRAME_ERRORS_HPP

// Forwarding header, kept so that host code including this path still
// compiles: the library's exception classes live in qorvan/errors/Errors.hpp,
// below every subsystem. New code includes that header.
#include "qorvan/errors/Errors.hpp"

#endif
