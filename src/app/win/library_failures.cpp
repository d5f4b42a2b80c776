// How failures inside the C++ library end setup.
//
// Nothing is thrown by design. What the library itself throws is either
// std::bad_alloc (and std::bad_array_new_length, one of its kind), which
// the lower layers catch and turn into kErrNoMemory, or a failure that
// nothing here catches (a string past its maximum length, an index out of
// range), which ends the program through std::terminate and abort.
//
// The library's own versions of these functions build their exceptions
// around reference-counted strings of its older ABI, and its terminate
// handler names the exception's type on the standard error stream (which a
// windowed program does not have) with a symbol demangler: together some
// 100 KB of a program meant to be downloaded. Defined here, the library's
// copies are never linked into setup; what can be caught is thrown as
// before, and what could not be caught ends in the same abort.
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_bad_exception() { throw bad_exception(); }

void __throw_logic_error(const char*) { abort(); }
void __throw_domain_error(const char*) { abort(); }
void __throw_invalid_argument(const char*) { abort(); }
void __throw_length_error(const char*) { abort(); }
void __throw_out_of_range(const char*) { abort(); }
void __throw_out_of_range_fmt(const char*, ...) { abort(); }
void __throw_runtime_error(const char*) { abort(); }
void __throw_range_error(const char*) { abort(); }
void __throw_overflow_error(const char*) { abort(); }
void __throw_underflow_error(const char*) { abort(); }

}  // namespace std
