/*
 * Defaults the error classes' destructors out of line, so this translation unit alone emits their
 * bodies.
 */
#include "qorvan/errors/Errors.hpp"

namespace qorvan::CADUtils {
EBaseUtilsError::~EBaseUtilsError() = default;
EParamError::~EParamError() = default;
}  // namespace qorvan::CADUtils

namespace qorvan::Container {
ELinkedList::~ELinkedList() = default;
}  // namespace qorvan::Container
