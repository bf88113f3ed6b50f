#pragma once
// Every modal window of the program is shown through showModal, so that tests
// can take the window and act on it instead of entering its event loop.
#include <functional>

class QWidget;

namespace platform {

// A hook gets the window (already set up by the caller, not shown) and returns
// what exec() would have returned (QDialog::Accepted / Rejected or a done()
// code). It may show the window, click its buttons, and close it.
using ModalHook = std::function<int(QWidget* window)>;

// Shows the window modally and returns when it is closed. A QDialog runs
// exec() and its result is returned; any other widget is shown application-
// modal and waited for until it is hidden or destroyed (0 is returned).
// When a hook is set it is called instead.
int showModal(QWidget* window);

// Sets (or with an empty function removes) the hook; returns the previous one.
ModalHook setModalHook(ModalHook hook);

} // namespace platform
