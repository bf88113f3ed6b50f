#pragma once
// Text boxes accept only characters that Windows-1252 can store, so that
// nothing typed or pasted is lost silently when it is saved. A refused
// character is dropped and the computer beeps.
#include "platform/Codec1252.h"

#include <QValidator>

class QWidget;

namespace platform {

// Validator for QLineEdit and editable QComboBox: Invalid for any text that
// holds a character outside Windows-1252, so the keystroke or paste is refused.
// Beeps when it refuses.
class Cp1252Validator : public QValidator {
    Q_OBJECT
public:
    explicit Cp1252Validator(QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
};

// Guards a text widget: QLineEdit and editable QComboBox get a
// Cp1252Validator (unless they already have a validator, in which case the
// text is filtered after each change instead); QPlainTextEdit and QTextEdit
// are filtered after each change (the refused characters are removed, the
// cursor kept, and a beep sounds). Other widgets are left alone.
void guardCp1252(QWidget* textWidget);

} // namespace platform
