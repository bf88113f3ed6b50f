/*
 * An event filter on the application catches each QFileDialog at its Polish event and passes it to
 * speakProgramLanguage, which puts a proxy between the dialog and its file system model. The proxy
 * rewrites the display text of sizes and dates and leaves every other request to the base class.
 */
#include "platform/FileDialogLanguage.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace platform {

namespace {

// The file system model's columns of the size and of the last change.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

class ProgramLanguageColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files) {
            // The file system model accepts only its own indexes, so the proxy's index is mapped
            // first. A folder's size cell falls through to the model's own text.
            const QModelIndex source = mapToSource(index);
            if (index.column() == kDateColumn)
                return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
            if (index.column() == kSizeColumn && !files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Gives each file dialog the columns above as it is first shown.
class FileDialogWatcher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                speakProgramLanguage(dialog);
        return false;
    }
};

} // namespace

void installFileDialogLanguage()
{
    static FileDialogWatcher* watcher = nullptr;
    // Without an application object nothing is stored, so a later call can still install the
    // filter.
    if (watcher || !qApp)
        return;
    watcher = new FileDialogWatcher(qApp);
    qApp->installEventFilter(watcher);
}

void speakProgramLanguage(QFileDialog* dialog)
{
    // A proxy the dialog already has is kept, so a second call changes nothing.
    if (dialog && !dialog->proxyModel())
        dialog->setProxyModel(new ProgramLanguageColumns(dialog));
}

} // namespace platform
