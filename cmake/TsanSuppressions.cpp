// What ThreadSanitizer must leave alone in a program of the TSan build.
//
// Qt, the PulseAudio client library and libstdc++ are not built with it.
// Their own code is not checked at all, but the sanitizer still sees what its
// interceptors (malloc and free, memcpy, the pthread calls) do for them, and
// not the futex-based locks that order those calls: Qt's event queue and
// thread pool hand memory from one thread to another, and the sound server
// connection's threads free and reuse it, through locks the sanitizer cannot
// see. `called_from_lib` ignores the memory that an interceptor touches when
// one of these libraries calls it, and nothing else: every access made by our
// own code, on any thread and under any caller, is still checked.
//
// Qt's copy of a queued signal's arguments is made from its headers, so it is
// checked, and the receiver's event loop reads it after the hand-over through
// the event queue's lock: the copy and the destruction of those arguments
// (QMetaTypeForType's helpers) are left out, the slot's own accesses are not.
// Our code's own hand-overs through Qt are marked instead (ThreadHandOver.h).
//
// The C library's time-zone setup, reached through QDateTime from several
// threads, is guarded by a lock of its own that the sanitizer cannot see
// either; and the reference count of an exception_ptr lives in libstdc++, so
// an exception handed through a future and freed by the producing thread
// after the consumer caught it looks unordered.
extern "C" const char *__tsan_default_suppressions();

extern "C" const char *__tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n"
           "called_from_lib:libQt6Multimedia.so\n"
           "called_from_lib:libQt6Test.so\n"
           "called_from_lib:libpulse.so\n"
           "called_from_lib:libpulsecommon\n"
           "race:QtPrivate::QMetaTypeForType\n"
           "race:tzset_internal\n"
           "race:std::__future_base::_Result\n";
}
