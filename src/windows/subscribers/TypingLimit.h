#pragma once
// A limit on what the user may type or paste into a line edit, without
// touching what the program puts there: a stored value longer than the limit
// is shown whole and stays whole unless the user shortens it, and characters
// outside Windows-1252 that are already there are kept, while typing may not
// add any (the keystroke or paste is refused with a beep).
#include <QValidator>

class QLineEdit;

class TypingLimit : public QValidator {
    Q_OBJECT
public:
    TypingLimit(QLineEdit* box, int maxLength);
    State validate(QString& input, int& pos) const override;
    int maxLength() const { return m_max; }

private:
    QLineEdit* m_box;
    int m_max;
    // The box's text before the change being checked: the box itself holds
    // the changed text while it asks.
    QString m_accepted;
};

// Attaches a TypingLimit to the box and returns it.
TypingLimit* limitTyping(QLineEdit* box, int maxLength);
