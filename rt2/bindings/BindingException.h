// Script exceptions as text, and the one road by which native code reports an
// exception that a script raised, so that none ever crosses into native code.
// REQUIRES: main thread only.
#pragma once

#include "rt2/base/StringBuffer.h"

#include <JavaScriptCore/JavaScript.h>
#include <functional>
#include <string>

namespace vorel {

// The text of `exception`: its own text, for a SyntaxError the line
// "url:line:column", then its stack as "    at function (location)" lines.
// A formatting that starts while another runs (converting an exception to text
// can run script code that throws) gives "[!!recursive exception!!]\n".
std::string formatJSException(JSContextRef ctx, JSValueRef exception);
// Prints the formatted exception to standard output; nothing for a null exception.
void reportJSException(JSContextRef ctx, JSValueRef exception);
// Appends the current script stack as "at" lines, leaving out its first `skip` lines.
void appendJSStack(JSContextRef ctx, StringBuffer& buffer, int skip);

// How the script engine reports an exception raised inside a native-to-script
// call (uncaught-exception handling, the "onError" event and the host message).
// The engine installs its reporter at set-up and clears it at teardown; while
// none is installed the exception is printed with reportJSException().
using ScriptExceptionReporter = std::function<void(JSContextRef ctx, JSValueRef exception)>;
void setScriptExceptionReporter(ScriptExceptionReporter reporter);
// Reports `exception` through the installed reporter; nothing for a null exception.
void reportScriptException(JSContextRef ctx, JSValueRef exception);

} // namespace vorel
