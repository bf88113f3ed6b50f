#pragma once
// A prompter for tests: answers message boxes and dialogs from a script and
// fails the running test on a box it did not expect (or, when it goes out of
// scope, on a scripted box that never came). It installs itself as the
// current prompter while it lives.
//
// A box is matched by its key: the language code when the caller passed one,
// else the fixed text (for dialogs: the title). Script lines are tried in the
// order they were added; each is used the given number of times (-1: any
// number of times, also never).
#include "platform/Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qptest {

class ScriptedPrompter : public platform::Prompter {
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

    // Message boxes whose key equals `key` get `answer`.
    ScriptedPrompter& answer(const QString& key, platform::Answer answer, int times = 1);
    // Message boxes whose key begins with `prefix` (for texts that end with a
    // path or a caller tag) get `answer`.
    ScriptedPrompter& answerPrefix(const QString& prefix, platform::Answer answer, int times = 1);

    // File, folder, colour, font and print dialogs. An empty path, an invalid
    // colour or `accept` false answers as the user's cancel.
    ScriptedPrompter& chooseFile(const QString& key, const QString& path, int times = 1);
    ScriptedPrompter& chooseFolder(const QString& key, const QString& path, int times = 1);
    ScriptedPrompter& chooseColour(const QString& key, const QColor& colour, int times = 1);
    ScriptedPrompter& chooseFont(const QString& key, const QFont& font, bool accept = true, int times = 1);
    ScriptedPrompter& answerPrint(const QString& key, bool accept, int times = 1);

    // What was asked, in order.
    const QList<platform::MessageRequest>& messages() const { return m_messages; }
    // Beeps are counted, never sounded.
    void beep() override { ++m_beeps; }
    int beeps() const { return m_beeps; }
    QStringList messageKeys() const;
    QStringList dialogKeys() const { return m_dialogKeys; }
    // Keys of boxes and dialogs that no script line answered.
    QStringList unexpected() const { return m_unexpected; }

    // Whether an unexpected box fails the test at once (default true) and
    // whether scripted lines still unused fail it at destruction (default true).
    void setFailOnUnexpected(bool fail) { m_failOnUnexpected = fail; }
    void setFailOnUnused(bool fail) { m_failOnUnused = fail; }
    // Descriptions of script lines not used up.
    QStringList unused() const;

    platform::Answer message(const platform::MessageRequest& request) override;
    QString file(const platform::FileRequest& request) override;
    QString folder(const platform::FolderRequest& request) override;
    QColor colour(const platform::ColourRequest& request) override;
    bool font(const platform::FontRequest& request, QFont& chosen) override;
    bool print(platform::PrintRequest& request) override;

private:
    enum class Kind { Message, File, Folder, Colour, Font, Print };
    struct Line {
        Line(Kind k, QString k2)
            : kind(k)
            , key(std::move(k2))
        {
        }
        Kind kind;
        QString key;
        bool prefix = false;
        int times = 1;
        platform::Answer answer = platform::Answer::Ok;
        QString path;
        QColor colour;
        QFont font;
        bool accept = true;
    };
    Line* take(Kind kind, const QString& key);
    void noteUnexpected(const QString& what, const QString& key);
    ScriptedPrompter& add(Line line);

    QList<Line> m_script;
    QList<platform::MessageRequest> m_messages;
    QStringList m_dialogKeys;
    QStringList m_unexpected;
    int m_beeps = 0;
    bool m_failOnUnexpected = true;
    bool m_failOnUnused = true;
};

} // namespace qptest
