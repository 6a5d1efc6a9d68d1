#pragma once

namespace Vantorin::Native {

// Ends the app as an uncaught crash of its main Android thread, so the platform and any crash reporter
// record it as one: a java.lang.Exception "This is a test crash, ignore." handed to that thread's
// uncaught-exception handler. For testers' crash buttons. Main thread.
void RunAndroidCrashTest();

}  // namespace Vantorin::Native
