#pragma once
// The small window in which a send job runs: product name, two caption
// lines, the status line, a small animation and Cancel. Its load prepares the
// engine; half a second after the load the job runs; two seconds after it
// has ended the window closes itself. Neither Esc nor the window manager
// closes it while a job runs.
#include "transport/SenderView.h"

#include <QDialog>
#include <QList>

class GaugeBox;
class KaSender;
class QLabel;
class QPushButton;
class QTimer;

class KaSenderLoader : public QDialog, public SenderView {
    Q_OBJECT
public:
    // The engine must have its mode and job set; the window does the rest.
    explicit KaSenderLoader(KaSender* engine, QWidget* parent = nullptr);
    ~KaSenderLoader() override;

    // SenderView
    void showStatus(const QString& text) override;
    void showImage(int frame) override;
    void setImageIndex(int frame) override { m_frameIndex = frame; }
    void setAnimation(Animation animation, bool running) override;
    void setCancelEnabled(bool enabled) override;
    QString caption() const override { return windowTitle(); }
    Countdown askToGoOn(const QString& text, int seconds) override;
    bool askPassword(QString& password, bool& store) override;
    bool askPasswordFor(const QString& host, const QString& account, QString& password) override;
    void jobEnded() override;

    int frameIndex() const { return m_frameIndex; }
    int shownFrame() const { return m_shownFrame; }

    QList<QLabel*> lblCaptions;
    GaugeBox* picUplStatus = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image3 = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdClose = nullptr;
    QTimer* LoadTimer = nullptr;
    QTimer* UplLoginTimer = nullptr;
    QTimer* UploadTimer = nullptr;
    QTimer* DownloadTimer = nullptr;
    QTimer* tmrCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void LoadSenderCaptions();
    void onLoadTimer();

    KaSender* m_engine;
    int m_frameIndex = 0;
    int m_shownFrame = -1;
    bool m_mayClose = false;
};
