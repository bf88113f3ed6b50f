/*
 * Runs a window modally by one of three routes: the hook if one is set, exec() for a QDialog, or a
 * local event loop that HideWatcher ends for other widgets.
 */
#include "platform/Modal.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace platform {
namespace {

ModalHook g_hook;

// Ends a local event loop when the watched window is hidden or destroyed.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget* window, QEventLoop* loop)
        : m_loop(loop)
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, loop, &QEventLoop::quit);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* m_loop;
};

} // namespace

int showModal(QWidget* window)
{
    if (!window)
        return 0;
    if (g_hook)
        return g_hook(window);
    if (auto* dialog = qobject_cast<QDialog*>(window))
        return dialog->exec();

    // The window may be deleted while the loop runs, for instance by WA_DeleteOnClose, so it is
    // touched afterwards only through this pointer.
    QPointer<QWidget> guarded(window);
    const Qt::WindowModality before = window->windowModality();
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(window, &loop);
    window->show();
    // A window hidden again during show() has already sent its Hide event; entering the loop then
    // would wait for one that may never come.
    if (window->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guarded) {
        guarded->removeEventFilter(&watcher);
        guarded->setWindowModality(before);
    }
    return 0;
}

ModalHook setModalHook(ModalHook hook)
{
    ModalHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}

} // namespace platform
