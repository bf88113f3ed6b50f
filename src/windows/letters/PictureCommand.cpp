/*
 * Branches on the button's remove state. When it is set, a confirmed prompt leads to deleting the
 * file, then blanking the stored key and the record's field, in that order, so a refused deletion
 * leaves both naming the picture. Otherwise the shared PickerRequest carries the targets to the
 * picker and brings the saved paths back in the same two fields.
 */
#include "letters/PictureCommand.h"

#include "frame/DiskErrors.h"
#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "frame/Paths.h"
#include "frame/RecordFiles.h"
#include "letters/MIPMain.h"
#include "letters/PictureRequest.h"
#include "platform/FileSystem.h"
#include "platform/Prompter.h"

#include <QFileInfo>

namespace {

QString& field(ArticleRecord& article, int index)
{
    return index == 0 ? article.NetIma : article.PrnIma;
}

QString keyOf(int index)
{
    return index == 0 ? QStringLiteral("NetIma") : QStringLiteral("PrnIma");
}

} // namespace

PictureCommandResult PictureCommand(int index, const QString& letterId, ArticleRecord& article,
                                    const bool removeState[2], QWidget* parent,
                                    const std::function<void()>& showPicker)
{
    PictureCommandResult result;
    // Any nonzero index becomes 1, so 5 reads removeState[1] and stays inside the two-entry array.
    index = index == 0 ? 0 : 1;
    if (removeState[index]) {
        const QString code = index == 0 ? QStringLiteral("028") : QStringLiteral("029");
        if (platform::messageBox(LangStr(code), platform::Buttons::YesNo, platform::Icon::None,
                                 QStringLiteral("Kestrum"), code)
            != platform::Answer::Yes)
            return result;
        const QString name = field(article, index);
        // Only a bare name is a file of the letter; anything else is cleared
        // and nothing is deleted.
        if (platform::isBareName(name)) {
            const QString folder = LettersDir + QLatin1Char('/') + letterId;
            const QString path = folder + QLatin1Char('/') + name;
            const QFileInfo info(path);
            // Each retry looks at the disk afresh, so a file that has vanished meanwhile ends the
            // loop as removed. exists() follows links and is false for a dangling one, hence the
            // isSymLink() test. A directory is never deleted and goes straight to the prompt,
            // where 0 means try again.
            while (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
                QString error;
                if (!info.isDir() && platform::removeFileInside(path, folder, &error))
                    break;
                DiskErrorContext = QStringLiteral("ErrKillFile, \n\r") + path;
                if (DiskErrorPrompt(DiskErrPermission) != 0)
                    return result; // the picture stays, and so does its key
            }
        }
        SaveArticleValue(letterId, article.ID, keyOf(index), QString());
        field(article, index).clear();
        result.removed = true;
        return result;
    }

    PickerRequest.NetPictureTarget = pictureTargetBase(letterId, article.ID, 0);
    PickerRequest.PrintPictureTarget = pictureTargetBase(letterId, article.ID, 1);
    // Both pictures are requested if both are lacking, whichever button was pressed, so one call
    // can set stored[0] and stored[1].
    PickerRequest.WantNetPicture = removeState[0] ? 0 : 1;
    PickerRequest.WantPrintPicture = removeState[1] ? 0 : 1;
    PickerRequest.LetterId = letterId;
    if (showPicker)
        showPicker();
    else
        showPicturePicker(parent);
    PickerRequest.LetterId.clear();
    for (int i = 0; i < 2; ++i) {
        const QString& target = i == 0 ? PickerRequest.NetPictureTarget : PickerRequest.PrintPictureTarget;
        // An empty target means nothing was saved for it, so the existing name and key stay.
        if (target.isEmpty())
            continue;
        const QString name = GetFileNamePart(target);
        SaveArticleValue(letterId, article.ID, keyOf(i), name);
        field(article, i) = name;
        result.stored[i] = true;
    }
    return result;
}
