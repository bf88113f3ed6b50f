#include "subscribers/PlainDialog.h"

#include <QKeyEvent>
#include <QPushButton>

PlainDialog::PlainDialog(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint)
{
}

QPushButton* PlainDialog::plainButton(const char* name)
{
    auto* button = new QPushButton(this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

void PlainDialog::setKeyButtons(QPushButton* acceptButton, QPushButton* cancelButton)
{
    m_acceptButton = acceptButton;
    m_cancelButton = cancelButton;
}

void PlainDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // The cancel button's own handler runs, so Escape leaves exactly as
        // Cancel does: without any check.
        event->accept();
        if (m_cancelButton)
            m_cancelButton->click();
        else
            reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        // A focused button takes Enter itself; elsewhere Enter is the
        // accepting button, with its checks, when it can be pressed.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused && focused->isEnabled()) {
            focused->click();
            return;
        }
        if (m_acceptButton && m_acceptButton->isEnabled() && !m_acceptButton->isHidden())
            m_acceptButton->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
