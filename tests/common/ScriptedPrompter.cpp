/*
 * Plays the user from a list of script lines. The builder methods append lines through add() and
 * return the object, so calls chain; each prompt then notes what was asked, takes the first
 * fitting line and returns its answer. When none fits, noteUnexpected() records the key and the
 * prompt answers like a dismissed box. The object is registered from constructor to destructor, so
 * it must outlive the code that prompts.
 */
#include "common/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace qptest {

ScriptedPrompter::ScriptedPrompter()
{
    platform::setPrompter(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    // Sets none instead of putting an earlier one back, so prompters are used one after the other,
    // not nested.
    platform::setPrompter(nullptr);
    if (m_failOnUnused) {
        const QStringList left = unused();
        if (!left.isEmpty())
            ADD_FAILURE() << "scripted boxes that never came: "
                          << left.join(QStringLiteral(" | ")).toStdString();
    }
}

ScriptedPrompter& ScriptedPrompter::add(Line line)
{
    m_script.append(std::move(line));
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answer(const QString& key, platform::Answer a, int times)
{
    Line l{Kind::Message, key};
    l.times = times;
    l.answer = a;
    return add(l);
}

ScriptedPrompter& ScriptedPrompter::answerPrefix(const QString& prefix, platform::Answer a, int times)
{
    Line l{Kind::Message, prefix};
    l.prefix = true;
    l.times = times;
    l.answer = a;
    return add(l);
}

ScriptedPrompter& ScriptedPrompter::chooseFile(const QString& key, const QString& path, int times)
{
    Line l{Kind::File, key};
    l.times = times;
    l.path = path;
    return add(l);
}

ScriptedPrompter& ScriptedPrompter::chooseFolder(const QString& key, const QString& path, int times)
{
    Line l{Kind::Folder, key};
    l.times = times;
    l.path = path;
    return add(l);
}

ScriptedPrompter& ScriptedPrompter::chooseColour(const QString& key, const QColor& colour, int times)
{
    Line l{Kind::Colour, key};
    l.times = times;
    l.colour = colour;
    return add(l);
}

ScriptedPrompter& ScriptedPrompter::chooseFont(const QString& key, const QFont& font, bool accept, int times)
{
    Line l{Kind::Font, key};
    l.times = times;
    l.font = font;
    l.accept = accept;
    return add(l);
}

ScriptedPrompter& ScriptedPrompter::answerPrint(const QString& key, bool accept, int times)
{
    Line l{Kind::Print, key};
    l.times = times;
    l.accept = accept;
    return add(l);
}

// Earlier lines win: Yes once and then No once for the same key answer the first box Yes and the
// second No. A line with times -1 never runs out and hides later lines for the same key. The
// returned pointer leads into m_script and holds only until the next line is added.
ScriptedPrompter::Line* ScriptedPrompter::take(Kind kind, const QString& key)
{
    for (Line& l : m_script) {
        if (l.kind != kind || l.times == 0)
            continue;
        if (l.prefix ? !key.startsWith(l.key) : key != l.key)
            continue;
        if (l.times > 0)
            --l.times;
        return &l;
    }
    return nullptr;
}

void ScriptedPrompter::noteUnexpected(const QString& what, const QString& key)
{
    // Noted even when failing is switched off, so a test can check unexpected() itself.
    // ADD_FAILURE marks the test as failed but does not stop it, so the prompt still has to give
    // its caller an answer.
    m_unexpected.append(key);
    if (m_failOnUnexpected)
        ADD_FAILURE() << "unexpected " << what.toStdString() << ": \"" << key.toStdString() << "\"";
}

QStringList ScriptedPrompter::messageKeys() const
{
    QStringList keys;
    for (const auto& m : m_messages)
        keys.append(m.key());
    return keys;
}

QStringList ScriptedPrompter::unused() const
{
    QStringList left;
    for (const Line& l : m_script) {
        // Lines with -1 may go unused and lines at 0 are spent, so neither counts as left over.
        if (l.times > 0)
            left.append(l.key);
    }
    return left;
}

platform::Answer ScriptedPrompter::message(const platform::MessageRequest& request)
{
    // Noted before the script is searched, so unexpected boxes are in the list too.
    m_messages.append(request);
    if (Line* l = take(Kind::Message, request.key()))
        return l->answer;
    noteUnexpected(QStringLiteral("message box"), request.key());
    return platform::closeAnswerOf(request.buttons);
}

QString ScriptedPrompter::file(const platform::FileRequest& request)
{
    // File, folder, colour, font and print dialogs share this list, which keeps their order but
    // not their kind.
    m_dialogKeys.append(request.key());
    if (Line* l = take(Kind::File, request.key()))
        return l->path;
    noteUnexpected(QStringLiteral("file dialog"), request.key());
    return QString();
}

QString ScriptedPrompter::folder(const platform::FolderRequest& request)
{
    m_dialogKeys.append(request.key());
    if (Line* l = take(Kind::Folder, request.key()))
        return l->path;
    noteUnexpected(QStringLiteral("folder dialog"), request.key());
    return QString();
}

QColor ScriptedPrompter::colour(const platform::ColourRequest& request)
{
    m_dialogKeys.append(request.key());
    if (Line* l = take(Kind::Colour, request.key()))
        return l->colour;
    noteUnexpected(QStringLiteral("colour dialog"), request.key());
    return QColor();
}

bool ScriptedPrompter::font(const platform::FontRequest& request, QFont& chosen)
{
    m_dialogKeys.append(request.key());
    if (Line* l = take(Kind::Font, request.key())) {
        // On cancel the caller's font stays as it was.
        if (l->accept)
            chosen = l->font;
        return l->accept;
    }
    noteUnexpected(QStringLiteral("font dialog"), request.key());
    return false;
}

bool ScriptedPrompter::print(platform::PrintRequest& request)
{
    m_dialogKeys.append(request.key());
    // Only the decision comes from the script; the request itself is left unchanged.
    if (Line* l = take(Kind::Print, request.key()))
        return l->accept;
    noteUnexpected(QStringLiteral("print dialog"), request.key());
    return false;
}

} // namespace qptest
