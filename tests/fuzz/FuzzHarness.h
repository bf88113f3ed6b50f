#pragma once
// What every fuzz target shares: Qt on the offscreen platform, a sandbox
// (HOME, the XDG folders and TMPDIR point into it) holding one temporary
// program folder with the shipped data, and a prompter that answers every
// box (Cancel where the box has it) and counts them.
//
// A target calls harness() once per input, brackets its work with begin() and
// end(), and states its properties with QP_FUZZ_CHECK: a broken property
// aborts, so libFuzzer keeps the input as a reproducer.
#include "common/ScriptedPrompter.h"
#include "common/TempProgramFolder.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace qpfuzz {

// Answers every message box: Cancel where there is one, No for Yes/No, Abort
// for Abort/Retry/Ignore, else OK. Every dialog is cancelled.
class AnsweringPrompter : public qptest::ScriptedPrompter {
public:
    AnsweringPrompter();
    platform::Answer message(const platform::MessageRequest& request) override;
    QString file(const platform::FileRequest& request) override;
    QString folder(const platform::FolderRequest& request) override;
    int boxes() const { return m_boxes; }
    // The keys of the boxes since the last reset (the first 20).
    const QStringList& keys() const { return m_keys; }
    void resetBoxes()
    {
        m_boxes = 0;
        m_keys.clear();
    }

private:
    int m_boxes = 0;
    QStringList m_keys;
};

class Harness {
public:
    Harness();
    qptest::TempProgramFolder& home() { return *m_home; }
    AnsweringPrompter& prompter() { return *m_prompter; }

    // Before one input: the box count starts at 0.
    void begin();
    // After it: at most `maxBoxes` boxes were shown, and nothing appeared in
    // the sandbox outside the program folder.
    void end(int maxBoxes);

private:
    QString m_sandbox;
    qptest::TempProgramFolder* m_home = nullptr;
    AnsweringPrompter* m_prompter = nullptr;
    QStringList m_outside;
};

Harness& harness();

// The input as Windows-1252 text (every byte is a character).
QString text(const uint8_t* data, size_t size);
// Splits the input at the first byte 0: two independent parts.
void splitInput(const uint8_t* data, size_t size, QByteArray& first, QByteArray& second);

[[noreturn]] void fail(const char* what, const char* file, int line, const QString& detail);

} // namespace qpfuzz

#define QP_FUZZ_CHECK(cond, detail)                                                                          \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            ::qpfuzz::fail(#cond, __FILE__, __LINE__, (detail));                                             \
    } while (0)
