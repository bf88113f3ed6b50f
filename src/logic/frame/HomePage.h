#pragma once
// The user's home page on the web server, from the internet settings.
#include <QString>

// kanet [FTP] "08", the empty text when the file, the key or the value is
// missing.
QString homePageAddress();
