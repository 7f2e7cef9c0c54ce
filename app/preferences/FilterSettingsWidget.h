/*
 * Declares a widget holding one band's enable flag and frequency range, read and written field by
 * field or as a whole FilterBand.
 */
#pragma once

#include "FilterBands.h"

#include <QWidget>

#include <memory>

namespace Ui {
class FilterSettingsWidget;
}

/// Edits one band-reject filter band (the preferences dialog shows five).
class FilterSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit FilterSettingsWidget(QWidget *parent = nullptr);
    ~FilterSettingsWidget() override;

    bool isBandEnabled() const;
    void setBandEnabled(bool enabled);
    int fromFrequency() const;
    void setFromFrequency(int hertz);
    int toFrequency() const;
    void setToFrequency(int hertz);

    FilterBand band() const;
    void setBand(const FilterBand &band);

private:
    // The generated form is owned here.
    std::unique_ptr<Ui::FilterSettingsWidget> m_ui;
};
