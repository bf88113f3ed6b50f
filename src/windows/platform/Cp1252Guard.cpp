#include "platform/Cp1252Guard.h"

#include "platform/Codec1252.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>

namespace platform {

Cp1252Validator::Cp1252Validator(QObject* parent)
    : QValidator(parent)
{
}

QValidator::State Cp1252Validator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    if (canEncodeCp1252(input))
        return Acceptable;
    QApplication::beep();
    return Invalid;
}

namespace {

// Removes refused characters from a plain or rich text box after each change.
template <typename Edit> void guardTextDocument(Edit* edit)
{
    QPointer<Edit> guarded(edit);
    // Removing characters changes the text again: the nested call must not
    // work on positions that the outer one is about to use.
    auto busy = std::make_shared<bool>(false);
    QObject::connect(edit, &Edit::textChanged, edit, [guarded, busy]() {
        if (!guarded || *busy)
            return;
        const QString text = guarded->toPlainText();
        bool clean = true;
        for (const QChar c : text) {
            if (!canEncodeCp1252(c) && c != QChar(0x2029) && c != QChar(0x2028)) {
                clean = false;
                break;
            }
        }
        if (clean)
            return;
        *busy = true;
        QTextCursor cursor(guarded->document());
        cursor.beginEditBlock();
        // Walk backwards so positions of characters not yet visited stay valid.
        for (qsizetype i = text.size() - 1; i >= 0; --i) {
            const QChar c = text.at(i);
            if (canEncodeCp1252(c) || c == QChar(0x2029) || c == QChar(0x2028))
                continue;
            qsizetype start = i;
            // A surrogate pair is one character: remove both halves at once.
            if (c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())
                start = --i;
            const qsizetype length = text.at(start).isHighSurrogate() ? 2 : 1;
            cursor.setPosition(int(start));
            cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.endEditBlock();
        *busy = false;
        QApplication::beep();
    });
}

void guardLineEdit(QLineEdit* edit)
{
    if (!edit->validator()) {
        edit->setValidator(new Cp1252Validator(edit));
        // setText() bypasses the validator: filter what code puts in too.
    }
    QPointer<QLineEdit> guarded(edit);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [guarded](const QString& text) {
        if (!guarded || canEncodeCp1252(text))
            return;
        const int pos = guarded->cursorPosition();
        const QString clean = stripNonCp1252(text);
        guarded->setText(clean);
        guarded->setCursorPosition(qMin(pos, int(clean.size())));
        QApplication::beep();
    });
}

} // namespace

void guardCp1252(QWidget* textWidget)
{
    if (!textWidget)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(textWidget)) {
        guardLineEdit(line);
    } else if (auto* combo = qobject_cast<QComboBox*>(textWidget)) {
        if (combo->isEditable() && combo->lineEdit())
            guardLineEdit(combo->lineEdit());
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(textWidget)) {
        guardTextDocument(plain);
    } else if (auto* rich = qobject_cast<QTextEdit*>(textWidget)) {
        guardTextDocument(rich);
    }
}

} // namespace platform
