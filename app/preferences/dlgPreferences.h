#pragma once

#include "DtmfSettings.h"
#include "FilterBands.h"
#include "WaveColors.h"

#include <QDialog>

#include <array>
#include <filesystem>
#include <memory>

class FilterSettingsWidget;
class QPushButton;

namespace Ui {
class dlgPreferences;
}

/// Edits the program-wide preferences: paths, the DTMF detector's "DTMF.ini"
/// (with import and export), the transcription command, the line-name rule,
/// the e-mail texts, the playback filter bands and the waveform colours.
/// Everything is read once at construction and lives in the controls until
/// OK or Apply stores it all and emits settingsChanged(). Not modal.
class dlgPreferences : public QDialog {
    Q_OBJECT
public:
    explicit dlgPreferences(QWidget *parent = nullptr);
    ~dlgPreferences() override;

    /// The logger's file behind "From/To logger.ini..." (by default in the
    /// system configuration folder).
    void setLoggerIniPath(const std::filesystem::path &path) { m_loggerIniPath = path; }

Q_SIGNALS:
    void settingsChanged();

private Q_SLOTS:
    void on_btnBrowseForAuEditor_clicked();
    void on_btnBrowseForStockAudio_clicked();
    void on_btnBrowseForOrganizationFile_clicked();
    void on_btnSave_clicked();
    void on_btnCancel_clicked();
    void on_btnApply_clicked();
    void on_btnDTMFImportFromFile_clicked();
    void on_btnDTMFExportToFile_clicked();
    void on_btnDTMFImportFromLoggerINI_clicked();
    void on_btnDTMFExportToLoggerINI_clicked();
    void on_btnDTMFDefaults_clicked();
    void on_btnRevertTranscribeUtilityToDefault_clicked();
    void on_btnWaveColor_Defaults_clicked();

private:
    /// Connected to each colour button's clicked(): picks its new colour.
    void on_colorframe_change();

    struct ColorButton {
        QPushButton *button;
        WaveColors::Role role;
    };
    std::array<ColorButton, WaveColors::RoleCount> colorButtonRoles() const;

    void setDtmfRanges();
    void addFilterEditors();
    /// The page the user last looked at in this session, or else the first
    /// one that holds anything to change.
    void openOnPage();

    void load();
    DtmfSettings dtmfFields() const;
    void setDtmfFields(const DtmfSettings &settings);
    WaveColors colorButtons() const;
    void setColorButtons(const WaveColors &colors);
    int lineNameAdjustment() const;
    void setLineNameAdjustment(int mode);

    /// A critical message box titled "Error".
    void showFailure(const QString &text);
    /// Reads the DTMF fields from `path`; on failure reports it and keeps them.
    void importDtmf(const std::filesystem::path &path, bool mayCreate);
    /// Runs `write`; on failure reports it. True when it succeeded.
    template <typename Write> bool reportWriteFailure(Write &&write);

    std::unique_ptr<Ui::dlgPreferences> ui;
    std::array<FilterSettingsWidget *, kFilterBandCount> m_filterWidgets {};
    std::filesystem::path m_loggerIniPath;
};
