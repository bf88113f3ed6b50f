#pragma once
// The letter editor's picture command for one of its two picture buttons
// (0 Internet picture, 1 print picture): removes the article's picture of
// that kind, or opens the picture picker for the pictures it lacks and stores
// the names of the files it saved. It works on the letter and article it is
// given (the editor's own), whatever CurrentLetter says meanwhile.
#include <QString>
#include <functional>

struct ArticleRecord;
class QWidget;

struct PictureCommandResult {
    bool removed = false;            // the picture of the button was removed
    bool stored[2] = {false, false}; // a new file name was stored for picture i
};

// `removeState[i]`: button i shows its remove state (the article has that
// picture). `article` is the editor's article record (its NetIma and PrnIma
// are updated with the keys). `showPicker` opens the picker for PickerRequest;
// empty: the picture picker of the program.
PictureCommandResult PictureCommand(int index, const QString& letterId, ArticleRecord& article,
                                    const bool removeState[2], QWidget* parent = nullptr,
                                    const std::function<void()>& showPicker = {});
