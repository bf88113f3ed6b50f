#pragma once
// The values of one template design: what a draft file stores and what the
// template editor edits. Text parts are numbered 0 caption, 1 preamble,
// 2 body text, 3 picture text; colour slots 0 to 9 are listed below.
#include <QString>
#include <QtGlobal>

enum ColorSlot : int {
    SlotBorder = 0,       // MFbrdc: border of the page
    SlotPage = 1,         // F1bgc: the page
    SlotTextFrame = 2,    // F2bgc: the text frame
    SlotPictureFrame = 3, // F3bgc: the picture frame
    SlotCaption = 4,      // Bcapfc
    SlotPreamble = 5,     // Bpreafc
    SlotPictureText = 6,  // Ptfc
    SlotBodyText = 7,     // Bbtfc
    SlotLink = 8,         // LinkC
    SlotVisitedLink = 9,  // VLinkC
};

// Picture slots of a design.
enum PictureSlot : int { PictureHeader = 0, PictureBackground = 1, PicturePrinter = 2 };

struct TemplateDesign {
    qint32 colors[10] = {};                       // colour values, red in the lowest byte
    qint16 frameTransparent[2] = {};              // text frame (F2transp), picture frame (F3transp)
    QString pictureWidth = QStringLiteral("300"); // the width box's text: up to three digits or empty
    qint16 printerActive = 0;                     // PrinterA
    qint16 imageLink = 0;                         // ImaLnk
    qint16 bold[4] = {};
    qint16 italic[4] = {};
    QString size[4];       // the chosen size's text; empty when none is chosen
    qint16 fontFamily = 0; // 0 Times, 1 Helvetica
};
