#ifndef QORVAN_FRAME_MESSAGES_HPP
#define QORVAN_FRAME_MESSAGES_HPP

// Forwarding header, kept so that host code including this path still
// compiles: the message texts live in qorvan/errors/Messages.hpp, below
// every subsystem. New code includes that header.
#include "qorvan/errors/Messages.hpp"

#endif
