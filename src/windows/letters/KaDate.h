#pragma once
// The date picker: a month calendar of 1999 to 2099 (and, in mode 1, an
// hour and a minute). Request and answer in the FormatTime values: OK gives
// the date in DateResult (and the time in TimeResult in mode 1), every other
// way of closing gives "Cancel".
#include "letters/DayGrid.h"
#include "letters/LetterForms.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

class KaDate : public LetterDialog {
    Q_OBJECT
public:
    explicit KaDate(QWidget* parent = nullptr);

    QFrame* picBgr = nullptr;
    QComboBox* cmbMonth = nullptr;
    QLabel* lblYear = nullptr;
    QScrollBar* scrYear = nullptr;
    QFrame* Picture1 = nullptr;
    QLabel* lblD[8] = {}; // 1 to 7: Sunday to Saturday
    QLabel* lblDate[kDayGridCells] = {};
    QFrame* lblMark = nullptr;
    QFrame* picClock = nullptr;
    QLineEdit* txtT[2] = {};
    QScrollBar* scrH = nullptr;
    QScrollBar* scrM = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    int chosenDay() const { return m_day; }
    int chosenCell() const { return m_cell; }
    int shownYear() const;
    int shownMonth() const;
    // A click on a cell of the grid.
    void clickCell(int cell);

protected:
    void cancel() override;
    void closeByBox() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MakeCmbMonth();
    void MakeYear(const QString& yearText);
    void MakeDayTable();
    void MoveMarker();
    void MakeTime();
    void PlaceComponents();
    void monthOrYearChanged();
    void ok();

    QString m_input[5]; // year, month, day, hour, minute
    int m_cell = -1;
    int m_day = 0;
    bool m_building = false;
};
