#pragma once
// Builds a template folder in the models folder from a saved draft and the
// page sources that ship with the program:
//   <ModelsDir>/<name>/set.inf              settings, written last
//   <ModelsDir>/<name>/<name>_1.mod .. _3   page parts, placeholders filled
//   <ModelsDir>/<name>/img/                 blanco.gif, header and background
//   <ModelsDir>/<name>/printer/             printer picture and print.inf
// An existing folder is reused: files of the same names are replaced, others
// stay. Shows no window of its own, only message boxes for what is missing.
#include <QString>

namespace templates {

// True when set.inf was written, that is when the template is complete.
// Stops before anything is made when a page source p1-p3 is missing or empty,
// and before set.inf when a page part cannot be written.
bool MakeTemplate(const QString& fromDraftID, const QString& newTemplateDirName);

// Creates one folder; any failure is ignored.
void MakeNewDir(const QString& path);

} // namespace templates
