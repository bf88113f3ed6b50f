#pragma once
// The label print log window: the whole log, freely editable, saved back on
// request. Closing with changes asks "985" first; the close box closes
// without asking.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class KaLabelWriterPrintLog : public QDialog {
    Q_OBJECT
public:
    explicit KaLabelWriterPrintLog(QWidget* parent = nullptr);

    void cmdSave_Click();
    void cmdClose_Click();

    QPlainTextEdit* txtLogg = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdSave = nullptr;

private:
    QString m_loaded; // the text as it was loaded
};
