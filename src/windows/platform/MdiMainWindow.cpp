#include "platform/MdiMainWindow.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// The self-pipe of the signal handler: the handler only writes one byte,
// the event loop reads it and asks the window to close.
int g_signalPipe[2] = {-1, -1};
QPointer<MdiMainWindow> g_watcher;
QPointer<MdiMainWindow> g_main;

extern "C" void onEndSignal(int)
{
    const char byte = 1;
    if (g_signalPipe[0] >= 0) {
        const ssize_t ignored = ::write(g_signalPipe[0], &byte, 1);
        (void)ignored;
    }
}

} // namespace

MdiMainWindow::MdiMainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_area(new QMdiArea(this))
{
    g_main = this;
    m_area->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_area);
    connect(m_area, &QMdiArea::subWindowActivated, this, [this] { updateMenuBar(); });
}

MdiMainWindow::~MdiMainWindow()
{
    // The client area goes after this part of the window: its signals must
    // not reach it any more.
    m_area->disconnect(this);
}

MdiMainWindow* MdiMainWindow::mainWindow()
{
    return g_main;
}

void MdiMainWindow::setMainMenus(const QList<QMenu*>& menus)
{
    m_mainMenus = menus;
    updateMenuBar();
}

QMdiSubWindow* MdiMainWindow::addChild(QWidget* child, Qt::WindowFlags flags)
{
    QMdiSubWindow* sub = m_area->addSubWindow(child, flags);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A window that needs more room than the client area has makes the main
    // window grow, as far as the screen allows, so the window is never cut.
    // (A frameless child is a picture laid over the client area.)
    const QSize needed = sub->minimumSizeHint().expandedTo(sub->minimumSize());
    const QSize more = (needed - m_area->viewport()->size()).expandedTo(QSize(0, 0));
    if (!(flags & Qt::FramelessWindowHint) && (more.width() > 0 || more.height() > 0)) {
        QSize grown = size() + more;
        if (const QScreen* screen = this->screen()) {
            const QRect room = screen->availableGeometry();
            const QSize frame = frameGeometry().size() - size();
            grown = grown.boundedTo(room.size() - frame);
            if (isVisible() && !room.contains(QRect(pos(), grown + frame)))
                move(QPoint(
                    std::max(room.left(), std::min(x(), room.right() + 1 - grown.width() - frame.width())),
                    std::max(room.top(),
                             std::min(y(), room.bottom() + 1 - grown.height() - frame.height()))));
        }
        resize(grown.expandedTo(size()));
    }
    // When it closes, the client area activates another child (or none),
    // which brings the right menus back.
    return sub;
}

QList<QWidget*> MdiMainWindow::childWindows() const
{
    QList<QWidget*> out;
    for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::StackingOrder))
        if (sub->widget())
            out.append(sub->widget());
    return out;
}

bool MdiMainWindow::closeChildWindows(const QList<QWidget*>& keep)
{
    const QList<QMdiSubWindow*> subs = m_area->subWindowList(QMdiArea::StackingOrder);
    // Top of the stack first, as the user sees them.
    for (auto it = subs.crbegin(); it != subs.crend(); ++it) {
        QPointer<QMdiSubWindow> sub = *it;
        if (!sub || keep.contains(sub->widget()))
            continue;
        if (!sub->close())
            return false;
    }
    return true;
}

void MdiMainWindow::updateMenuBar()
{
    QList<QMenu*> menus = m_mainMenus;
    if (QMdiSubWindow* active = m_area->activeSubWindow()) {
        if (auto* provider = dynamic_cast<MdiMenuProvider*>(active->widget())) {
            const QList<QMenu*> own = provider->mdiMenus();
            if (!own.isEmpty())
                menus = own;
        }
    }
    QMenuBar* bar = menuBar();
    QList<QAction*> wanted;
    for (QMenu* menu : menus)
        if (menu)
            wanted.append(menu->menuAction());
    if (bar->actions() == wanted)
        return;
    bar->clear();
    bar->addActions(wanted);
}

void MdiMainWindow::watchEndRequests()
{
    if (g_watcher == this)
        return;
    g_watcher = this;
    if (g_signalPipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
            g_signalPipe[0] = g_signalPipe[1] = -1;
        if (g_signalPipe[1] >= 0) {
            auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, qApp);
            QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
                char byte;
                const ssize_t ignored = ::read(g_signalPipe[1], &byte, 1);
                (void)ignored;
                if (g_watcher)
                    g_watcher->close();
            });
            struct sigaction action = {};
            action.sa_handler = onEndSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(SIGTERM, &action, nullptr);
            ::sigaction(SIGHUP, &action, nullptr);
        }
    }
    // The desktop session asks the program to save its work before it ends:
    // that is the same request as the user's Exit command.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { close(); });
}

} // namespace platform
