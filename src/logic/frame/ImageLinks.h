#pragma once
// The links around the article pictures of a built page.
#include <QString>

// When the letter's AHREFAuto reads as 1, wraps the article pictures of the
// page text in links: every "<!---IMGAHREF/--->" becomes <A HREF="address">
// and every "<!---/IMGAHREF--->" becomes </A>. The address is the letter's
// AHREF, else the home page address of the internet settings; it is
// HTML-escaped. Otherwise the text comes back unchanged.
QString MakeImageLinks(const QString& html, const QString& letterId);
