#pragma once

#include <QMap>
#include <QString>

/// Substitutes "$NAME" references in a text. Names are matched without regard
/// to case; "$$" gives one dollar sign; a reference to an unknown name gives
/// the name as written, without its dollar sign.
class StringTemplateParser {
public:
    /// Throws std::runtime_error "Duplicate template substitution: NAME" when
    /// two names differ only in case.
    explicit StringTemplateParser(const QMap<QString, QString> &variables);

    QString parse(const QString &text) const;

private:
    /// Upper-cased name -> value.
    QMap<QString, QString> m_values;
};
