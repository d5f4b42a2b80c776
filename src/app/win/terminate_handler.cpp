// What ends setup when something is thrown and nobody catches it.
//
// Nothing is thrown by design: the only exceptions are the C++ library's own
// (no memory, a length past its limit), caught where the memory is asked
// for. The library's default handler names the exception's type on the
// standard error stream, which a windowed program does not have, and brings
// a symbol demangler of some 46 KB into the program for that. Defined here,
// the library's copy is never linked; the end is the same abort.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
