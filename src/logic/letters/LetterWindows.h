#pragma once
// The windows of other parts of the program that the letter editor and the
// letter control open. app/main.cpp fills them; a command whose window is
// not given stays disabled.
#include <functional>

class QWidget;
class KaLetter;

struct LetterWindows {
    // KaPrinter: reads the letter to preselect from DialogStringSlot.
    std::function<QWidget*()> printer;
    // KaLetterPreview: reads CurrentLetter and the editor's cmbArticles.
    std::function<QWidget*(KaLetter* editor)> preview;
    // KaArticlesImport into the editor's own letter: answers "Done" in
    // DialogResultSlot and the article ID in DialogStringSlot, or leaves
    // "Cancel".
    std::function<QWidget*(KaLetter* editor)> articlesImport;
    // KaLetterSettings: works on CurrentLetter.
    std::function<QWidget*()> letterSettings;
    // The picture command: imports or removes picture 0 (Internet) or 1
    // (print) of the editor's article, keeping CurrentArticle up to date.
    std::function<void(KaLetter* editor, int picture)> pictureCommand;
    // KaImageView: reads the picture's path from DialogStringSlot.
    std::function<QWidget*()> imageView;
    // KaInternetSendMailLog: reads the letter ID from DialogStringSlot.
    std::function<QWidget*()> sendLogViewer;
};

void setLetterWindows(const LetterWindows& windows);
const LetterWindows& letterWindows();
