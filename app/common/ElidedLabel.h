#pragma once

#include <QLabel>

/// A one-line label whose size does not follow its text: it asks the layout
/// for the width of a fixed sample text and shows a longer text elided at
/// its end, so no message can widen the window. User-interface thread.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    /// The text whose width the label asks for, whatever it shows.
    void setSizeText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_sizeText;
};
