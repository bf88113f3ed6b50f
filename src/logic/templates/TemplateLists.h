#pragma once
// Listing templates and drafts, and removing them.
#include <QString>
#include <QStringList>

namespace templates {

// Folders of the models folder that hold a file named exactly "set.inf", in
// the order of the folder listing.
QStringList LoadModels();
// Every folder of the models folder, template or not.
QStringList allModelFolders();
// True when the folder of the models folder holds "set.inf" (exact name).
bool CheckDirNotCorrupt(const QString& templateName);
// The draft files ("*.drft") of the draft folder, sorted by name.
QStringList draftFileNames();

// Delete every plain file of the folder (a symbolic link is removed as a link,
// never followed) and then the folder, when it is empty. Nothing outside the
// draft folder or the models folder is touched; every error is ignored.
void RemoveDraftDir(const QString& folder);
void RemoveFilesAndDir(const QString& folder);

// The draft remover's work: the picture folder, then the file.
void removeDraft(const QString& fileName);
// The template remover's work: img, printer, then the template folder.
void removeTemplate(const QString& templateName);

} // namespace templates
