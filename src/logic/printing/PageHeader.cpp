/*
 * Prints the header pictures of a template in three passes: check the files, settle sizes and
 * places, then draw. The record list is shared by the passes and stays filled afterwards, so the
 * article engine can look up whether later pages repeat the header. Unusable pictures and sizes
 * fail the call, while missing files and drawing errors are shown to the user and the call still
 * succeeds.
 */
#include "printing/PageHeader.h"

#include "frame/Lang.h"
#include "platform/FileIo.h"
#include "platform/Prompter.h"

#include <cmath>

namespace printing {

bool PageHeader::PrintHeader(const QString& modelName, const QString& /*letterId*/, RunProblem& problem)
{
    // Read afresh on each call, so the sizes and places filled in below do not carry over from the
    // page before.
    if (!readHeaderLayout(printLayoutFile(modelName), printerFolder(modelName), m_surface->pageWidth(),
                          HeaderPictureCount, HeaderPictures, problem))
        return false;
    if (HeaderPictureCount <= 0)
        return true;

    // Load the pictures: a missing file is announced, a file that is no
    // readable picture fails the call.
    QList<QSize> pixels(HeaderPictures.size());
    // Runs parallel to HeaderPictures; a place with no path or no file stays false.
    QList<bool> loaded(HeaderPictures.size(), false);
    for (int n = 0; n < HeaderPictures.size(); ++n) {
        const HeaderPictureRecord& r = HeaderPictures[n];
        if (r.Path.isEmpty())
            continue;
        if (!r.BareName || !platform::isExistingFile(r.Path)) {
            platform::messageBox(
                LangLong(QStringLiteral("273")) + QStringLiteral(" ") + QString::number(n + 1)
                    + QStringLiteral(" ") + LangLong(QStringLiteral("274")),
                platform::Buttons::Ok, platform::Icon::None, QString(), QStringLiteral("273"));
            continue;
        }
        QString error;
        if (!platform::checkPicture(r.Path, pixels[n], error)) {
            problem.what = r.Path + QStringLiteral(": ") + error;
            return false;
        }
        loaded[n] = true;
    }

    // Sizes and places, each after the one before.
    for (int n = 0; n < HeaderPictures.size(); ++n) {
        HeaderPictureRecord& r = HeaderPictures[n];
        if (loaded[n]) {
            if (r.Width == 0) {
                // Without a width a given height is dropped too, so that it follows from the
                // pixels and the proportions hold.
                r.Height = 0;
                const qint32 w = mmFromPixels(pixels[n].width());
                if (w > 32767) {
                    problem.what = QStringLiteral("[Header] %1width=%2").arg(n + 1).arg(w);
                    return false;
                }
                r.Width = static_cast<qint16>(w);
            }
            if (r.Height == 0) {
                // A width of 40 for 400 x 100 pixels gives 40 * 100 / 400 = 10.
                const double h = std::nearbyint(double(r.Width) * pixels[n].height() / pixels[n].width());
                if (h > 32767 || h < -32768) {
                    problem.what = QStringLiteral("[Header] %1height=%2").arg(n + 1).arg(h);
                    return false;
                }
                r.Height = static_cast<qint16>(h);
            }
        }
        // A Left of -1 joins the picture to the right edge of the one before: Left 10 and Width 40
        // there give 50 here. That neighbour is already settled because the loop runs in order;
        // the first picture goes to 0.
        if (r.Left == -1) {
            const qint32 left = n == 0 ? 0 : qint32(HeaderPictures[n - 1].Left) + HeaderPictures[n - 1].Width;
            r.Left = static_cast<qint16>(qBound(-32768, left, 32767));
        }
    }

    // Draw them in order; the first place that cannot be drawn ends the header.
    for (int n = 0; n < HeaderPictures.size(); ++n) {
        const HeaderPictureRecord& r = HeaderPictures[n];
        if (!loaded[n] || !m_surface->drawPicture(r.Path, r.Left, r.Top, r.Width, r.Height)) {
            QString text = LangLong(QStringLiteral("275"));
            // The surface's error text is added only when drawing was tried; a place that was not
            // loaded has none.
            if (loaded[n])
                text += QStringLiteral("\r\n") + m_surface->lastError();
            platform::messageBox(text, platform::Buttons::Ok, platform::Icon::None, QString(),
                                 QStringLiteral("275"));
            break;
        }
    }
    return true;
}

} // namespace printing
