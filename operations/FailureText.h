#pragma once

#include <QString>

#include <exception>

/// An error's text for a person. A file error names its file first
/// ("/out/all.au~xav: File write failed: No space left on device"); other
/// errors give their own text (which names the file where one matters).
QString failureText(const std::exception &error);
