/*
 * Looks up, in one of the program's language files, texts for strings that Qt shows in its own
 * dialogs. A fixed table ties each Qt string, known by its context and source text, to a numeric
 * code. The lookup walks that table once, searches the decoded file for each code in section
 * [Str], and returns context, source and text for the codes that have a non-empty entry. Results
 * come out in table order, and nothing carries over from one language file to the next.
 */
#include "frame/QtDialogTexts.h"

#include "frame/TextBasics.h"
#include "platform/Codec1252.h"
#include "platform/FileIo.h"

// The list is a static local: it is built on the first call and lives until the program ends, so a
// caller may keep the reference. Qt finds a translation by context and exact source text, so both
// strings must match Qt's letter for letter, ampersands and colons included; otherwise the entry
// no longer applies. The codes run from 5011 to 5096 without gap or repeat, and a new entry needs
// a code that [Str] does not use for another text.
const QList<QtDialogTextCode>& QtDialogTextCodes()
{
    // The texts a user meets in the dialogs the program opens: the print
    // dialog with its options and properties, the file and folder dialogs,
    // the font and the colour dialog.
    static const QList<QtDialogTextCode> codes = {
        {"QPrintWidget", "&Name:", 5011},
        {"QPrintWidget", "P&roperties", 5012},
        {"QPrintWidget", "Location:", 5013},
        {"QPrintWidget", "Preview", 5014},
        {"QPrintWidget", "Type:", 5015},
        {"QPrintWidget", "Output &file:", 5016},
        {"QPrintDialog", "Print to File (PDF)", 5017},
        {"QPrintDialog", "Local file", 5018},
        {"QPrintDialog", "Write PDF file", 5019},
        {"QPrintDialog", "&Options >>", 5020},
        {"QPrintDialog", "&Options <<", 5021},
        {"QPrintDialog", "&Print", 5022},
        {"QPrintDialog", "All Pages", 5023},
        {"QPrintDialog", "Odd Pages", 5024},
        {"QPrintDialog", "Even Pages", 5025},
        {"QPrintSettingsOutput", "Options", 5026},
        {"QPrintSettingsOutput", "Pages", 5027},
        {"QPrintSettingsOutput", "Current Page", 5028},
        {"QPrintSettingsOutput", "Page Set:", 5029},
        {"QPrintSettingsOutput", "Output Settings", 5030},
        {"QPrintSettingsOutput", "Copies:", 5031},
        {"QPrintSettingsOutput", "Reverse", 5032},
        {"QPrintSettingsOutput", "Color Mode", 5033},
        {"QPrintSettingsOutput", "Color", 5034},
        {"QPrintSettingsOutput", "Grayscale", 5035},
        {"QPrintSettingsOutput", "Double Sided Printing", 5036},
        {"QPrintSettingsOutput", "Off", 5037},
        {"QPrintSettingsOutput", "Long side binding", 5038},
        {"QPrintSettingsOutput", "Short side binding", 5039},
        {"QPrintSettingsOutput",
         "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a "
         "hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
         5040},
        {"QPrintPreviewDialog", "Page Setup", 5041},
        {"QPageSetupWidget", "Paper", 5042},
        {"QPageSetupWidget", "Width:", 5043},
        {"QPageSetupWidget", "Height:", 5044},
        {"QPageSetupWidget", "Orientation", 5045},
        {"QPageSetupWidget", "Reverse landscape", 5046},
        {"QPageSetupWidget", "Reverse portrait", 5047},
        {"QPageSetupWidget", "Margins", 5048},
        {"QPageSetupWidget", "Page Layout", 5049},
        {"QPageSetupWidget", "Page order:", 5050},
        {"QPageSetupWidget", "Pages per sheet:", 5051},
        {"QPageSetupWidget", "Millimeters (mm)", 5052},
        {"QPageSetupWidget", "Inches (in)", 5053},
        {"QPageSetupWidget", "Points (pt)", 5054},
        {"QPageSetupWidget", "Custom", 5055},
        {"QPrintDialog", "Left to Right, Top to Bottom", 5056},
        {"QPrintDialog", "Left to Right, Bottom to Top", 5057},
        {"QPrintDialog", "Right to Left, Bottom to Top", 5058},
        {"QPrintDialog", "Right to Left, Top to Bottom", 5059},
        {"QPrintDialog", "Bottom to Top, Left to Right", 5060},
        {"QPrintDialog", "Bottom to Top, Right to Left", 5061},
        {"QPrintDialog", "Top to Bottom, Left to Right", 5062},
        {"QPrintDialog", "Top to Bottom, Right to Left", 5063},
        {"QPageSize", "Envelope C5", 5064},
        {"QPageSize", "Envelope DL", 5065},
        {"QPageSize", "Envelope US 10", 5066},
        {"QFileDialog", "Look in:", 5067},
        {"QFileDialog", "&Choose", 5068},
        {"QFileDialog", "&New Folder", 5069},
        {"QFileDialog", "Go back", 5070},
        {"QFileDialog", "Go forward", 5071},
        {"QFileDialog", "Go to the parent directory", 5072},
        {"QFileDialog", "Create a New Folder", 5073},
        {"QFileDialog", "Change to list view mode", 5074},
        {"QFileDialog", "Change to detail view mode", 5075},
        {"QColorDialog", "Select Color", 5076},
        {"QColorDialog", "&Pick Screen Color", 5077},
        {"QFontDatabase", "Any", 5078},
        {"QFontDatabase", "Latin", 5079},
        {"QFontDatabase", "Greek", 5080},
        {"QFontDatabase", "Cyrillic", 5081},
        {"QFontDatabase", "Armenian", 5082},
        {"QFontDatabase", "Hebrew", 5083},
        {"QFontDatabase", "Arabic", 5084},
        {"QFontDatabase", "Syriac", 5085},
        {"QFontDatabase", "Georgian", 5086},
        {"QFontDatabase", "Tibetan", 5087},
        {"QFontDatabase", "Simplified Chinese", 5088},
        {"QFontDatabase", "Traditional Chinese", 5089},
        {"QFontDatabase", "Japanese", 5090},
        {"QFontDatabase", "Korean", 5091},
        {"QFontDatabase", "Vietnamese", 5092},
        {"QFontDatabase", "Symbol", 5093},
        {"QFontDatabase", "Runic", 5094},
        {"QFontDatabase", "Italic", 5095},
        {"QFontDatabase", "Oblique", 5096},
    };
    return codes;
}

QList<platform::QtOwnText> QtDialogTexts(const QString& languageFile)
{
    QList<platform::QtOwnText> out;
    QByteArray bytes;
    // A file that cannot be read gives the empty list without a message, the same result as a file
    // with none of the codes.
    if (!platform::readWholeFileBytes(languageFile, bytes))
        return out;
    // The whole file is decoded once, ahead of the loop, because the lookups below all search the
    // same text.
    const QString text = platform::fromCp1252(bytes);
    for (const QtDialogTextCode& c : QtDialogTextCodes()) {
        QString value;
        // For the first table row the key is "5011"; if [Str] holds a text for it, the result gets
        // context QPrintWidget, source "&Name:" and that text. An entry with an empty value counts
        // as missing, so a blank text is never handed on. Line breaks are unpacked last, just in
        // the texts that are kept.
        if (findSectionEntry(text, QStringLiteral("Str"), QString::number(c.code), value) && !value.isEmpty())
            out.append({QString::fromUtf8(c.context), QString::fromUtf8(c.source), UnpackLineBreaks(value)});
    }
    return out;
}
