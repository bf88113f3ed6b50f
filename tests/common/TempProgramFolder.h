#pragma once
// A temporary program folder for a test: QUILLPOST_HOME points at it, the
// program folder is looked up afresh, the path globals of the frame point
// into it, and the per-user settings store lives inside it. Everything is
// put back and deleted when the object goes out of scope: the path globals,
// and every other global of the frame too (the main window's values, the
// letter and article records, the dialog slots), so a test may change them
// freely while its folder lives. A folder is a run of its own: the IDs given
// so far (letters and articles, subscribers) are forgotten when it is made and
// again when it goes.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace qptest {

class TempProgramFolder {
public:
    // `withShippedData`: copy the project's data (and aud) folders in, so the
    // language file and let.in are there.
    explicit TempProgramFolder(bool withShippedData = false);
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    QString path() const { return m_dir.path(); }
    // Path of `relative` inside the folder ("data/let.in").
    QString file(const QString& relative) const;

    // Writes raw bytes (folders are created); reads them back ("" when missing).
    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;

    // Sets every path global (ProgramDir, SettingsFile, LanguageFile, LettersDir,
    // ...) from this folder as the program does at start-up, without writing
    // anything. Without let.in, LanguageFile names data/english.lng.
    void setPathGlobals() const;

private:
    struct SavedGlobals;
    QTemporaryDir m_dir;
    std::unique_ptr<SavedGlobals> m_saved;
    QByteArray m_oldHome;
    bool m_hadHome = false;
};

// Copies the folder `from` into `to` (recursively).
void copyFolder(const QString& from, const QString& to);

} // namespace qptest
