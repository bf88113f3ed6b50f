#pragma once
// The label writer: prints one address label for each subscriber onto sheets
// of labels laid out in millimetres, or one test sheet, with a progress gauge
// and a print log. The settings live in let.in [LblW].
#include "printing/Gauge.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class KaLabelWriter : public QDialog {
    Q_OBJECT
public:
    explicit KaLabelWriter(QWidget* parent = nullptr);

    void LoadLang();
    void LoadSettings();
    void SaveSettings();
    void CheckPrinterLog();

    void cmdFont_Click();
    void cmdPrint_Click(int index);
    void cmdPrintLog_Click();
    void cmdSaveSettings_Click();
    void PrintLabels(int index);

    bool running() const { return m_running; }
    // Whether the last run went to the end.
    bool lastRunCompleted() const { return m_completed; }
    qint32 subscriberCount() const { return m_count; }

    QLineEdit* txtX[2] = {};
    QLineEdit* txtY[2] = {};
    QLineEdit* txtH = nullptr;
    QLineEdit* txtV = nullptr;
    QLabel* lblCaption[10] = {};
    QLabel* lblFont[3] = {};
    QPushButton* cmdFont = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* lblWritersMargins = nullptr;
    QCheckBox* chkSaveSettings = nullptr;
    QCheckBox* chkPrintNoIfEMail = nullptr;
    QPushButton* cmdPrint[2] = {};
    QPushButton* cmdPrintLog = nullptr;
    GaugeBox* picGauge[2] = {};
    QPushButton* cmdSaveSettings = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblHelp[3] = {};
    QTimer* tmrActivatePrinterButton = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void failurePath();
    void fitGauges();
    void setRunning(bool on);

    qint32 m_count = 0;
    bool m_running = false;
    bool m_completed = false;
};
