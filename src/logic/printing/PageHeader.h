#pragma once
// The page header of a printed letter: the pictures that the layout's
// [Header] lists, each at its own place and size in millimetres. It is printed
// on the first page and, when the layout says so, on every further page.
#include "printing/PrintLayout.h"

#include <QList>
#include <QSize>

namespace printing {

class PageHeader {
public:
    explicit PageHeader(platform::PrintSurface* surface)
        : m_surface(surface)
    {
    }
    void setSurface(platform::PrintSurface* surface) { m_surface = surface; }

    // Reads the layout afresh and prints the whole header on the current
    // page. A picture file that is missing is announced ("273" n "274"); the
    // drawing then stops at the first place without a picture with "275",
    // and the call still succeeds. False (with the problem) when the layout
    // or a picture file cannot be read: the caller's failure.
    bool PrintHeader(const QString& modelName, const QString& letterId, RunProblem& problem);

    qint16 HeaderPictureCount = 0;
    QList<HeaderPictureRecord> HeaderPictures;

private:
    platform::PrintSurface* m_surface;
};

} // namespace printing
