#pragma once
// Driving the template editor offscreen: clicks on the preview's elements,
// typed keys, and a modal hook that answers each dialog by its type.
#include "TemplateTestSupport.h"
#include "common/Seams.h"
#include "templates/ClickLabel.h"
#include "templates/KaLetterEditBasicTemplate.h"
#include "templates/TemplatePreview.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace qptest {

inline void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& at)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void clickAt(QWidget* widget, const QPoint& at)
{
    sendMouse(widget, QEvent::MouseButtonPress, at);
    sendMouse(widget, QEvent::MouseButtonRelease, at);
}

inline void doubleClickAt(QWidget* widget, const QPoint& at)
{
    clickAt(widget, at);
    sendMouse(widget, QEvent::MouseButtonDblClick, at);
    sendMouse(widget, QEvent::MouseButtonRelease, at);
}

// A click on a spot of a named element of the preview that nothing above it
// covers (the middle when it can).
inline void clickElement(KaLetterEditBasicTemplate& editor, const QString& name)
{
    const QRect r = editor.picBgr->elementRect(name);
    QPoint spot = r.center();
    for (int y = r.top(); y <= r.bottom() && editor.picBgr->elementAt(spot) != name; ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (editor.picBgr->elementAt(QPoint(x, y)) == name) {
                spot = QPoint(x, y);
                break;
            }
        }
    }
    clickAt(editor.picBgr, spot);
}

inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// Hands each modal window to the first handler that takes its type.
class DialogScript {
public:
    template <class Dialog> DialogScript& on(std::function<void(Dialog*)> act)
    {
        m_handlers.push_back([act](QWidget* w) {
            auto* d = qobject_cast<Dialog*>(w);
            if (!d)
                return false;
            act(d);
            return true;
        });
        return *this;
    }
    platform::ModalHook hook()
    {
        return [this](QWidget* w) {
            ++shown;
            for (auto& handler : m_handlers) {
                if (handler(w)) {
                    auto* dialog = qobject_cast<QDialog*>(w);
                    return dialog ? dialog->result() : 0;
                }
            }
            ADD_FAILURE() << "unexpected window " << w->objectName().toStdString();
            return 0;
        };
    }
    int shown = 0;

private:
    std::vector<std::function<bool(QWidget*)>> m_handlers;
};

} // namespace qptest
