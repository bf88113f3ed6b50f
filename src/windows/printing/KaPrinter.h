#pragma once
// The letter printing window: the user picks a letter and a template with a
// print layout, sets the edition line and the copies, and prints. The window
// keeps the letter's print record (PrintModel, Printed) and the last printed
// letter (let.in [LastPrint] LID). It refuses to close during a run.
#include <QDialog>
#include <functional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class KaPrinter : public QDialog {
    Q_OBJECT
public:
    // Opens on the letter in DialogStringSlot, else on the letter last printed.
    explicit KaPrinter(QWidget* parent = nullptr);

    // The letter settings dialog, shown for the chosen letter. Without it
    // cmdLetterSettings stays disabled.
    static std::function<QWidget*()>& letterSettingsWindow();

    void LoadLang();
    void LoadLetters();
    void LoadModels();
    static qint16 CheckDirNotCorrupt(const QString& folder);
    void CheckPrinterEnable();

    // Selecting from code runs the Click handlers, as the user's choice does.
    void selectLetter(int index);
    void selectModel(int index);

    void cmbLetter_Click();
    void cmbModel_Click();
    void cmdLetterSettings_Click();
    void cmdPrintLetter_Click();

    bool printing() const { return Printing != 0; }

    QComboBox* cmbLetter = nullptr;
    QListWidget* lstArticles = nullptr;
    QLabel* lblLetterName = nullptr;
    QLineEdit* txtEdition = nullptr;
    QLabel* lblPreviousPrints = nullptr;
    QLineEdit* txtNumOfCopys = nullptr;
    QComboBox* cmbModel = nullptr;
    QPushButton* cmdLetterSettings = nullptr;
    QPushButton* cmdPrintLetter = nullptr;
    QPushButton* cmdClose = nullptr;
    QFrame* Picture1 = nullptr;
    QLabel* lblProgress = nullptr;
    QLabel* lblCaption[10] = {};
    QGroupBox* frameA[2] = {};

    qint16 Printing = 0;
    QString ProgressPrefix;
    // Whether the last print run went to the end (the record was written).
    bool LastRunCompleted = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void setRunControlsEnabled(bool on);
    void showPreviousPrints(const QString& letterId);
    QString chosenLetterId() const;
    void yieldNow(bool always);

    qint64 m_lastYield = 0;
};
