#pragma once
// Which files of a letter or template may go beside the page as pictures:
// the names the page can show and the send stores in the picture folder on
// the web server. The rule goes by the exact extension, never by a text the
// name merely contains, so "x.pl.png" is a picture and "x.png.pl" is not.
#include <QString>

// True for a bare name (no separator, not hidden) whose extension, in any
// letter case, is one of jpg, jpeg, gif, png, bmp, ico, mng, with a name
// before it.
bool IsWebPictureName(const QString& name);

// The extensions as the messages list them: ".jpg, .jpeg, ...".
QString WebPictureExtensionList();
