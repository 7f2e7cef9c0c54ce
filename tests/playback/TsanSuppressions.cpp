// The PulseAudio client library and Qt are not built with ThreadSanitizer:
// their own locks (the sound server connection's mainloop lock among them)
// are invisible to it, so their internal hand-overs, and memory that their
// threads freed and the test's thread then reuses, look like races. Our own
// code's state shared with the audio thread is guarded by locks the
// sanitizer does see.
extern "C" const char *__tsan_default_suppressions();

extern "C" const char *__tsan_default_suppressions()
{
    return "race:libpulse.so\n"
           "race:libpulsecommon\n"
           "race:libQt6Multimedia.so\n"
           "race:QArrayData::reallocateUnaligned\n";
}
