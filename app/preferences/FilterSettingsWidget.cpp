/*
 * Forwards each part of one filter band to its form control: a check box for enabling it, and spin
 * boxes for the lower and upper frequency. band and setBand move all three together.
 */
#include "FilterSettingsWidget.h"

#include "ui_FilterSettingsWidget.h"

FilterSettingsWidget::FilterSettingsWidget(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::FilterSettingsWidget>())
{
    m_ui->setupUi(this);
}

FilterSettingsWidget::~FilterSettingsWidget() = default;

bool FilterSettingsWidget::isBandEnabled() const
{
    return m_ui->chkEnable->isChecked();
}

void FilterSettingsWidget::setBandEnabled(bool enabled)
{
    m_ui->chkEnable->setChecked(enabled);
}

int FilterSettingsWidget::fromFrequency() const
{
    return m_ui->spnFromFreq->value();
}

void FilterSettingsWidget::setFromFrequency(int hertz)
{
    m_ui->spnFromFreq->setValue(hertz);
}

int FilterSettingsWidget::toFrequency() const
{
    return m_ui->spnToFreq->value();
}

void FilterSettingsWidget::setToFrequency(int hertz)
{
    m_ui->spnToFreq->setValue(hertz);
}

FilterBand FilterSettingsWidget::band() const
{
    // The three values are in the order enabled, lower, upper, which is the order setBand reads
    // them back.
    return { isBandEnabled(), fromFrequency(), toFrequency() };
}

void FilterSettingsWidget::setBand(const FilterBand &band)
{
    setBandEnabled(band.enabled);
    setFromFrequency(band.lower);
    setToFrequency(band.upper);
}
