/*
 * Refuses edits by comparing the proposed text with the last text the box reported: growth beyond
 * the limit, or a higher count of characters outside Windows-1252, makes validate beep and return
 * Invalid.
 */
#include "subscribers/TypingLimit.h"

#include "platform/Cp1252Guard.h"
#include "platform/Prompter.h"

#include <QLineEdit>

namespace {
qsizetype foreignCount(const QString& text)
{
    return text.size() - platform::stripNonCp1252(text).size();
}
} // namespace

TypingLimit::TypingLimit(QLineEdit* box, int maxLength)
    : QValidator(box)
    , m_box(box)
    , m_max(maxLength)
    , m_accepted(box->text())
{
    connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { m_accepted = text; });
}

QValidator::State TypingLimit::validate(QString& input, int& /*pos*/) const
{
    const QString& before = m_accepted;
    // With a limit of 10 and a stored text of 12, deleting down to 11 passes, since 11 is not
    // above 12.
    const bool tooLong = input.size() > m_max && input.size() > before.size();
    const bool foreign = foreignCount(input) > foreignCount(before);
    if (tooLong || foreign) {
        platform::prompter().beep();
        return Invalid;
    }
    return Acceptable;
}

TypingLimit* limitTyping(QLineEdit* box, int maxLength)
{
    auto* limit = new TypingLimit(box, maxLength);
    box->setValidator(limit);
    return limit;
}
