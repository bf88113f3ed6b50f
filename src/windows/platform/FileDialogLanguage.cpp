#include "platform/FileDialogLanguage.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace platform {

namespace {

// The file system model's column of the last change.
constexpr int kDateColumn = 3;

class ProgramLanguageDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == kDateColumn)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

void speakProgramLanguage(QFileDialog* dialog)
{
    if (dialog && !dialog->proxyModel())
        dialog->setProxyModel(new ProgramLanguageDates(dialog));
}

} // namespace platform
