/* msvc-shim: forced after the standard headers in the second MSVC-mode
   pass (scripts/msvc-check.sh), so that the library's own code sees the
   macros of MSVC itself (cl.exe) rather than clang-cl's: no __clang__, and
   no 128-bit integer type. The standard library's headers were read with
   them, as libc++ needs. */
#undef __clang__
#undef __clang_major__
#undef __clang_minor__
#undef __clang_patchlevel__
#undef __clang_version__
#undef __SIZEOF_INT128__
