// libstdc++ itself is not built with ThreadSanitizer, so the reference count
// of an exception_ptr is invisible to it: an exception handed through a
// future and freed by the producing thread after the consumer caught it is
// reported as a race although the count orders the two.
extern "C" const char *__tsan_default_suppressions();

extern "C" const char *__tsan_default_suppressions()
{
    return "race:std::__future_base::_Result\n";
}
