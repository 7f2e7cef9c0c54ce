/*
 * Replaces both halves of QLabel's text handling. The size hint comes from m_sizeText, not the
 * text, and paintEvent draws the text itself, elided to the contents rectangle.
 */
#include "ElidedLabel.h"

#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
}

void ElidedLabel::setSizeText(const QString &text)
{
    m_sizeText = text;
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // margin() applies on both sides, hence twice.
    const int frame = 2 * margin();
    return QSize(fontMetrics().horizontalAdvance(m_sizeText) + margins.left() + margins.right() + frame,
        fontMetrics().height() + margins.top() + margins.bottom() + frame);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Equal to sizeHint, so the layout cannot shrink the label below the sample width.
    return sizeHint();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}
