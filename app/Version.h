#pragma once
// The versions Vurl states, in its About box and on its command line; macros, so that they
// join other string literals.

#define VURL_VERSION "2.1.0"
#define VURL_INTERPRETER_VERSION "5.1.0" // the brain interpreter's
