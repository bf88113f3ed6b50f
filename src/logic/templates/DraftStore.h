#pragma once
// The draft store: the draft folder (drafts and their picture folders), the
// default draft's folder and the editor's scratch folder. These functions do
// the file work of saving a draft; the editor window asks for the name.
#include "templates/TemplateDesign.h"

#include <QString>
#include <QStringList>

namespace drafts {

// <DraftDir>/<name>.drft and <DraftDir>/<name>.
QString draftFilePath(const QString& draftName);
QString draftPictureFolder(const QString& draftName);

// The scratch file stem of a picture slot: "imgheader", "imgbgr", "printerpic".
QString pictureStem(int slot);
// The language code that reports a missing picture of a slot: "1411" header,
// "1412" background, "1413" printer picture.
QString missingPictureCode(int slot);

// Creates the draft's picture folder; an existing folder is fine.
void MakeDraftNameDir(const QString& dName);

// Copies the picture into the draft's picture folder (unless it lies there
// already) and gives its bare file name; the empty text for an empty path.
// A picture whose name is not a picture name, that is missing or that cannot
// be copied gives the empty text and sets `failed`.
QString CopyAndMakeDraftImagePath(const QString& draftNameStr, const QString& picPth, bool* failed = nullptr);

// Deletes the first file named "<stem>.<any extension>" of the slot from the
// draft's picture folder; every error is ignored.
void RemoveUnnecessaryPictureFilesFromDraft(const QString& draftNameStr, int pictureType);

// Deletes every file of the scratch folder; a file that cannot be deleted stays.
void EmptyTempDir();

// Writes the draft `draftName` (picture folder, stale scratch-named pictures
// of empty slots removed, pictures copied, the file) and, when the file was
// written, let.in [LastSaved] DraftFile. A picture that cannot be copied is
// reported with its slot's code and saved as an empty key. True when the
// draft file was written; `savedPath` then holds its path.
bool writeDraft(const TemplateDesign& design, const QString& draftName, const QString picPaths[3],
                QString* savedPath);

} // namespace drafts
