#ifndef QORVAN_SRC_NUMTEXT_FORMATTERTABLES_HPP
#define QORVAN_SRC_NUMTEXT_FORMATTERTABLES_HPP

namespace qorvan::detail {

/// Class start-up of TDoubleFormatter: creates both power tables empty.
void double_formatter_class_create();
/// Class shut-down of TDoubleFormatter: frees both power tables.
void double_formatter_class_destroy();

}  // namespace qorvan::detail

#endif
