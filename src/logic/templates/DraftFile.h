#pragma once
// The draft file: its text (a pure serializer) and how it is read back.
//
// A draft is "<name>.drft" in the draft folder, beside a picture folder of the
// same name. The file is a settings file with one section [D]; every value is
// read on its own with the profile rules (at most 127 characters).
#include "templates/TemplateDesign.h"

#include <QString>

namespace drafts {

// The whole text of a draft file, each line ended by CR LF (the file writer
// adds one more CR LF, so the file ends with an empty line). `pictures` are
// the bare file names in the draft's picture folder (empty: no picture).
QString draftText(const TemplateDesign& design, const QString& draftName, const QString pictures[3]);

// True when `name` can name a picture of a draft or template: a bare name of
// letters, digits, "-", "_" and "." that ends in .jpg, .jpeg, .gif, .png or
// .bmp (any case). Anything else is treated as a missing picture.
bool isPictureName(const QString& name);

// A colour value as a draft gives it: the number at the start of the text;
// outside 0 to FFFFFF (hexadecimal) it reads as 0.
qint32 draftColor(const QString& text);
// A switch: 1 only for a text whose number is 1, else 0.
qint16 draftSwitch(const QString& text);
// The picture width box's text for a stored width: empty stays empty, any
// other text becomes its number held to 0 to 999.
QString draftPictureWidth(const QString& text);

struct DraftValues {
    TemplateDesign design;
    QString pictures[3]; // PicHd, PicBgr, PicPrntr as stored (not checked)
    bool fileFound = false;
};

// Reads every key of a draft file with the loaders' defaults (black colours,
// width 300, no switches, link colours 0, no pictures, empty sizes, Times).
// A missing file gives the defaults.
DraftValues readDraft(const QString& path);

} // namespace drafts
