/*
 * Replaces $NAME references in text with values looked up by upper-cased name, in one
 * left-to-right pass; a substituted value is not scanned again, so references inside values stay
 * as written.
 */
#include "StringTemplateParser.h"

#include <QDebug>

#include <stdexcept>

namespace {

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

StringTemplateParser::StringTemplateParser(const QMap<QString, QString> &variables)
{
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        // Names are upper-cased here and again at lookup, which makes matching ignore case and
        // makes keys such as name and NAME collide.
        const QString name = it.key().toUpper();
        if (m_values.contains(name))
            throw std::runtime_error("Duplicate template substitution: " + it.key().toStdString());
        m_values.insert(name, it.value());
    }
}

QString StringTemplateParser::parse(const QString &text) const
{
    const QChar dollar(QLatin1Char('$'));
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // Ordinary characters are copied, and so is a dollar sign that ends the text.
        if (c != dollar || i + 1 == text.size()) {
            result += c;
            ++i;
            continue;
        }
        if (text.at(i + 1) == dollar) {
            result += dollar;
            i += 2;
            continue;
        }
        // A name runs over letters, digits and underscores and stops at anything else: "$x.wav"
        // with x set to 1 gives "1.wav".
        qsizetype end = i + 1;
        while (end < text.size() && isNameCharacter(text.at(end)))
            ++end;
        const QString name = text.mid(i + 1, end - i - 1);
        const auto found = m_values.constFind(name.toUpper());
        result += found != m_values.cend() ? *found : name;
        i = end;
    }
    // Every call logs the input and the result at debug level.
    qDebug().noquote() << "Template:" << text << "->" << result;
    return result;
}
