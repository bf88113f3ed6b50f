#pragma once
// Joins the widget sides to the logic's seams: the QtPrompter becomes the
// default prompter; and sets the program's widget style (ProgramStyle.h) and
// the font the windows are measured for (WindowFont.h).
// Called once at start, after the QApplication is made and
// before anything may ask the user (main(), and the tests' main()).
namespace platform {

void installWindowSides();

} // namespace platform
