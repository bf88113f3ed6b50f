/*
 * Turns the program's prompt requests into modal Qt dialogs and their results back into plain
 * values. Each dialog method builds its dialog on the stack over the active window, fills it from
 * the request, waits in showModal() and then reads the outcome. Cancelling shows in the return
 * value: an empty string, an invalid colour or false, and for a message box the close answer of
 * its button set. message() also passes its request to logMessage().
 */
#include "platform/QtPrompter.h"

#include "platform/Modal.h"

#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace platform {

namespace {

QMessageBox::StandardButton standardButton(Answer a)
{
    switch (a) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Abort:
        return QMessageBox::Abort;
    case Answer::Retry:
        return QMessageBox::Retry;
    case Answer::Ignore:
        return QMessageBox::Ignore;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    }
    // Reached only by a value outside the enumeration.
    return QMessageBox::Ok;
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QWidget* dialogParent()
{
    // Null when no window of the program is active; the dialog then has no parent.
    return QApplication::activeWindow();
}

} // namespace

void logMessage(const MessageRequest& request)
{
    const QString path = qEnvironmentVariable("QUILLPOST_MESSAGE_LOG");
    if (path.isEmpty())
        return;
    QString text = request.text;
    // Two-character breaks go first: replacing single characters first would turn one CR LF into
    // two separators instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String(" | "));
    text.replace(QLatin1String("\n\r"), QLatin1String(" | "));
    text.replace(QLatin1Char('\r'), QLatin1String(" | "));
    text.replace(QLatin1Char('\n'), QLatin1String(" | "));
    QFile log(path);
    // Appending keeps the earlier messages; if the file cannot be opened, the message is just not
    // logged.
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write((request.code + QLatin1Char('\t') + text + QLatin1Char('\n')).toUtf8());
}

Answer QtPrompter::message(const MessageRequest& request)
{
    // Logged before the box opens, so the line is already there while the box waits for an answer.
    logMessage(request);
    QMessageBox box(dialogParent());
    box.setWindowTitle(request.title.isEmpty() ? defaultMessageTitle() : request.title);
    QString text = request.text;
    // Disk-error contexts break their lines as LF CR; show every break once.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    // Plain text keeps Qt from reading markup in the message.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(qtIcon(request.icon));
    const QList<Answer> answers = answersOf(request.buttons);
    // Kept in the same order as answers, so that a button's index here finds its answer.
    QList<QAbstractButton*> shown;
    for (Answer a : answers)
        shown.append(box.addButton(standardButton(a)));
    // Clamped to the buttons present: of three, 5 picks index 2 and -1 picks index 0. The button
    // set must give at least one answer.
    const int def = qBound(0, request.defaultButton, int(answers.size()) - 1);
    box.setDefaultButton(qobject_cast<QPushButton*>(shown.at(def)));
    // Escape and the close box give the close answer.
    const Answer onClose = closeAnswerOf(request.buttons);
    const int closeIndex = int(answers.indexOf(onClose));
    if (closeIndex >= 0)
        box.setEscapeButton(shown.at(closeIndex));
    showModal(&box);
    QAbstractButton* clicked = box.clickedButton();
    // A click on none of these buttons gives -1, and so the close answer.
    const int index = int(shown.indexOf(clicked));
    return index >= 0 ? answers.at(index) : onClose;
}

QString QtPrompter::file(const FileRequest& request)
{
    QFileDialog dialog(dialogParent(), request.title, request.folder);
    dialog.setAcceptMode(request.mode == FileRequest::Mode::Save ? QFileDialog::AcceptSave
                                                                 : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet; opening needs an existing one.
    dialog.setFileMode(request.mode == FileRequest::Mode::Save ? QFileDialog::AnyFile
                                                               : QFileDialog::ExistingFile);
    if (!request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.filters.isEmpty()) {
        dialog.setNameFilters(request.filters);
        // An index out of range leaves the filter choice to the dialog.
        if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
            dialog.selectNameFilter(request.filters.at(request.filterIndex));
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (showModal(&dialog) != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

QString QtPrompter::folder(const FolderRequest& request)
{
    QFileDialog dialog(dialogParent(), request.title, request.folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (showModal(&dialog) != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

QColor QtPrompter::colour(const ColourRequest& request)
{
    QColorDialog dialog(request.initial, dialogParent());
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    if (showModal(&dialog) != QDialog::Accepted)
        return QColor();
    return dialog.selectedColor();
}

bool QtPrompter::font(const FontRequest& request, QFont& chosen)
{
    QFontDialog dialog(request.initial, dialogParent());
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    if (showModal(&dialog) != QDialog::Accepted)
        return false;
    // Written only after acceptance, so a cancelled dialog leaves the caller's font alone.
    chosen = dialog.selectedFont();
    return true;
}

bool QtPrompter::print(PrintRequest& request)
{
    // Stands in when the request has no printer; it is gone on return, so only the copies and page
    // range written back to the request survive.
    QPrinter fallback;
    QPrinter* printer = request.printer ? request.printer : &fallback;
    printer->setCopyCount(qMax(1, request.copies));
    // A last page below the first is raised to it: 5 to 3 becomes 5 to 5. A first page of 0 or
    // less sets no range.
    if (request.fromPage > 0)
        printer->setFromTo(request.fromPage, qMax(request.fromPage, request.toPage));
    QPrintDialog dialog(printer, dialogParent());
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    if (showModal(&dialog) != QDialog::Accepted)
        return false;
    request.copies = printer->copyCount();
    request.fromPage = printer->fromPage();
    request.toPage = printer->toPage();
    return true;
}

void QtPrompter::beep()
{
    QApplication::beep();
}

} // namespace platform
