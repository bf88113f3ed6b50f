#pragma once
// Reading a draft for the editor: a saved draft of the draft folder, or the
// default draft that ships in the defaults folder. The editor window puts the
// values into its controls.
#include "templates/DraftFile.h"

#include <QString>

namespace drafts {

struct LoadedDraft {
    DraftValues values;
    QString picPaths[3]; // full paths of the pictures, or empty
};

// The draft file `fileName` (name and ".drft") of the draft folder. A picture
// that the draft names but that is not in its picture folder (or whose name is
// no picture name, or that Qt cannot read as a picture) is reported with "1411", "1412" or "1413", in slot order,
// and its slot stays empty.
LoadedDraft loadSavedDraft(const QString& fileName);

// The first "*.drft" of the defaults folder (every key at its default when
// there is none). Header and background pictures lie in its "defimg" folder,
// the printer picture in "printer"; nothing is reported, and a slot names its
// file whether or not it exists (a name that is no picture name gives none).
LoadedDraft loadDefaultDraft();

} // namespace drafts
