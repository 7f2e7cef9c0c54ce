/*
 * Turns an exception into the text a person sees, putting a file error's file name before its
 * message.
 */
#include "FailureText.h"

#include "file_error.h"

QString failureText(const std::exception &error)
{
    const QString text = QString::fromStdString(error.what());
    if (const auto *fileError = dynamic_cast<const lowlevel_file::file_error *>(&error))
        return QString::fromStdString(fileError->fileName().string()) + QStringLiteral(": ") + text;
    return text;
}
