/* msvc-shim: libc++'s include directory here also holds libc++abi's
   <cxxabi.h>, the Itanium C++ ABI's header. MSVC has none, so in MSVC mode
   it is not found, as with MSVC itself. */
#error "cxxabi.h: no such header in MSVC (the Itanium C++ ABI's header)"
