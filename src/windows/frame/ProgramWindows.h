#pragma once
// The program's windows joined together: each window that opens another part's
// window is handed the function that makes it. A command whose window is not
// given stays disabled, so everything the program offers is joined here, once,
// for the program and for the tests that check the joins.
class KaMDI;

// Hands the letter editor and the letter control their windows, the printing
// window its letter settings, the letter settings their template picker, the
// send window its address sources and the main window every window of its
// menus. The main window outlives the joins (its template editor is its child).
void joinProgramWindows(KaMDI& mainWindow);
