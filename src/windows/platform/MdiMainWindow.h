#pragma once
// A main window whose client area holds child windows (QMdiArea), with the
// two habits of a multiple-document program that Qt does not have by itself:
//
//  - A child window may carry a menu of its own (MdiMenuProvider). While such
//    a child is the active one, its menus take the place of the main
//    window's menus in the menu bar; when it is not active any more the main
//    window's menus come back.
//  - Every way of asking the program to end goes through the window's own
//    close(): the close box, an Exit command, the end of the desktop session
//    and the SIGTERM and SIGHUP signals (watchEndRequests()). So a subclass
//    handles all of them in one closeEvent().
#include <QList>
#include <QMainWindow>

class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace platform {

// Implemented by a child window that has menus of its own.
class MdiMenuProvider {
public:
    virtual ~MdiMenuProvider() = default;
    virtual QList<QMenu*> mdiMenus() const = 0;
};

class MdiMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MdiMainWindow(QWidget* parent = nullptr);
    ~MdiMainWindow() override;

    QMdiArea* mdiArea() const { return m_area; }
    // The program's main window: the newest one made and not yet destroyed.
    static MdiMainWindow* mainWindow();

    // The main window's own menus, in menu-bar order.
    void setMainMenus(const QList<QMenu*>& menus);

    // Puts `child` into the client area (in a new sub-window, which is
    // deleted with the child when it closes) and returns the sub-window.
    QMdiSubWindow* addChild(QWidget* child, Qt::WindowFlags flags = {});

    // The child widgets in the client area, bottom of the stack first.
    QList<QWidget*> childWindows() const;

    // Asks every child but those in `keep` to close, each with its own
    // close handling. True when all of them closed; false as soon as one
    // refuses (the ones after it are not asked).
    bool closeChildWindows(const QList<QWidget*>& keep = {});

    // Routes SIGTERM, SIGHUP and the desktop session's end to close().
    // Only one window of the process can watch them.
    void watchEndRequests();

private:
    void updateMenuBar();

    QMdiArea* m_area = nullptr;
    QList<QMenu*> m_mainMenus;
};

} // namespace platform
