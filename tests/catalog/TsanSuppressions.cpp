// Qt Core is not built with ThreadSanitizer and its mutexes sit on futexes
// that the sanitizer does not see, so the hand-over of a queued signal's
// arguments from the emitting thread to the receiver's event loop looks like
// a race. Slots run by the event loop are therefore left out. The C
// library's time-zone setup, reached through QDateTime from several threads,
// is guarded by a lock of its own that the sanitizer cannot see either.
extern "C" const char *__tsan_default_suppressions();

extern "C" const char *__tsan_default_suppressions()
{
    return "race:QObject::event\n"
           "race:tzset_internal\n";
}
